/*
 * Reads and writes each level's counters in the preference store, under a prefix joined to the
 * level name. Reads are clamped, so a damaged value does not come out as a negative count or a
 * percentage above 100.
 */
#include "screens/LevelRecords.h"

#include <algorithm>
#include <climits>

#include "platform/PreferenceStore.h"

namespace {
std::string AttemptsKey(const std::string& level) { return "Attempts." + level; }
std::string BestKey(const std::string& level) { return "Best." + level; }
std::string WinsKey(const std::string& level) { return "Wins." + level; }
}  // namespace

LevelRecords LevelRecords::Current() { return LevelRecords(PreferenceStore::Current()); }

int LevelRecords::Attempts(const std::string& level) const {
    return std::max(0, m_store.GetInt(AttemptsKey(level), 0));
}

int LevelRecords::Best(const std::string& level) const { return std::clamp(m_store.GetInt(BestKey(level), 0), 0, 100); }

int LevelRecords::Wins(const std::string& level) const { return std::max(0, m_store.GetInt(WinsKey(level), 0)); }

int LevelRecords::BeginAttempt(const std::string& level) {
    const int n = Attempts(level);
    // Stays at INT_MAX, since adding one would overflow.
    const int next = n == INT_MAX ? n : n + 1;
    m_store.SetInt(AttemptsKey(level), next);
    return next;
}

bool LevelRecords::EndAttempt(const std::string& level, int percent) {
    percent = std::clamp(percent, 0, 100);
    // Equalling the best is not a new best, and neither is ending at 0 percent.
    if (percent <= Best(level)) return false;
    m_store.SetInt(BestKey(level), percent);
    return true;
}

void LevelRecords::RecordWin(const std::string& level) {
    // Raises the best to 100; on later wins this changes nothing.
    EndAttempt(level, 100);
    const int n = Wins(level);
    m_store.SetInt(WinsKey(level), n == INT_MAX ? n : n + 1);
}
