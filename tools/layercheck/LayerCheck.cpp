/*
 * Turns the text of a layer file into checked layers, then tests every include under a source root
 * against them. ParseLayers refuses bad declarations first, because Reachable recurses through the
 * dependencies and relies on each name being declared and on there being no cycle. Check asks
 * OwnerOf twice, once for the file and once for the path it includes, and compares the two answers
 * with the reachable set. Layers are passed around as pointers into one vector, which has to stay
 * alive and unchanged while they are in use.
 */
#include "layercheck/LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace layercheck {
namespace {

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// "Game/" and "Game" have to compare equal as the same folder, and OwnerOf expects the slash to
// come after the folder name, not within it.
std::string Trimmed(std::string folder) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

bool IsSource(const std::filesystem::path& p) {
    static const std::set<std::string> kExtensions{".h", ".hpp", ".cpp", ".cc", ".inl"};
    return kExtensions.count(p.extension().string()) > 0;
}

// The path inside `#include "..."` or `#include <...>`; empty for any other line.
std::string IncludedPath(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return {};
    // Blanks are allowed on both sides of the '#', so "  #  include" still counts.
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
    // The next character has to open a quoted or bracketed path. That also drops "#include_next",
    // where '_' follows the word, and includes that name a macro.
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return {};
    const char close = line[i] == '"' ? '"' : '>';
    const std::size_t end = line.find(close, i + 1);
    if (end == std::string::npos) return {};
    return line.substr(i + 1, end - i - 1);
}

// The names come out in alphabetical order, as the set keeps them, so messages are the same on
// every run.
std::string Joined(const std::set<std::string>& names) {
    if (names.empty()) return "nothing";
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace

std::vector<Layer> ParseLayers(const std::string& text) {
    std::vector<Layer> layers;
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        std::vector<std::string> words = Words(line);
        if (words.empty() || words[0][0] == '#') continue;
        if (words.size() < 2)
            throw LayerFileError("line " + std::to_string(lineNo) + ": a layer needs a name and a folder");
        // Words after the first two are dependencies. They are only names here and may refer to
        // layers declared further down, so they are checked after the whole text is read.
        Layer layer{words[0], Trimmed(words[1]), {words.begin() + 2, words.end()}};
        for (const Layer& other : layers) {
            if (other.name == layer.name) throw LayerFileError("layer " + layer.name + " is declared twice");
            if (other.folder == layer.folder)
                throw LayerFileError("layers " + other.name + " and " + layer.name + " share the folder " +
                                     layer.folder);
        }
        layers.push_back(std::move(layer));
    }
    // The pointers are taken only now that the vector has stopped growing; an earlier push_back
    // could have moved the layers.
    std::map<std::string, const Layer*> byName;
    for (const Layer& l : layers) byName[l.name] = &l;
    for (const Layer& l : layers)
        for (const std::string& d : l.deps)
            if (!byName.count(d)) throw LayerFileError("layer " + l.name + " uses " + d + ", which is no layer");

    // A cycle would let two layers include each other; refuse it by name.
    std::map<std::string, int> mark;  // 1: on the current path, 2: done
    std::vector<std::string> path;
    // Depth-first walk along the dependencies. Meeting a layer marked 1 means the walk has come
    // back to its own path, while one marked 2 was already followed to the end and is skipped.
    std::function<void(const Layer&)> visit = [&](const Layer& l) {
        mark[l.name] = 1;
        path.push_back(l.name);
        for (const std::string& d : l.deps) {
            if (mark[d] == 1) {
                std::string cycle;
                // Only the part of the path from the repeated layer onwards is the cycle. With
                // path a, b, c and c using b, the message reads "b -> c -> b"; a layer that uses
                // itself gives "a -> a".
                auto from = std::find(path.begin(), path.end(), d);
                for (auto it = from; it != path.end(); ++it) cycle += *it + " -> ";
                throw LayerFileError("the layers form a cycle: " + cycle + d);
            }
            if (mark[d] == 0) visit(*byName[d]);
        }
        path.pop_back();
        mark[l.name] = 2;
    };
    for (const Layer& l : layers)
        if (mark[l.name] == 0) visit(l);
    return layers;
}

std::map<std::string, std::set<std::string>> Reachable(const std::vector<Layer>& layers) {
    std::map<std::string, const Layer*> byName;
    for (const Layer& l : layers) byName[l.name] = &l;
    std::map<std::string, std::set<std::string>> reach;
    // Each layer's set is worked out once and kept in `reach`, so shared dependencies are not
    // walked again. The references handed out stay valid because a std::map does not move its
    // elements when others are added.
    std::function<const std::set<std::string>&(const Layer&)> of = [&](const Layer& l) -> const std::set<std::string>& {
        auto it = reach.find(l.name);
        if (it != reach.end()) return it->second;
        std::set<std::string> out;
        for (const std::string& d : l.deps) {
            out.insert(d);
            const std::set<std::string>& below = of(*byName.at(d));
            out.insert(below.begin(), below.end());
        }
        return reach[l.name] = std::move(out);
    };
    for (const Layer& l : layers) of(l);
    return reach;
}

const Layer* OwnerOf(const std::vector<Layer>& layers, const std::string& path) {
    const Layer* best = nullptr;
    for (const Layer& l : layers) {
        const std::string& f = l.folder;
        // The slash after the folder keeps "Game" from claiming "GameUi/Menu.h". The path must
        // also be longer than the folder, which makes reading path[f.size()] valid.
        const bool inside = path.size() > f.size() && path.compare(0, f.size(), f) == 0 && path[f.size()] == '/';
        if (inside && (!best || f.size() > best->folder.size())) best = &l;
    }
    return best;
}

std::vector<Problem> Check(const std::vector<Layer>& layers, const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    const auto reach = Reachable(layers);
    std::vector<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && IsSource(e.path()))
            files.push_back(e.path().lexically_relative(root).generic_string());
    // Directory iteration has no fixed order; sorting keeps the report the same between runs and
    // machines.
    std::sort(files.begin(), files.end());

    std::vector<Problem> problems;
    for (const std::string& file : files) {
        const Layer* self = OwnerOf(layers, file);
        if (!self) {
            problems.push_back({file, 0, "this folder belongs to no declared layer"});
            continue;
        }
        const std::set<std::string>& allowed = reach.at(self->name);
        std::ifstream in(root / file);
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            const std::string included = IncludedPath(line);
            if (included.empty()) continue;
            // The include is matched as written, so it finds a layer only when spelt from the
            // source root, as in "Game/Player.h".
            const Layer* target = OwnerOf(layers, included);
            if (!target || target == self || allowed.count(target->name)) continue;
            problems.push_back({file, lineNo,
                                self->name + " may not include \"" + included + "\" of layer " + target->name + " (" +
                                    self->name + " may use: " + Joined(allowed) + ")"});
        }
    }
    return problems;
}

std::string Format(const Problem& problem) {
    return problem.file + (problem.line > 0 ? ":" + std::to_string(problem.line) : "") + ": " + problem.text;
}

}  // namespace layercheck
