// Scene and template files: the bytes as a scene (or a template, whose object
// is built as the scene's one object) against the shipped content, awoken and
// run for a few frames. Faults are errors naming the file; a broken file
// leaves nothing behind; nothing a file can say crashes the frames after.
// The text is also built through the fast reader, which must give the same
// world or the same error as the DOM.
#include <map>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "app/DataModuleManager.h"
#include "app/EventSystemManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/Component.h"
#include "platform/Reflection.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/SceneManager.h"
#include "platform/World.h"

namespace {
// The app's managers outlive a world; each input starts from none of them.
void ResetApp() {
    EventSystemManager::Instance().ResetForTesting();
    StateManager::Instance().ResetForTesting();
    ViewModuleManager::Instance().ResetForTesting();
    DataModuleManager::Instance().ResetForTesting();
}

// A world as plain data, references written as the place of their target in
// world order, so that two builds of one file compare equal.
class Describer {
public:
    explicit Describer(const World& world) {
        for (GameObject* g : world.objects()) {
            m_place.emplace(g, m_place.size());
            for (auto& c : g->components()) m_place.emplace(c.get(), m_place.size());
        }
        for (GameObject* g : world.objects()) m_out.push_back(Describe(*g));
    }
    const nlohmann::json& json() const { return m_out; }

private:
    nlohmann::json Describe(const GameObject& g) {
        Vec3 p = g.localPosition(), s = g.localScale();
        Quat r = g.localRotation();
        nlohmann::json o = {{"name", g.name()},
                            {"active", g.activeSelf()},
                            {"layer", g.layer()},
                            {"parent", Place(g.parent())},
                            {"pose", {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z}}};
        for (auto& c : g.components()) {
            const TypeDesc* t = c->Type();
            o["components"].push_back({{"type", t ? t->name : "?"},
                                       {"enabled", c->enabled()},
                                       {"fields", t ? Value(*t, t->fromComponent(c.get())) : nullptr}});
        }
        return o;
    }
    nlohmann::json Value(const TypeDesc& t, void* v) {
        switch (t.kind) {
            case Kind::Record: {
                nlohmann::json o = nlohmann::json::object();
                t.ForEachField(v,
                               [&](const FieldDesc& f, void* owner) { o[f.name] = Value(*f.type, f.address(owner)); });
                return o;
            }
            case Kind::List: {
                nlohmann::json a = nlohmann::json::array();
                for (std::size_t i = 0, n = t.size(v); i < n; ++i) a.push_back(Value(*t.item, t.at(v, i)));
                return a;
            }
            case Kind::Optional:
                return t.has(v) ? Value(*t.item, t.at(v, 0)) : nlohmann::json("absent");
            case Kind::Map: {
                nlohmann::json o = nlohmann::json::object();
                t.forEachEntry(
                    v, [&](const std::string& k, const void* x) { o[k] = Value(*t.item, const_cast<void*>(x)); });
                return o;
            }
            case Kind::ObjectRef:
            case Kind::ComponentRef:
                return Place(t.get(v));
            default:
                return SceneFile::ValueToJson(t, v);
        }
    }
    nlohmann::json Place(const Object* o) const {
        if (!o) return nullptr;
        auto it = m_place.find(o);
        return it == m_place.end() ? nlohmann::json("outside") : nlohmann::json(it->second);
    }
    std::map<const Object*, std::size_t> m_place;
    nlohmann::json m_out = nlohmann::json::array();
};

// The world a build leaves (not awoken), or its error.
template <class Doc>
nlohmann::json Outcome(const Doc& doc, const std::string& file) {
    ResetApp();
    nlohmann::json out;
    {
        World world;
        try {
            SceneFile::BuildScene(world, doc, file, world.scenes().activeSceneHandle(), false);
            out = Describer(world).json();
        } catch (const SceneFileError& e) {
            out = std::string("error: ") + e.what();
        }
    }
    ResetApp();
    return out;
}

// The fast reader against the DOM, on the bytes as they are.
void CompareReaders(const std::string& text, const std::string& file) {
    nlohmann::json dom;
    try {
        dom = SceneFile::Parse(text, file);
    } catch (const SceneFileError& e) {
        try {
            SceneFile::ParseDocument(text, file);
        } catch (const SceneFileError& f) {
            fuzz::Expect(std::string(e.what()) == f.what(),
                         std::string("the readers refuse the text differently: ") + e.what() + " / " + f.what());
            return;
        }
        fuzz::Finding(std::string("the fast reader accepts a text the DOM refuses: ") + e.what());
    }
    const nlohmann::json a = Outcome(dom, file), b = Outcome(SceneFile::ParseDocument(text, file), file);
    if (a != b)
        fuzz::Finding("the readers build differently:\n" + a.dump().substr(0, 2000) + "\n" + b.dump().substr(0, 2000));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
    const std::string file = "Scenes/Fuzz.json";
    CompareReaders(fuzz::Text(data, size), file);
    nlohmann::json doc;
    try {
        doc = SceneFile::Parse(fuzz::Text(data, size), file);
    } catch (const SceneFileError& e) {
        fuzz::Expect(e.file() == file, std::string("a parse error without the file: ") + e.what());
        return 0;
    }
    if (doc.is_object() && doc.size() == 1 && doc.contains("object"))
        doc = nlohmann::json{{"objects", nlohmann::json::array({doc["object"]})}};
    ResetApp();
    {
        World world;
        bool built = false;
        try {
            SceneFile::BuildScene(world, doc, file, world.scenes().activeSceneHandle(), true);
            built = true;
        } catch (const SceneFileError& e) {
            fuzz::Expect(e.file() == file || e.file().ends_with(".json"),
                         std::string("a scene error without a file: ") + e.what());
            fuzz::Expect(world.objects().empty(), "a refused scene left objects behind");
        }
        if (built)
            for (int frame = 0; frame < 3; ++frame) world.Step(1.0 / 60.0);
    }
    ResetApp();
    return 0;
}
