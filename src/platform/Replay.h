// A replay: the presses of a run by simulation step, and the preferences it
// starts from. Played on any render rate it gives the same run.
//
//   {"scene": "Level1", "endFrame": 1500, "dt": 0.016666667,
//    "prefs": {"CurrentLevelNum": 0},
//    "presses": [{"frame": 200, "canvas": [0, -250]}, {"frame": 320},
//                {"frame": 400, "release": 430}, {"frame": 900, "key": "Escape"}]}
//
// "frame" numbers steps of "dt" seconds from the start of the run (1 for the
// first); the game steps at 1/60 s, and files written with another "dt" are
// converted to its steps. A press with "canvas" presses the pointer at that
// point of the UI's reference canvas (origin at the centre, +y up), the way a
// player clicks a button; without it (and without "key"), a plain tap. A
// press with "key" presses that key by name ("Escape", "P", "Return",
// "pad:start"). Each press is let go at "release" (the same frame when it was
// let go within it; "releaseCanvas" for where the pointer then was), or on the
// frame after it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/PreferenceStore.h"

struct ReplayPress {
    long long frame = 0;
    std::optional<Vec2> canvas;
    std::string key;        // empty: the pointer
    long long release = 0;  // 0: the frame after `frame`
    std::optional<Vec2> releaseCanvas;

    long long releaseFrame() const { return release >= frame ? release : frame + 1; }
};

struct Replay {
    // The last frame a replay may name: over 190 days at 60 frames a second,
    // far below where frame arithmetic could overflow.
    static constexpr long long kMaxFrame = 1'000'000'000;

    std::string scene;  // the level it was made for (informational)
    // A scene played at start-up instead of the stored current level (a level
    // that is in no level table, such as one made from a song); empty for none.
    std::string level;
    long long endFrame = 0;
    double dt = 1.0 / 60.0;
    // The preferences it starts from (integers, numbers, true/false, texts).
    std::map<std::string, PreferenceStore::Value> prefs;
    std::vector<ReplayPress> presses;  // by ascending frame

    // Reads a replay file; on a fault returns empty and sets `error` to a text
    // naming the file and what is wrong.
    static std::optional<Replay> Load(const std::string& file, std::string* error);
    static std::optional<Replay> Parse(const std::string& text, const std::string& fileName, std::string* error);

    std::string ToJson() const;
    // Writes atomically; false with a reason on failure.
    bool Save(const std::string& file, std::string* error) const;

    // The presses as input events for steps `firstStep` + frame - 1.
    std::vector<InputEvent> Events(long long firstStep = 1) const;
};
