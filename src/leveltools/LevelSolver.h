// `hopbeat-author level solve`: finds taps that win a level by searching over
// the simulation's fixed steps.
//
// The search is depth first from state snapshots. A snapshot is a forked
// process: the child goes on from exactly the parent's state (copy on write)
// and reports back through a pipe, so trying a tap never re-runs the level
// from its start. From each state the run first goes on untapped; if it
// fails, taps are tried only at the steps before that failure (a tap
// elsewhere would change nothing the search has seen), beats first, then half
// and quarter beats, then the rest, later steps before earlier ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "leveltools/LevelScene.h"

struct SolveOptions {
    std::optional<BeatGrid> beats;  // default: the level's music recipe
    int maxEvaluations = 20000;     // tried taps and untapped runs, all told
    int candidatesPerTap = 24;      // steps tried before one failure
    int windowLimit = 20;           // steps each way probed for a tap's window
    int jobs = 4;                   // window probes run at once
    long long maxFrames = 60 * 600;
    int minGap = 6;  // steps between two taps: a double tap a hand can make
};

struct SolvedTap {
    long long frame = 0;  // run step (the first step after the start press is 1)
    double musicTime = 0;
    double beatOffset = 0;    // seconds from the nearest beat, negative early
    int early = 0, late = 0;  // steps the tap can move (alone) and still win
    float z = 0;
};

struct SolveResult {
    bool won = false;
    std::string error;  // the level cannot run at all
    std::vector<SolvedTap> taps;
    long long winFrame = 0;
    // Where the search died: the farthest any tried run got.
    long long diedFrame = 0;
    float diedZ = 0;
    double diedTime = 0;
    std::string diedReason;
    int evaluations = 0;
    std::optional<BeatGrid> beats;
};

SolveResult SolveLevel(const std::string& sceneFile, SolveOptions options = {});

// The solution as a replay that plays from start-up: prefs first, the HUD's
// start button pressed at `startFrame`, then the taps.
struct ReplayPlan {
    std::string scene;
    std::optional<int> levelNum;  // CurrentLevelNum that loads the scene
    long long startFrame = 200;
    double startX = 0, startY = -230;  // canvas point of the start button
    long long tail = 240;              // frames kept after the win
};
std::string SolutionReplayJson(const SolveResult& result, const ReplayPlan& plan);

// The level number whose table row plays `sceneName`, if any.
std::optional<int> LevelNumberForScene(const std::string& sceneName);
