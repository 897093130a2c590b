/*
 * Loads a level scene into a World of its own and remembers, for the objects written in the file,
 * the JSON pointer and node each came from. After the build, the JSON tree and the object tree are
 * walked side by side to fill two maps, and later lookups start from those maps and check the
 * stored document. Faults while loading become messages and a null scene. The beat arithmetic, the
 * message format and the file reader shared by the level tools are defined here as well.
 */
#include "leveltools/LevelScene.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/audio/AudioSource.h"

using Json = nlohmann::json;

std::string LevelMessage::Format() const {
    std::string where = file;
    if (!pointer.empty()) where += ":" + pointer;
    return where + ": " + (severity == Severity::Error ? "error: " : "warning: ") + text;
}

double BeatGrid::OffsetFromBeat(double musicTime) const { return OffsetFromGrid(musicTime, 1); }

// Subtracts the nearest multiple of a step. At tempo 120 and division 2 the step is 0.25 s, so
// with offset 0 a time of 0.3 gives 0.05 and 0.2 gives -0.05. The division must not be 0.
double BeatGrid::OffsetFromGrid(double musicTime, int division) const {
    double step = BeatLength() / division;
    double n = std::round((musicTime - offset) / step);
    return musicTime - (offset + n * step);
}

std::optional<std::string> ReadTextFile(const std::string& path, std::string* why) {
    // Binary mode hands the bytes over unchanged, which the table reader needs for its byte
    // comparison.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (why) *why = "cannot be read";
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (why) *why = "cannot be read";
        return std::nullopt;
    }
    return text;
}

LevelScene::LevelScene() : m_world(std::make_unique<World>()) {}
// Defined here because destroying the unique_ptr needs the full World type, which the header only
// declares.
LevelScene::~LevelScene() = default;

std::unique_ptr<LevelScene> LevelScene::Load(const std::string& file, LevelMessages& messages) {
    std::string why;
    auto text = ReadTextFile(file, &why);
    if (!text) {
        messages.push_back({LevelMessage::Severity::Error, file, "", why});
        return nullptr;
    }
    try {
        // FromJson turns build faults into messages itself, so the handler below serves the
        // parsing.
        return FromJson(SceneFile::Parse(*text, file), file, messages);
    } catch (const SceneFileError& e) {
        messages.push_back({LevelMessage::Severity::Error, e.file(), e.pointer(), e.what()});
        return nullptr;
    }
}

std::unique_ptr<LevelScene> LevelScene::FromJson(const Json& doc, const std::string& file, LevelMessages& messages) {
    std::unique_ptr<LevelScene> scene(new LevelScene());
    scene->m_file = file;
    // The scene keeps its own copy because m_entries will point into it. Changing m_json after the
    // mapping could leave those pointers dangling.
    scene->m_json = doc;
    std::vector<GameObject*> roots;
    try {
        roots = SceneFile::BuildScene(*scene->m_world, scene->m_json, file,
                                      scene->m_world->scenes().activeSceneHandle(), false);
    } catch (const SceneFileError& e) {
        messages.push_back({LevelMessage::Severity::Error, e.file(), e.pointer(), e.what()});
        return nullptr;
    }
    const Json& objs = scene->m_json["objects"];
    // Objects and entries are paired by index, so the roots must come back in the order of the
    // array.
    for (std::size_t i = 0; i < roots.size() && i < objs.size(); ++i)
        scene->MapPointers(objs[i], *roots[i], "/objects/" + std::to_string(i));
    return scene;
}

// A template instance's own children come first, then the ones its entry adds.
void LevelScene::MapPointers(const Json& j, GameObject& g, const std::string& ptr) {
    m_pointers[&g] = ptr;
    m_entries[&g] = &j;
    if (!j.contains("children") || !j["children"].is_array()) return;
    const Json& ch = j["children"];
    const auto& kids = g.children();
    // With fewer children than entries the two trees cannot be paired. The children stay unmapped,
    // and PointerOf answers with this object's entry for them.
    if (kids.size() < ch.size()) return;
    // With five live children and two in the entry, first is 3: children 3 and 4 pair with entries
    // 0 and 1, and the earlier three belong to the template.
    std::size_t first = kids.size() - ch.size();
    for (std::size_t i = 0; i < ch.size(); ++i)
        MapPointers(ch[i], *kids[first + i], ptr + "/children/" + std::to_string(i));
}

// Climbs to the nearest ancestor with an entry, so a child made by a template reports its
// instance. The result is empty when no ancestor is mapped.
std::string LevelScene::PointerOf(const GameObject& g) const {
    for (const GameObject* o = &g; o; o = o->parent()) {
        auto it = m_pointers.find(o);
        if (it != m_pointers.end()) return it->second;
    }
    return "";
}

std::string LevelScene::PointerOf(const Component& c) const {
    const GameObject& g = c.gameObject();
    std::string ptr = PointerOf(g);
    auto it = m_entries.find(&g);
    const TypeDesc* type = c.Type();
    // An object without an entry of its own has no component list to search, so the pointer found
    // by climbing has to do.
    if (it == m_entries.end() || !type) return ptr;
    const Json& j = *it->second;
    if (j.contains("components") && j["components"].is_array()) {
        // The same type may appear twice: count which one this is.
        int nth = 0;
        for (auto& other : g.components()) {
            if (other.get() == &c) break;
            if (other->Type() == type) ++nth;
        }
        // nth drops only when the type matches. For the second of two BoxColliders it starts at 1,
        // the first match lowers it to 0, and the second match is returned.
        const Json& list = j["components"];
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].value("type", "") == type->name && nth-- == 0) return ptr + "/components/" + std::to_string(i);
    }
    if (j.contains("overrides") && j["overrides"].contains(type->name)) return ptr + "/overrides/" + type->name;
    return ptr;
}

const Json* LevelScene::EntryOf(const GameObject& g) const {
    auto it = m_entries.find(&g);
    return it == m_entries.end() ? nullptr : it->second;
}

// A malformed pointer and a missing key both throw and both give null. The empty pointer gives the
// whole document.
const Json* LevelScene::Resolve(const std::string& pointer) const {
    try {
        const Json& j = m_json.at(Json::json_pointer(pointer));
        return &j;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string LevelScene::PointerOf(const Component& c, const std::string& field) const {
    std::string ptr = PointerOf(c);
    const Json* j = Resolve(ptr);
    return j && j->is_object() && j->contains(field) ? ptr + "/" + field : ptr;
}

std::string LevelScene::PointerOf(const GameObject& g, const std::string& key) const {
    std::string ptr = PointerOf(g);
    const Json* j = Resolve(ptr);
    return j && j->is_object() && j->contains(key) ? ptr + "/" + key : ptr;
}

std::optional<BeatGrid> LevelScene::ReadBeatGrid(std::string* why) const {
    std::string clip;
    // The first source that names a clip decides; later ones are not looked at.
    for (AudioSource* a : m_world->FindObjectsOfType<AudioSource>(true))
        if (!a->clipPath.empty()) {
            clip = a->clipPath;
            break;
        }
    if (clip.empty()) {
        if (why) *why = "the level plays no music clip";
        return std::nullopt;
    }
    // Cuts at the last dot, so "Music/Level1.ogg" leads to "Music/Level1.json" under the content
    // root. A name without a dot is kept whole.
    std::string stem = clip.substr(0, clip.rfind('.'));
    // CheckPath gives a value when it objects to the path, so the true branch is the failing one.
    if (Resources::CheckPath(stem)) {
        if (why) *why = "the music clip path \"" + clip + "\" is not inside the content folder";
        return std::nullopt;
    }
    std::string recipe = (Resources::ContentRoot() / (stem + ".json")).string();
    auto text = ReadTextFile(recipe, why);
    if (!text) {
        if (why) *why = recipe + ": " + *why;
        return std::nullopt;
    }
    try {
        // The last two arguments make the parser throw on bad input and skip comments in the
        // recipe.
        Json r = Json::parse(*text, nullptr, true, true);
        BeatGrid grid;
        grid.tempo = r.at("tempo").get<double>();
        grid.recipe = recipe;
        // BeatLength divides by the tempo. The throw lands in the handler below, which adds the
        // recipe's path.
        if (!(grid.tempo > 0)) throw std::runtime_error("tempo must be above 0");
        return grid;
    } catch (const std::exception& e) {
        if (why) *why = recipe + ": no usable tempo: " + e.what();
        return std::nullopt;
    }
}
