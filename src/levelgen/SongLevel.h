// A level laid out on a song's own beats: strong onsets become jumps, quiet
// passages rests, loud sections denser patterns and double jumps. The result
// is a plan like a hand-written one, so the same layout and scene writer
// build it, and the taps that win it come with it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "levelgen/PlanFiles.h"
#include "levelgen/PlanLayout.h"
#include "levelgen/SongAnalysis.h"

namespace levelgen {

enum class Difficulty { Easy, Normal, Hard };

std::optional<Difficulty> ParseDifficulty(const std::string& name);
const char* DifficultyName(Difficulty d);

// Bumped whenever the same song and seed would give another level, so cached
// levels are made again.
constexpr int kSongLevelVersion = 1;

struct SongLevelOptions {
    Difficulty difficulty = Difficulty::Normal;
    unsigned seed = 1;
    std::string scene = "Song";        // scene name, also the replay's
    std::string music = "Music/Song";  // the clip's resource path
    double maxTapOffset = 0.020;       // seconds a required tap may sit off the song's beat
};

struct SongLevel {
    PlannedLevel planned;
    Layout layout;
    // Music time of every required tap (sorted) and its distance from the
    // nearest beat (or, for the second tap of a double jump, from the half
    // beat where the song sounds an onset).
    std::vector<double> tapTimes;
    std::vector<double> tapOffsets;
    double worstTapOffset = 0.0;
};

// Throws LayoutError when the song cannot carry a level (its beat drifts from
// one tempo, or too little of it is left after the lead-in).
SongLevel GenerateSongLevel(const SongAnalysis& song, const SongLevelOptions& options);

// A written level scene as the game and the level check see it: the check's
// errors, and whether the level's own taps win it when played step by step.
// Empty when the level is sound; otherwise why it is not. The content root
// (and any mount its clip needs) must be set.
std::string VerifySongLevel(const std::string& sceneFile, const SongLevel& level);

}  // namespace levelgen
