// Big levels for the benchmarks: the first shipped level's elements repeated
// along z, one copy per level length, with the grid stretched to hold them
// and the end and the win trigger moved to the last copy.
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

namespace LevelGen {

inline nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::stringstream s;
    s << in.rdbuf();
    return nlohmann::json::parse(s.str());
}

inline nlohmann::json* FindByName(nlohmann::json& list, const std::string& name) {
    for (auto& o : list)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

// A level of at least `elements` elements (children of Map/Elements), as the
// text of a scene file. `content` is the shipped content folder.
inline std::string Generate(const std::string& content, int elements) {
    nlohmann::json doc = ReadJson(content + "/Scenes/Level1.json");
    nlohmann::json& roots = doc["objects"];
    nlohmann::json* map = FindByName(roots, "Map");
    nlohmann::json* end = FindByName(roots, "End");
    if (!map || !end) throw std::runtime_error("Level1 has no Map or End");
    nlohmann::json* grid = FindByName((*map)["children"], "Grid_1");
    nlohmann::json* els = FindByName((*map)["children"], "Elements");
    if (!grid || !els) throw std::runtime_error("Level1's map has no Grid_1 or Elements");

    const nlohmann::json original = (*els)["children"];
    const int perCopy = static_cast<int>(original.size());
    const int copies = (elements + perCopy - 1) / perCopy;
    const float endZ = (*end)["position"][2].get<float>();
    const float period = endZ + 4;  // the run-up before the first element

    nlohmann::json out = nlohmann::json::array();
    for (int k = 0; k < copies && static_cast<int>(out.size()) < elements; ++k) {
        const float dz = period * static_cast<float>(k);
        for (const auto& e : original) {
            if (static_cast<int>(out.size()) >= elements) break;
            bool win = e.value("template", "").find("TriggerBoxWin") != std::string::npos;
            if (win && k != copies - 1) continue;
            nlohmann::json c = e;
            c["position"][2] = c["position"][2].get<float>() + dz;
            if (c.contains("name")) c["name"] = c["name"].get<std::string>() + " #" + std::to_string(k);
            // Grid cells follow z: the cell row of a copy moves with it.
            auto shift = [&](nlohmann::json& comp) {
                if (comp.contains("point") && comp["point"].contains("m_y"))
                    comp["point"]["m_y"] = comp["point"]["m_y"].get<int>() + static_cast<int>(dz);
            };
            if (c.contains("overrides"))
                for (auto& [type, fields] : c["overrides"].items()) shift(fields);
            if (c.contains("components"))
                for (auto& comp : c["components"]) shift(comp);
            out.push_back(std::move(c));
        }
    }
    (*els)["children"] = std::move(out);
    const float length = period * static_cast<float>(copies - 1);
    (*end)["position"][2] = endZ + length;
    for (auto& comp : (*grid)["components"])
        if (comp.value("type", "") == "Grid") comp["m_x"] = comp["m_x"].get<int>() + static_cast<int>(length);
    return doc.dump(1);
}

}  // namespace LevelGen
