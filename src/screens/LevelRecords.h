// What the player has done on each level, kept in the preference store by the
// level's scene name: attempts started, best percentage reached (100 once
// won) and wins. Practice runs are not recorded.
#pragma once

#include <string>

class PreferenceStore;

class LevelRecords {
public:
    explicit LevelRecords(PreferenceStore& store) : m_store(store) {}
    static LevelRecords Current();

    int Attempts(const std::string& level) const;
    int Best(const std::string& level) const;
    int Wins(const std::string& level) const;
    bool Reached(const std::string& level) const { return Attempts(level) > 0; }

    // A new attempt began; returns its number (1 for the first).
    int BeginAttempt(const std::string& level);
    // The attempt ended at `percent` (0..100); true when that is a new best.
    bool EndAttempt(const std::string& level, int percent);
    void RecordWin(const std::string& level);

private:
    PreferenceStore& m_store;
};
