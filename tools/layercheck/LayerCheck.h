// The folder layers the build declares, and the check that every include of a
// source file stays within what its folder's layer may use.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace layercheck {

struct Layer {
    std::string name;
    // Under the source root, '/'-separated. A folder inside another layer's
    // folder belongs to its own layer, not to the outer one.
    std::string folder;
    // Names of the layers it may use directly.
    std::vector<std::string> deps;
};

struct Problem {
    // Relative to the source root.
    std::string file;
    // 0 when the problem is the file's place rather than one of its lines.
    int line = 0;
    std::string text;
};

class LayerFileError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One layer a line: "name folder dep dep ..."; blank lines and lines starting
// with '#' are skipped. A repeated name or folder, a dependency that names no
// layer, or a cycle among the dependencies is a LayerFileError.
std::vector<Layer> ParseLayers(const std::string& text);

// For each layer, the layers it may include: its dependencies and, in turn,
// theirs. A layer never reaches itself (ParseLayers refuses cycles).
std::map<std::string, std::set<std::string>> Reachable(const std::vector<Layer>& layers);

// The layer whose folder is the longest whole-folder prefix of `path`
// ('/'-separated, relative to the source root); null when none is.
const Layer* OwnerOf(const std::vector<Layer>& layers, const std::string& path);

// Reads every source file under `root` (.h .hpp .cpp .cc .inl) and reports:
// a file in no layer's folder, and each include whose path lies in another
// layer's folder that the file's layer may not use. Includes that name no
// layer folder (system and outside headers) are not checked. Problems come in
// file order, then line order.
std::vector<Problem> Check(const std::vector<Layer>& layers, const std::filesystem::path& root);

// "file:line: text" (without ":line" for a whole-file problem).
std::string Format(const Problem& problem);

}  // namespace layercheck
