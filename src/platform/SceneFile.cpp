#include "platform/SceneFile.h"

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/Component.h"
#include "platform/Log.h"
#include "platform/Reflection.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/World.h"

using nlohmann::json;

SceneFileError::SceneFileError(std::string file, std::string pointer, const std::string& what)
    : std::runtime_error(file + ": " + (pointer.empty() ? std::string("/") : pointer) + ": " + what),
      m_file(std::move(file)),
      m_pointer(std::move(pointer)) {}

namespace {

std::string TypeName(const json& j) { return j.type_name(); }

struct PendingRef {
    const TypeDesc* type;
    void* address;
    std::string target;
    std::string pointer;
};

// State of one file being built into the world.
struct BuildContext {
    BuildContext(World& w, std::string f) : world(w), file(std::move(f)) {}
    World& world;
    std::string file;
    std::map<std::string, Object*> ids;
    std::vector<PendingRef> refs;
    std::vector<GameObject*> created;  // roots of the file
    std::shared_ptr<std::vector<Ref<GameObject>>> all = std::make_shared<std::vector<Ref<GameObject>>>();
    // Resolves "#<instance id>" of objects outside the file (object copies).
    bool allowInstanceIds = false;

    [[noreturn]] void Fail(const std::string& pointer, const std::string& what) const {
        throw SceneFileError(file, pointer, what);
    }
};

// A number beyond float's range would become infinite and spread through the
// physics; it is a fault of the file instead.
float CheckedFloat(const json& j, const std::string& file, const std::string& ptr) {
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw SceneFileError(file, ptr, "number out of range for a 32-bit float: " + j.dump());
    return static_cast<float>(d);
}

void ReadFloats(const json& j, float* out, std::size_t n, std::size_t minCount, const std::string& file,
                const std::string& ptr, const char* what) {
    if (!j.is_array() || j.size() < minCount || j.size() > n)
        throw SceneFileError(file, ptr,
                             std::string("expected ") + what + " as an array of " + std::to_string(n) +
                                 " numbers, found " +
                                 (j.is_array() ? std::to_string(j.size()) + " items" : TypeName(j)));
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number())
            throw SceneFileError(file, ptr + "/" + std::to_string(i), "expected a number, found " + TypeName(j[i]));
        out[i] = CheckedFloat(j[i], file, ptr + "/" + std::to_string(i));
    }
}

json Floats(const float* v, std::size_t n) {
    json a = json::array();
    for (std::size_t i = 0; i < n; ++i) a.push_back(v[i]);
    return a;
}

void FromJsonImpl(const TypeDesc& t, void* v, const json& j, const std::string& file, const std::string& ptr,
                  BuildContext* ctx);

template <class I>
void ReadInteger(const json& j, void* v, const std::string& file, const std::string& ptr, const char* kindName) {
    if (!j.is_number_integer())
        throw SceneFileError(file, ptr, std::string("expected an integer, found ") + TypeName(j));
    bool fits;
    if (j.is_number_unsigned())
        fits = j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<I>::max());
    else if constexpr (std::is_signed_v<I>)
        fits = j.get<std::int64_t>() >= std::numeric_limits<I>::min() &&
               j.get<std::int64_t>() <= std::numeric_limits<I>::max();
    else
        fits = j.get<std::int64_t>() >= 0 && static_cast<std::uint64_t>(j.get<std::int64_t>()) <=
                                                 static_cast<std::uint64_t>(std::numeric_limits<I>::max());
    if (!fits) throw SceneFileError(file, ptr, std::string("integer out of ") + kindName + " range");
    *static_cast<I*>(v) =
        j.is_number_unsigned() ? static_cast<I>(j.get<std::uint64_t>()) : static_cast<I>(j.get<std::int64_t>());
}

void RecordFromJson(const TypeDesc& t, void* v, const json& j, const std::string& file, const std::string& ptr,
                    BuildContext* ctx, const std::vector<std::string>& skipKeys = {}) {
    if (!j.is_object()) throw SceneFileError(file, ptr, "expected an object for " + t.name + ", found " + TypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(skipKeys.begin(), skipKeys.end(), it.key()) != skipKeys.end()) continue;
        void* owner = nullptr;
        const FieldDesc* f = t.FindField(it.key(), v, &owner);
        if (!f) throw SceneFileError(file, ptr + "/" + it.key(), t.name + " has no field \"" + it.key() + "\"");
        FromJsonImpl(*f->type, f->address(owner), it.value(), file, ptr + "/" + it.key(), ctx);
    }
}

void FromJsonImpl(const TypeDesc& t, void* v, const json& j, const std::string& file, const std::string& ptr,
                  BuildContext* ctx) {
    auto need = [&](bool ok, const char* what) {
        if (!ok) throw SceneFileError(file, ptr, std::string("expected ") + what + ", found " + TypeName(j));
    };
    switch (t.kind) {
        case Kind::Bool:
            need(j.is_boolean(), "true or false");
            *static_cast<bool*>(v) = j.get<bool>();
            break;
        case Kind::Int32:
            ReadInteger<std::int32_t>(j, v, file, ptr, "32-bit");
            break;
        case Kind::Int64:
            ReadInteger<std::int64_t>(j, v, file, ptr, "64-bit");
            break;
        case Kind::UInt8:
            ReadInteger<std::uint8_t>(j, v, file, ptr, "byte 0..255");
            break;
        case Kind::Float:
            need(j.is_number(), "a number");
            *static_cast<float*>(v) = CheckedFloat(j, file, ptr);
            break;
        case Kind::Double:
            need(j.is_number(), "a number");
            if (!std::isfinite(j.get<double>())) throw SceneFileError(file, ptr, "number out of range: " + j.dump());
            *static_cast<double*>(v) = j.get<double>();
            break;
        case Kind::String:
            need(j.is_string(), "a string");
            *static_cast<std::string*>(v) = j.get<std::string>();
            break;
        case Kind::Enum: {
            if (j.is_string()) {
                auto e = t.EnumValue(j.get<std::string>());
                if (!e) throw SceneFileError(file, ptr, t.name + " has no value \"" + j.get<std::string>() + "\"");
                t.setEnum(v, *e);
            } else {
                need(j.is_number_integer(), "an enumerator name or integer");
                std::int32_t e = 0;
                ReadInteger<std::int32_t>(j, &e, file, ptr, "32-bit");
                t.setEnum(v, e);
            }
            break;
        }
        case Kind::Vec2:
            ReadFloats(j, &static_cast<Vec2*>(v)->x, 2, 2, file, ptr, "Vec2");
            break;
        case Kind::Vec3:
            ReadFloats(j, &static_cast<Vec3*>(v)->x, 3, 3, file, ptr, "Vec3");
            break;
        case Kind::Vec4:
            ReadFloats(j, &static_cast<Vec4*>(v)->x, 4, 4, file, ptr, "Vec4");
            break;
        case Kind::Quat: {
            float q[4] = {0, 0, 0, 1};
            ReadFloats(j, q, 4, 3, file, ptr, "Quat ([x,y,z,w], or Euler degrees [x,y,z])");
            *static_cast<Quat*>(v) = j.size() == 3 ? Quat::Euler(q[0], q[1], q[2]) : Quat{q[0], q[1], q[2], q[3]};
            break;
        }
        case Kind::Color: {
            auto* c = static_cast<Color*>(v);
            c->a = 1;
            ReadFloats(j, &c->r, 4, 3, file, ptr, "Color");
            break;
        }
        case Kind::Color8: {
            float c[4] = {0, 0, 0, 255};
            ReadFloats(j, c, 4, 3, file, ptr, "Color8");
            auto b = [](float x) { return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 255.0f)); };
            *static_cast<Color8*>(v) = {b(c[0]), b(c[1]), b(c[2]), b(c[3])};
            break;
        }
        case Kind::Box3: {
            float b[6];
            ReadFloats(j, b, 6, 6, file, ptr, "Box3 (center, extents)");
            *static_cast<Box3*>(v) = {{b[0], b[1], b[2]}, {b[3], b[4], b[5]}};
            break;
        }
        case Kind::Rect:
            ReadFloats(j, &static_cast<Rect*>(v)->x, 4, 4, file, ptr, "Rect");
            break;
        case Kind::Mat4:
            ReadFloats(j, static_cast<Mat4*>(v)->m.data(), 16, 16, file, ptr, "Mat4");
            break;
        case Kind::Int8:
            ReadInteger<std::int8_t>(j, v, file, ptr, "8-bit");
            break;
        case Kind::Int16:
            ReadInteger<std::int16_t>(j, v, file, ptr, "16-bit");
            break;
        case Kind::UInt16:
            ReadInteger<std::uint16_t>(j, v, file, ptr, "unsigned 16-bit");
            break;
        case Kind::UInt32:
            ReadInteger<std::uint32_t>(j, v, file, ptr, "unsigned 32-bit");
            break;
        case Kind::UInt64:
            ReadInteger<std::uint64_t>(j, v, file, ptr, "unsigned 64-bit");
            break;
        case Kind::Char:
            ReadInteger<char16_t>(j, v, file, ptr, "16-bit text unit");
            break;
        case Kind::Decimal: {
            need(j.is_string() || j.is_number_integer(), "a decimal number as text (\"12.50\") or an integer");
            auto d = Decimal::Parse(j.is_string() ? j.get<std::string>() : j.dump());
            if (!d) throw SceneFileError(file, ptr, "not a decimal number of at most 28 places: " + j.dump());
            *static_cast<Decimal*>(v) = *d;
            break;
        }
        case Kind::DateTime: {
            need(j.is_string(), "a date as text (\"2024-01-31T12:00:00Z\")");
            auto d = DateTime::Parse(j.get<std::string>());
            if (!d)
                throw SceneFileError(file, ptr, "not a date of the form YYYY-MM-DDTHH:MM:SS[.fffffff][Z]: " + j.dump());
            *static_cast<DateTime*>(v) = *d;
            break;
        }
        case Kind::Map: {
            need(j.is_object(), "an object");
            t.copy(v, t.makeDefault().get());
            for (auto it = j.begin(); it != j.end(); ++it) {
                void* slot = nullptr;
                try {
                    slot = t.insert(v, it.key());
                } catch (const std::invalid_argument& e) {
                    throw SceneFileError(file, ptr + "/" + it.key(), e.what());
                }
                if (!slot) throw SceneFileError(file, ptr + "/" + it.key(), "the key repeats another");
                FromJsonImpl(*t.item, slot, it.value(), file, ptr + "/" + it.key(), ctx);
            }
            break;
        }
        case Kind::List: {
            need(j.is_array(), "an array");
            t.resize(v, j.size());
            for (std::size_t i = 0; i < j.size(); ++i)
                FromJsonImpl(*t.item, t.at(v, i), j[i], file, ptr + "/" + std::to_string(i), ctx);
            break;
        }
        case Kind::Optional:
            if (j.is_null())
                t.reset(v);
            else
                FromJsonImpl(*t.item, t.emplace(v), j, file, ptr, ctx);
            break;
        case Kind::Record:
            RecordFromJson(t, v, j, file, ptr, ctx);
            break;
        case Kind::ObjectRef:
        case Kind::ComponentRef:
            if (j.is_null()) {
                t.assign(v, nullptr);
                break;
            }
            need(j.is_string() && !j.get<std::string>().empty() && j.get<std::string>()[0] == '#',
                 "a reference \"#id\" or null");
            if (!ctx) throw SceneFileError(file, ptr, "references are only allowed inside scene and template files");
            ctx->refs.push_back({&t, v, j.get<std::string>().substr(1), ptr});
            break;
    }
}

json ToJsonImpl(const TypeDesc& t, const void* cv) {
    void* v = const_cast<void*>(cv);
    switch (t.kind) {
        case Kind::Bool:
            return *static_cast<const bool*>(cv);
        case Kind::Int32:
            return *static_cast<const std::int32_t*>(cv);
        case Kind::Int64:
            return *static_cast<const std::int64_t*>(cv);
        case Kind::UInt8:
            return *static_cast<const std::uint8_t*>(cv);
        case Kind::Float:
            return *static_cast<const float*>(cv);
        case Kind::Double:
            return *static_cast<const double*>(cv);
        case Kind::String:
            return *static_cast<const std::string*>(cv);
        case Kind::Enum: {
            auto x = t.getEnum(cv);
            if (const char* n = t.EnumName(x)) return n;
            return x;
        }
        case Kind::Vec2:
            return Floats(&static_cast<const Vec2*>(cv)->x, 2);
        case Kind::Vec3:
            return Floats(&static_cast<const Vec3*>(cv)->x, 3);
        case Kind::Vec4:
            return Floats(&static_cast<const Vec4*>(cv)->x, 4);
        case Kind::Quat:
            return Floats(&static_cast<const Quat*>(cv)->x, 4);
        case Kind::Color:
            return Floats(&static_cast<const Color*>(cv)->r, 4);
        case Kind::Color8: {
            auto c = *static_cast<const Color8*>(cv);
            return json::array({c.r, c.g, c.b, c.a});
        }
        case Kind::Box3: {
            auto b = *static_cast<const Box3*>(cv);
            return json::array({b.center.x, b.center.y, b.center.z, b.extents.x, b.extents.y, b.extents.z});
        }
        case Kind::Rect:
            return Floats(&static_cast<const Rect*>(cv)->x, 4);
        case Kind::Mat4:
            return Floats(static_cast<const Mat4*>(cv)->m.data(), 16);
        case Kind::Int8:
            return *static_cast<const std::int8_t*>(cv);
        case Kind::Int16:
            return *static_cast<const std::int16_t*>(cv);
        case Kind::UInt16:
            return *static_cast<const std::uint16_t*>(cv);
        case Kind::UInt32:
            return *static_cast<const std::uint32_t*>(cv);
        case Kind::UInt64:
            return *static_cast<const std::uint64_t*>(cv);
        case Kind::Char:
            return static_cast<std::uint16_t>(*static_cast<const char16_t*>(cv));
        case Kind::Decimal:
            return static_cast<const Decimal*>(cv)->ToString();
        case Kind::DateTime: {
            // A local value is written as the same instant in UTC.
            DateTime d = *static_cast<const DateTime*>(cv);
            if (d.kind == DateTimeKind::Local) d = {d.ticks - DateTime::LocalOffsetTicksAt(d.ticks), DateTimeKind::Utc};
            return d.ToString();
        }
        case Kind::Map: {
            json o = json::object();
            t.forEachEntry(cv, [&](const std::string& key, const void* item) { o[key] = ToJsonImpl(*t.item, item); });
            return o;
        }
        case Kind::List: {
            json a = json::array();
            for (std::size_t i = 0, n = t.size(cv); i < n; ++i) a.push_back(ToJsonImpl(*t.item, t.at(v, i)));
            return a;
        }
        case Kind::Optional:
            return t.has(cv) ? ToJsonImpl(*t.item, t.at(v, 0)) : json();
        case Kind::Record: {
            json o = json::object();
            t.ForEachField(v,
                           [&](const FieldDesc& f, void* owner) { o[f.name] = ToJsonImpl(*f.type, f.address(owner)); });
            return o;
        }
        case Kind::ObjectRef:
        case Kind::ComponentRef: {
            Object* o = t.get(cv);
            if (!o) return nullptr;
            return "#" + std::to_string(o->GetInstanceID());
        }
    }
    return nullptr;
}

GameObject* ResolvePath(GameObject* g, std::string_view rest) { return rest.empty() ? g : g->Find(rest); }

Object* FindByInstanceId(World& world, int id) {
    for (GameObject* g : world.objects()) {
        if (g->GetInstanceID() == id) return g;
        for (auto& c : g->components())
            if (c->GetInstanceID() == id) return c.get();
    }
    return nullptr;
}

void ResolveRefs(BuildContext& ctx) {
    for (const PendingRef& r : ctx.refs) {
        std::string_view target = r.target;
        std::size_t slash = target.find('/');
        std::string head(target.substr(0, slash));
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : target.substr(slash + 1);
        Object* found = nullptr;
        auto it = ctx.ids.find(head);
        if (it != ctx.ids.end()) {
            found = it->second;
        } else if (ctx.allowInstanceIds && !head.empty() &&
                   head.find_first_not_of("-0123456789") == std::string::npos) {
            found = FindByInstanceId(ctx.world, std::stoi(head));
        }
        if (!found) ctx.Fail(r.pointer, "dangling reference \"#" + r.target + "\": no object or component has that id");
        if (!rest.empty()) {
            auto* g = dynamic_cast<GameObject*>(found);
            GameObject* sub = g ? ResolvePath(g, rest) : nullptr;
            if (!sub) ctx.Fail(r.pointer, "reference \"#" + r.target + "\": no child at that path");
            found = sub;
        }
        if (r.type->kind == Kind::ComponentRef) {
            if (auto* g = dynamic_cast<GameObject*>(found)) {
                Object* c = r.type->pickOn(g);
                if (!c)
                    ctx.Fail(r.pointer,
                             "reference \"#" + r.target + "\": that object has no component of the field's type");
                found = c;
            }
        }
        if (!r.type->accepts(found))
            ctx.Fail(r.pointer, "reference \"#" + r.target + "\" points at an object of the wrong type");
        r.type->assign(r.address, found);
    }
}

void ApplyTransform(GameObject& g, const json& j, BuildContext& ctx, const std::string& ptr) {
    if (j.contains("position")) {
        Vec3 p;
        FromJsonImpl(TypeOf<Vec3>(), &p, j["position"], ctx.file, ptr + "/position", &ctx);
        g.SetLocalPosition(p);
    }
    if (j.contains("rotation")) {
        Quat q;
        FromJsonImpl(TypeOf<Quat>(), &q, j["rotation"], ctx.file, ptr + "/rotation", &ctx);
        g.SetLocalRotation(q);
    }
    if (j.contains("scale")) {
        Vec3 s;
        FromJsonImpl(TypeOf<Vec3>(), &s, j["scale"], ctx.file, ptr + "/scale", &ctx);
        g.SetLocalScale(s);
    }
    if (j.contains("layer")) {
        std::int32_t layer = 0;
        FromJsonImpl(TypeOf<std::int32_t>(), &layer, j["layer"], ctx.file, ptr + "/layer", &ctx);
        if (layer < 0 || layer > 31) ctx.Fail(ptr + "/layer", "layer must be 0..31");
        g.SetLayer(layer);
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) ctx.Fail(ptr + "/active", "expected true or false");
        g.SetActive(j["active"].get<bool>());
    }
    if (j.contains("name")) {
        if (!j["name"].is_string()) ctx.Fail(ptr + "/name", "expected a string");
        g.SetName(j["name"].get<std::string>());
    }
}

void RegisterId(BuildContext& ctx, const json& j, Object* o, const std::string& ptr) {
    if (!j.contains("id")) return;
    if (!j["id"].is_string() && !j["id"].is_number_integer()) ctx.Fail(ptr + "/id", "expected a string id");
    std::string id = j["id"].is_string() ? j["id"].get<std::string>() : std::to_string(j["id"].get<long long>());
    if (!ctx.ids.emplace(id, o).second) ctx.Fail(ptr + "/id", "id \"" + id + "\" is used twice");
}

const json& LoadTemplateJson(const std::string& resourcePath);

GameObject& BuildObject(BuildContext& ctx, const json& j, GameObject* parent, const std::string& ptr, int depth);

void AddComponents(BuildContext& ctx, GameObject& g, const json& list, const std::string& ptr) {
    if (!list.is_array()) ctx.Fail(ptr, "expected an array of components");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& cj = list[i];
        std::string cp = ptr + "/" + std::to_string(i);
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
            ctx.Fail(cp, "a component needs a \"type\" naming a component");
        std::string type = cj["type"].get<std::string>();
        const TypeDesc* desc = ComponentRegistry::Find(type);
        if (!desc) ctx.Fail(cp + "/type", "unknown component type \"" + type + "\"");
        if (!desc->create) ctx.Fail(cp + "/type", "component type \"" + type + "\" cannot be created (abstract)");
        Component& c = g.Attach(desc->create());
        if (cj.contains("enabled")) {
            if (!cj["enabled"].is_boolean()) ctx.Fail(cp + "/enabled", "expected true or false");
            c.SetEnabled(cj["enabled"].get<bool>());
        }
        RegisterId(ctx, cj, &c, cp);
        RecordFromJson(*desc, desc->fromComponent(&c), cj, ctx.file, cp, &ctx, {"type", "id", "enabled"});
    }
}

void ApplyOverrides(BuildContext& ctx, GameObject& g, const json& ov, const std::string& ptr) {
    if (!ov.is_object()) ctx.Fail(ptr, "expected an object of \"[path:]Type\" to fields");
    for (auto it = ov.begin(); it != ov.end(); ++it) {
        std::string key = it.key(), path, type = key;
        if (auto colon = key.rfind(':'); colon != std::string::npos) {
            path = key.substr(0, colon);
            type = key.substr(colon + 1);
        }
        GameObject* target = path.empty() ? &g : g.Find(path);
        std::string kp = ptr + "/" + key;
        if (!target) ctx.Fail(kp, "the template has no child \"" + path + "\"");
        const TypeDesc* desc = ComponentRegistry::Find(type);
        if (!desc) ctx.Fail(kp, "unknown component type \"" + type + "\"");
        Component* found = nullptr;
        for (auto& c : target->components())
            if (desc->fromComponent(c.get())) {
                found = c.get();
                break;
            }
        if (!found) ctx.Fail(kp, "the object has no " + type + " component");
        RecordFromJson(*desc, desc->fromComponent(found), it.value(), ctx.file, kp, &ctx);
    }
}

GameObject& BuildObject(BuildContext& ctx, const json& j, GameObject* parent, const std::string& ptr, int depth) {
    if (depth > 64) ctx.Fail(ptr, "objects nest more than 64 deep (a template that includes itself?)");
    if (!j.is_object()) ctx.Fail(ptr, "expected an object, found " + TypeName(j));
    static const char* known[] = {"name",  "id",         "active",   "layer",    "position", "rotation",
                                  "scale", "components", "children", "template", "overrides"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) ==
            std::end(known))
            ctx.Fail(ptr + "/" + it.key(), "unknown key \"" + it.key() + "\" on an object");

    GameObject* g = nullptr;
    if (j.contains("template")) {
        if (!j["template"].is_string()) ctx.Fail(ptr + "/template", "expected a resource path");
        std::string path = j["template"].get<std::string>();
        const json* tj = nullptr;
        try {
            tj = &LoadTemplateJson(path);
        } catch (const SceneFileError& e) {
            ctx.Fail(ptr + "/template", std::string("template failed: ") + e.what());
        }
        // The template's ids are its own: build it with a fresh id space.
        BuildContext sub{ctx.world, path + ".json"};
        sub.all = ctx.all;  // one rollback list for the whole build
        try {
            g = &BuildObject(sub, (*tj)["object"], parent, "/object", depth + 1);
            ResolveRefs(sub);
        } catch (const SceneFileError& e) {
            ctx.Fail(ptr + "/template", e.what());
        }
        if (!parent) ctx.created.push_back(g);
        if (j.contains("overrides")) ApplyOverrides(ctx, *g, j["overrides"], ptr + "/overrides");
    } else {
        if (j.contains("overrides")) ctx.Fail(ptr + "/overrides", "overrides need a \"template\"");
        g = &ctx.world.CreateObject("GameObject", parent);
        ctx.all->push_back(Ref<GameObject>(g));
        if (!parent) ctx.created.push_back(g);
        if (j.contains("components")) AddComponents(ctx, *g, j["components"], ptr + "/components");
    }
    RegisterId(ctx, j, g, ptr);
    ApplyTransform(*g, j, ctx, ptr);
    if (j.contains("children")) {
        const json& ch = j["children"];
        if (!ch.is_array()) ctx.Fail(ptr + "/children", "expected an array of objects");
        for (std::size_t i = 0; i < ch.size(); ++i)
            BuildObject(ctx, ch[i], g, ptr + "/children/" + std::to_string(i), depth + 1);
    }
    return *g;
}

std::mutex g_templateMutex;
std::unordered_map<std::string, std::shared_ptr<json>> g_templates;

const json& LoadTemplateJson(const std::string& resourcePath) {
    {
        std::lock_guard lock(g_templateMutex);
        auto it = g_templates.find((Resources::ContentRoot() / resourcePath).string());
        if (it != g_templates.end()) return *it->second;
    }
    std::string file = resourcePath + ".json";
    if (auto why = Resources::CheckPath(resourcePath)) throw SceneFileError(file, "", "refused: " + *why);
    auto text = Resources::LoadText(resourcePath, ".json");
    if (!text) throw SceneFileError(file, "", "the template file cannot be read");
    auto doc = std::make_shared<json>(SceneFile::Parse(*text, file));
    if (!doc->is_object() || !doc->contains("object")) throw SceneFileError(file, "", "a template needs an \"object\"");
    std::lock_guard lock(g_templateMutex);
    return *g_templates.emplace((Resources::ContentRoot() / resourcePath).string(), doc).first->second;
}

void Rollback(BuildContext& ctx) {
    for (auto it = ctx.all->rbegin(); it != ctx.all->rend(); ++it)
        if (GameObject* g = it->Get()) ctx.world.DestroyImmediate(g);
    ctx.all->clear();
    ctx.created.clear();
}

json ObjectToJson(const GameObject& g) {
    json o = json::object();
    o["name"] = g.name();
    o["id"] = std::to_string(g.GetInstanceID());
    o["active"] = g.activeSelf();
    o["layer"] = g.layer();
    Vec3 p = g.localPosition(), s = g.localScale();
    Quat r = g.localRotation();
    o["position"] = Floats(&p.x, 3);
    o["rotation"] = Floats(&r.x, 4);
    o["scale"] = Floats(&s.x, 3);
    json comps = json::array();
    for (auto& c : g.components()) {
        const TypeDesc* d = c->Type();
        if (!d) continue;  // engine-internal components are not copied
        json cj = ToJsonImpl(*d, d->fromComponent(c.get()));
        cj["type"] = d->name;
        cj["id"] = std::to_string(c->GetInstanceID());
        if (!c->enabled()) cj["enabled"] = false;
        comps.push_back(std::move(cj));
    }
    o["components"] = std::move(comps);
    json kids = json::array();
    for (GameObject* ch : g.children()) kids.push_back(ObjectToJson(*ch));
    o["children"] = std::move(kids);
    return o;
}

}  // namespace

namespace SceneFile {

json Parse(const std::string& text, const std::string& fileName) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        // parse_error, and out_of_range for a number too large for a double.
        throw SceneFileError(fileName, "", std::string("not valid JSON: ") + e.what());
    }
}

std::vector<GameObject*> BuildScene(World& world, const json& doc, const std::string& fileName, int sceneHandle,
                                    bool runAwake) {
    BuildContext ctx{world, fileName};
    std::vector<GameObject*> roots;
    {
        World::DeferAwake defer(world);
        try {
            if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
                ctx.Fail("", "a scene needs an \"objects\" array");
            for (auto it = doc.begin(); it != doc.end(); ++it)
                if (it.key() != "objects") ctx.Fail("/" + it.key(), "unknown key \"" + it.key() + "\" in a scene");
            const json& objs = doc["objects"];
            for (std::size_t i = 0; i < objs.size(); ++i)
                BuildObject(ctx, objs[i], nullptr, "/objects/" + std::to_string(i), 0);
            ResolveRefs(ctx);
        } catch (...) {
            Rollback(ctx);
            throw;
        }
        roots = ctx.created;
    }
    for (GameObject* g : roots) world.SetSceneOf(*g, sceneHandle);
    if (runAwake)
        for (GameObject* g : roots) world.RunAwake(*g);
    return roots;
}

GameObject* InstantiateTemplate(World& world, const std::string& resourcePath, GameObject* parent) {
    GameObject* g = nullptr;
    try {
        const json& tj = LoadTemplateJson(resourcePath);
        BuildContext ctx{world, resourcePath + ".json"};
        {
            World::DeferAwake defer(world);
            try {
                g = &BuildObject(ctx, tj["object"], parent, "/object", 0);
                ResolveRefs(ctx);
            } catch (...) {
                Rollback(ctx);
                throw;
            }
        }
        world.RunAwake(*g);
        return g;
    } catch (const SceneFileError& e) {
        Log::Error(e.what());
        return nullptr;
    }
}

GameObject& Instantiate(const GameObject& original, GameObject* parent) {
    World& world = original.world();
    json j = ObjectToJson(original);
    BuildContext ctx{world, "copy of " + original.name()};
    ctx.allowInstanceIds = true;
    GameObject* g = nullptr;
    {
        World::DeferAwake defer(world);
        try {
            g = &BuildObject(ctx, j, parent, "", 0);
            ResolveRefs(ctx);
        } catch (...) {
            Rollback(ctx);
            throw;
        }
    }
    if (!parent)
        world.SetSceneOf(*g,
                         original.scene() == kSurvivorScene ? world.scenes().activeSceneHandle() : original.scene());
    world.RunAwake(*g);
    return *g;
}

json ValueToJson(const TypeDesc& type, const void* value) { return ToJsonImpl(type, value); }

void ValueFromJson(const TypeDesc& type, void* value, const json& j, const std::string& fileName,
                   const std::string& pointer) {
    FromJsonImpl(type, value, j, fileName, pointer, nullptr);
}

}  // namespace SceneFile
