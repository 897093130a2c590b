#include "screens/SongLevels.h"

#include "platform/PreferenceStore.h"

namespace {
constexpr const char* kDifficultyKey = "Songs.Difficulty";
}

ISongLevels::Difficulty ISongLevels::Chosen() {
    const int v = PreferenceStore::Current().GetInt(kDifficultyKey, static_cast<int>(Difficulty::Normal));
    // A value from a hand-edited file outside the three is the default.
    return v >= 0 && v <= static_cast<int>(Difficulty::Hard) ? static_cast<Difficulty>(v) : Difficulty::Normal;
}

void ISongLevels::Choose(Difficulty difficulty) {
    PreferenceStore::Current().SetInt(kDifficultyKey, static_cast<int>(difficulty));
}
