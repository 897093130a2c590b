// One entry of the scene's lightmap list: a colour and a directional texture,
// by resource path (empty for none).
#pragma once

#include <string>

struct LightmapData {
    std::string lightmapColor;
    std::string lightmapDir;

    bool operator==(const LightmapData&) const = default;
};
