// `hopbeat-author level rebuild`: a level scene made back from its exported
// level map table. Every placed element becomes an instance of its brush's
// template (settings restored through the element's Read), every grid a grid
// object; exporting the result gives the same table byte for byte.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct RebuildResult {
    std::string sceneJson;  // empty on failure
    std::string error;
    int grids = 0, elements = 0;
    // Elements whose kind has no brush (jump and path triggers): they are
    // rebuilt with a plain 1×1×1 trigger collider, since the table keeps no
    // shape for them.
    int withoutBrush = 0;
};

// `mapFile` holds the table as written by `level export` (encoded, or with
// --json). With `baseScene`, the result is that scene with its grid group's
// object replaced by the rebuilt one (same name and id); otherwise the scene
// holds the grid group alone. The content root must be set.
RebuildResult RebuildLevel(const std::string& mapFile, const std::optional<std::string>& baseScene);
