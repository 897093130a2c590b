// A level's plan file (moves on the beat grid plus its look) and the two
// files built from it: the scene and the replay that wins it.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "levelgen/PlanLayout.h"

namespace levelgen {

using Rgb = std::array<double, 3>;

struct Look {
    Rgb sky{0.13, 0.1, 0.27};
    Rgb ambient{0.42, 0.38, 0.58};
    Rgb light{1, 0.96, 0.9};
    double lightIntensity = 1.1;
    std::array<double, 2> lightAngles{50, -30};
    Rgb top{0.4, 0.78, 0.72}, body{0.22, 0.33, 0.52}, stripe{0.16, 0.22, 0.38};
    Rgb block1{0.2, 0.2, 0.42}, block2{0.33, 0.25, 0.55}, orb{1, 0.75, 0.5};
    Rgb crown{0.95, 0.56, 0.78}, trunk{0.42, 0.3, 0.36};
    Rgb accent{1.0, 0.85, 0.45};  // pads, rails, lamps, the win burst
    double haze = 0.35;           // how far distant scenery fades toward the sky
    double spikeScale = 1;        // smaller spikes are easier to clear: more time to tap
    std::string tile = "TileTop";
    std::string camera = "YLerp";
    bool depthOfField = false;
    unsigned seed = 1;
};

struct PlannedLevel {
    std::string scene;    // "Level4"
    std::string music;    // resource path of the clip, "Music/Level4.ogg"
    std::string recipe;   // the clip's recipe, relative to the content folder
    int levelNumber = 0;  // the CurrentLevelNum the replay starts with
    Plan plan;
    Look look;
};

// Reads a plan file; the tempo comes from the song's recipe so the two never
// disagree. Throws LayoutError naming the file and the bad entry.
PlannedLevel ReadPlan(const std::filesystem::path& planFile, const std::filesystem::path& contentDir);

nlohmann::ordered_json WriteScene(const PlannedLevel& level, const Layout& layout);
nlohmann::ordered_json WriteReplay(const PlannedLevel& level, const Layout& layout);

// The files' text: a scene with one element a line (small diffs when a plan
// changes), a replay indented.
std::string SceneText(const nlohmann::ordered_json& scene);
std::string ReplayText(const nlohmann::ordered_json& replay);

}  // namespace levelgen
