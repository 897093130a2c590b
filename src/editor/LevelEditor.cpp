#include "editor/LevelEditor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "leveldata/Grid.h"
#include "leveltools/LevelLayout.h"
#include "platform/AtomicFile.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Reflection.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "play/BaseRole.h"
#include "play/BrushsManager.h"
#include "play/CameraController.h"
#include "play/GameController.h"
#include "play/GridGroup.h"
#include "play/LayerMaskUtil.h"
#include "play/MusicController.h"
#include "play/PlayerController.h"
#include "play/triggers/TriggerBoxPathToMoveByRole.h"
#include "play/triggers/TriggerBoxPaw.h"

namespace {
using PlainJson = nlohmann::json;

PlainJson Plain(const EditorJson& j) { return PlainJson::parse(j.dump()); }

// Short decimals for what the editor writes: 12.5, not 12.5000000001.
double Tidy(double v) {
    double r = std::round(v * 10000.0) / 10000.0;
    return r == 0 ? 0.0 : r;
}

EditorJson Number(double v) {
    double t = Tidy(v);
    if (t == std::floor(t) && std::abs(t) < 1e9) return static_cast<long long>(t);
    return t;
}

EditorJson Vec(Vec3 v) { return EditorJson::array({Number(v.x), Number(v.y), Number(v.z)}); }

std::string Short(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", Tidy(v));
    return buf;
}

const std::vector<std::string>& BrushlessClasses() {
    static const std::vector<std::string> c{"TriggerBoxJump", "TriggerBoxPathToMoveByRole"};
    return c;
}

void Pretty(const EditorJson& j, int depth, std::string& out) {
    auto pad = [&](int d) { out.append(static_cast<std::size_t>(d) * 2, ' '); };
    if (j.is_object()) {
        if (j.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        std::size_t i = 0;
        for (auto it = j.begin(); it != j.end(); ++it, ++i) {
            pad(depth + 1);
            out += EditorJson(it.key()).dump() + ": ";
            Pretty(it.value(), depth + 1, out);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        pad(depth);
        out += "}";
    } else if (j.is_array()) {
        bool flat = j.size() <= 16;
        for (const auto& v : j) flat = flat && (v.is_number() || v.is_boolean() || v.is_null());
        if (j.empty() || flat) {
            out += "[";
            for (std::size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + j[i].dump();
            out += "]";
            return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < j.size(); ++i) {
            pad(depth + 1);
            Pretty(j[i], depth + 1, out);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        pad(depth);
        out += "]";
    } else {
        out += j.dump();
    }
}

// The height of a sampled path at `z` (its samples run along z), if z is on it.
std::optional<float> PathHeightAt(const std::vector<Vec3>& s, double z) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (!(z >= s[i].z && z <= s[i + 1].z)) continue;
        float span = s[i + 1].z - s[i].z;
        float u = span > 0 ? static_cast<float>((z - s[i].z) / span) : 0.f;
        return s[i].y + (s[i + 1].y - s[i].y) * u;
    }
    return std::nullopt;
}

// Values from float fields come as doubles (1.600000023841858): each number
// a float holds exactly is written as that float's shortest form (1.6), so
// that an edit changes only what it changed in the file.
void TidyFloats(EditorJson& j) {
    if (j.is_structured()) {
        for (auto& v : j) TidyFloats(v);
    } else if (j.is_number_float()) {
        double d = j.get<double>();
        float f = static_cast<float>(d);
        if (static_cast<double>(f) != d || !std::isfinite(f)) return;
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, f);
        double shortest = 0;
        if (std::from_chars(buf, r.ptr, shortest).ec == std::errc()) j = shortest;
    }
}

// A rail or paw carries the role from its trigger's line to its path's end:
// a play head in that stretch starts the role on the path, as a run that
// came through the trigger would have it.
void CarryOntoPath(World& world, BaseRole& role, double z) {
    BoxCollider* body = role.gameObject().GetComponent<BoxCollider>();
    auto onPath = [&](BaseTriggerBox& t, const std::vector<Vec3>& samples) -> std::optional<float> {
        if (samples.size() < 2 || z <= t.transform().position().z) return std::nullopt;
        return PathHeightAt(samples, z);
    };
    for (auto* rail : world.FindObjectsOfType<TriggerBoxPathToMoveByRole>(false))
        if (auto y = onPath(*rail, rail->MathBezierPositions()); y && body) {
            rail->OnTriggerEnterForRole(*body);
            Vec3 p = role.transform().position();
            role.transform().SetPosition({p.x, *y, p.z});
            return;
        }
    for (auto* paw : world.FindObjectsOfType<TriggerBoxPaw>(false))
        if (auto y = onPath(*paw, paw->MathBezierPositions()); y && body) {
            paw->OnTriggerEnterForRole(*body);
            Vec3 p = role.transform().position();
            role.transform().SetPosition({p.x, *y, p.z});
            return;
        }
}
}  // namespace

bool ReadEditorVec(const EditorJson& j, const char* key, Vec3& out) {
    if (!j.contains(key) || !j[key].is_array()) return false;
    const EditorJson& a = j[key];
    if (a.size() == 3) {
        out = {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
        return true;
    }
    if (a.size() == 4 && std::string(key) == "rotation") {
        Quat q{a[0].get<float>(), a[1].get<float>(), a[2].get<float>(), a[3].get<float>()};
        out = q.EulerAngles();
        return true;
    }
    return false;
}

std::string EditorPrettyJson(const EditorJson& j) {
    std::string out;
    Pretty(j, 0, out);
    return out + "\n";
}

LevelEditor::LevelEditor() = default;
LevelEditor::~LevelEditor() = default;

const std::vector<PaletteBrush>& LevelEditor::Palette() {
    static const std::vector<PaletteBrush> all = [] {
        std::vector<PaletteBrush> p;
        for (int kind = 0; kind <= 3; ++kind)
            for (const auto& [id, b] : BrushsManager::GetBrushDatasByType(static_cast<TileObjectType>(kind)))
                p.push_back({kind, id, b.m_resourcesPath, b.m_typeClass ? b.m_typeClass->name : ""});
        return p;
    }();
    return all;
}

bool LevelEditor::Open(const std::string& file, std::string* why) {
    auto text = ReadTextFile(file, why);
    if (!text) {
        if (why) *why = file + ": " + *why;
        return false;
    }
    try {
        m_doc = EditorJson::parse(*text);
    } catch (const std::exception& e) {
        if (why) *why = file + ": not valid JSON: " + e.what();
        return false;
    }
    m_file = file;
    m_stack.Clear();
    return Measure(why);
}

bool LevelEditor::Measure(std::string* why) {
    // A World of the tools' own is current while it lives, so none is kept.
    LevelMessages ms;
    std::unique_ptr<LevelScene> scene = LevelScene::FromJson(Plain(m_doc), m_file, ms);
    if (!scene) {
        if (why) *why = ms.empty() ? m_file + ": does not load" : ms[0].Format();
        return false;
    }
    // The grid group's elements: its "Elements" child, or its own children.
    m_elements.clear();
    m_gridRef.clear();
    const EditorJson& objs = m_doc["objects"];
    for (std::size_t i = 0; i < objs.size() && m_elements.empty(); ++i) {
        const EditorJson& o = objs[i];
        bool group = false;
        for (const auto& c : o.value("components", EditorJson::array()))
            if (c.value("type", "") == "GridGroup") group = true;
        if (!group) continue;
        std::string base = "/objects/" + std::to_string(i);
        m_elements = base + "/children";
        EditorJson grids = o;
        grids["children"] = EditorJson::array();
        const EditorJson kids = o.value("children", EditorJson::array());
        for (std::size_t k = 0; k < kids.size(); ++k) {
            if (kids[k].value("name", "") == "Elements" && !kids[k].contains("components"))
                m_elements = base + "/children/" + std::to_string(k) + "/children";
            for (const auto& c : kids[k].value("components", EditorJson::array()))
                if (c.value("type", "") == "Grid") {
                    grids["children"].push_back(kids[k]);
                    if (m_gridRef.empty() && kids[k].contains("id")) m_gridRef = "#" + kids[k]["id"].get<std::string>();
                }
        }
        m_grids = {{"objects", EditorJson::array({grids})}};
    }
    if (m_elements.empty()) {
        if (why) *why = m_file + ": no object holds a GridGroup; this is no level";
        return false;
    }
    LevelLayout layout = LevelLayout::Measure(*scene);
    m_startZ = layout.startZ;
    m_endZ = layout.endZ;
    m_speed = layout.speed > 0 ? layout.speed : 10;
    if (auto b = scene->ReadBeatGrid(nullptr)) m_beats = *b;
    return true;
}

double LevelEditor::SnapZ(double z, int division) const {
    double step = m_beats.BeatLength() / std::max(1, division) * m_speed;
    double origin = ZOfTime(m_beats.offset);
    return origin + std::round((z - origin) / step) * step;
}

std::vector<EditorElement> LevelEditor::Elements() const {
    std::vector<EditorElement> out;
    const EditorJson& a = m_doc[EditorJson::json_pointer(m_elements)];
    for (std::size_t i = 0; a.is_array() && i < a.size(); ++i)
        if (auto e = Element(i)) out.push_back(*e);
    return out;
}

std::optional<EditorElement> LevelEditor::Element(std::size_t index) const {
    const EditorJson& a = m_doc[EditorJson::json_pointer(m_elements)];
    if (!a.is_array() || index >= a.size()) return std::nullopt;
    const EditorJson& j = a[index];
    EditorElement e;
    e.index = index;
    e.pointer = m_elements + "/" + std::to_string(index);
    e.name = j.value("name", "");
    e.templatePath = j.value("template", "");
    ReadEditorVec(j, "position", e.position);
    ReadEditorVec(j, "rotation", e.rotation);
    ReadEditorVec(j, "scale", e.scale);
    for (const PaletteBrush& b : Palette())
        if (b.path == e.templatePath) {
            e.kind = b.kind;
            e.brushId = b.id;
            e.elementType = b.className;
        }
    if (e.templatePath.empty())
        for (const auto& c : j.value("components", EditorJson::array())) {
            std::string t = c.value("type", "");
            bool known = false;
            for (const auto& n : BrushlessClasses()) known = known || n == t;
            for (const PaletteBrush& b : Palette()) known = known || b.className == t;
            if (known && e.elementType.empty()) {
                e.elementType = t;
                e.kind = 3;
                e.brushId = c.value("m_id", 0);
            }
        }
    return e;
}

std::string LevelEditor::FieldsPointer(const EditorElement& e) const {
    if (!e.templatePath.empty()) return e.pointer + "/overrides/" + e.elementType;
    const EditorJson& j = m_doc[EditorJson::json_pointer(e.pointer)];
    const EditorJson comps = j.value("components", EditorJson::array());
    for (std::size_t k = 0; k < comps.size(); ++k)
        if (comps[k].value("type", "") == e.elementType) return e.pointer + "/components/" + std::to_string(k);
    return e.pointer;
}

EditorJson LevelEditor::CellOf(Vec3 p) const {
    Point cell{0, 0};
    LevelMessages ignored;
    if (auto grids = LevelScene::FromJson(Plain(m_grids), m_file, ignored)) {
        auto groups = grids->world().FindObjectsOfType<GridGroup>(false);
        if (!groups.empty())
            if (Grid* g = groups[0]->IsOnGrid(p)) cell = g->GetPointByPosition(p);
    }
    return {{"m_x", cell.m_x}, {"m_y", cell.m_y}};
}

void LevelEditor::Run(std::unique_ptr<EditorCommand> c) { m_stack.Execute(std::move(c), m_doc); }

long LevelEditor::Place(int kind, int brushId, Vec3 position) {
    const PaletteBrush* brush = nullptr;
    for (const PaletteBrush& b : Palette())
        if (b.kind == kind && b.id == brushId) brush = &b;
    if (!brush || m_gridRef.empty()) return -1;
    std::string base = brush->path.substr(brush->path.rfind('/') + 1);
    EditorJson entry = {{"template", brush->path},
                        {"name", base + " z" + Short(position.z)},
                        {"position", Vec(position)},
                        {"overrides", {{brush->className, {{"m_grid", m_gridRef}, {"point", CellOf(position)}}}}}};
    std::size_t index = m_doc[EditorJson::json_pointer(m_elements)].size();
    Run(std::make_unique<InsertCommand>(m_elements, index, entry, "place " + base));
    return static_cast<long>(index);
}

std::unique_ptr<EditorCommand> LevelEditor::MoveCommand(const EditorElement& e, Vec3 position) const {
    auto c = std::make_unique<CompositeCommand>("move " + e.name);
    c->Add(std::make_unique<SetValueCommand>(e.pointer + "/position", Vec(position), "position"));
    if (!e.elementType.empty())
        c->Add(std::make_unique<SetValueCommand>(FieldsPointer(e) + "/point", CellOf(position), "cell"));
    return c;
}

bool LevelEditor::Move(std::size_t index, Vec3 position) {
    auto e = Element(index);
    if (!e) return false;
    Run(MoveCommand(*e, position));
    return true;
}

bool LevelEditor::Shift(const std::vector<std::size_t>& indices, double dz) {
    auto all = std::make_unique<CompositeCommand>("move " + std::to_string(indices.size()) + " elements");
    for (std::size_t i : indices) {
        auto e = Element(i);
        if (!e) return false;
        Vec3 p = e->position;
        p.z = static_cast<float>(p.z + dz);
        all->Add(MoveCommand(*e, p));
    }
    if (all->empty()) return false;
    Run(std::move(all));
    return true;
}

bool LevelEditor::Delete(std::vector<std::size_t> indices) {
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    auto all = std::make_unique<CompositeCommand>("delete " + std::to_string(indices.size()) + " elements");
    // From the back, so each index still names its element when it goes.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        if (!Element(*it)) return false;
        all->Add(std::make_unique<EraseCommand>(m_elements, *it, "delete"));
    }
    if (all->empty()) return false;
    Run(std::move(all));
    return true;
}

bool LevelEditor::Rotate(std::size_t index, float degrees) {
    auto e = Element(index);
    if (!e) return false;
    Vec3 r = e->rotation;
    r.y = static_cast<float>(std::fmod(r.y + degrees + 360.0, 360.0));
    Run(std::make_unique<SetValueCommand>(e->pointer + "/rotation", Vec(r), "rotate " + e->name));
    return true;
}

long LevelEditor::Duplicate(std::size_t index, double dz) {
    auto e = Element(index);
    if (!e) return -1;
    EditorJson copy = m_doc[EditorJson::json_pointer(e->pointer)];
    Vec3 p = e->position;
    p.z = static_cast<float>(p.z + dz);
    copy["position"] = Vec(p);
    copy.erase("id");  // ids are unique in a file
    std::string base =
        e->templatePath.empty() ? e->elementType : e->templatePath.substr(e->templatePath.rfind('/') + 1);
    copy["name"] = base + " z" + Short(p.z);
    std::string fields = FieldsPointer(*e).substr(e->pointer.size());
    if (!e->elementType.empty()) copy[EditorJson::json_pointer(fields + "/point")] = CellOf(p);
    Run(std::make_unique<InsertCommand>(m_elements, index + 1, copy, "duplicate " + e->name));
    return static_cast<long>(index + 1);
}

bool LevelEditor::Delete(std::size_t index) {
    auto e = Element(index);
    if (!e) return false;
    Run(std::make_unique<EraseCommand>(m_elements, index, "delete " + e->name));
    return true;
}

bool LevelEditor::SetField(std::size_t index, const std::string& field, const EditorJson& value) {
    auto e = Element(index);
    if (!e || e->elementType.empty() || field.empty()) return false;
    EditorJson tidy = value;
    TidyFloats(tidy);
    Run(std::make_unique<SetValueCommand>(FieldsPointer(*e) + "/" + field, tidy, "set " + field));
    return true;
}

std::vector<EditorObject> LevelEditor::Objects() const {
    std::vector<EditorObject> out;
    std::function<void(const EditorJson&, const std::string&, int)> walk = [&](const EditorJson& o,
                                                                               const std::string& pointer, int depth) {
        if (!o.is_object() || pointer == m_elements) return;
        EditorObject e;
        e.pointer = pointer;
        e.depth = depth;
        e.templatePath = o.value("template", "");
        e.name = o.value("name", e.templatePath.empty() ? std::string("(unnamed)") : e.templatePath);
        if (o.contains("components") && o["components"].is_array())
            for (const auto& c : o["components"]) e.components.push_back(c.value("type", ""));
        out.push_back(std::move(e));
        if (!o.contains("children") || !o["children"].is_array()) return;
        const EditorJson& kids = o["children"];
        for (std::size_t i = 0; i < kids.size(); ++i) {
            std::string child = pointer + "/children/" + std::to_string(i);
            // The elements' own folder is listed, not what it holds.
            if (child + "/children" == m_elements) {
                EditorObject folder;
                folder.pointer = child;
                folder.depth = depth + 1;
                folder.name = kids[i].value("name", "Elements");
                out.push_back(std::move(folder));
                continue;
            }
            walk(kids[i], child, depth + 1);
        }
    };
    if (!m_doc.contains("objects") || !m_doc["objects"].is_array()) return out;
    const EditorJson& roots = m_doc["objects"];
    for (std::size_t i = 0; i < roots.size(); ++i) walk(roots[i], "/objects/" + std::to_string(i), 0);
    return out;
}

namespace {
bool Refuse(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// Only pointers of the form /objects/N(/children/N)* name an object.
bool IsObjectPointer(const std::string& p) {
    std::istringstream in(p);
    std::string part;
    std::vector<std::string> parts;
    while (std::getline(in, part, '/')) parts.push_back(part);
    if (parts.size() < 3 || !parts[0].empty() || parts[1] != "objects" || parts.size() % 2 == 0) return false;
    for (std::size_t i = 2; i < parts.size(); i += 2) {
        if (parts[i].empty() ||
            !std::all_of(parts[i].begin(), parts[i].end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        if (i + 1 < parts.size() && parts[i + 1] != "children") return false;
    }
    return true;
}
}  // namespace

bool LevelEditor::EditableObject(const std::string& pointer, std::string* why) const {
    if (!IsObjectPointer(pointer) || !m_doc.contains(EditorJson::json_pointer(pointer)))
        return Refuse(why, "no object at " + pointer);
    if (pointer.rfind(m_elements + "/", 0) == 0)
        return Refuse(why, pointer + " is an element: edit it on the timeline");
    return true;
}

bool LevelEditor::SetObjectValue(const std::string& pointer, const std::string& key, const EditorJson& value,
                                 std::string* why) {
    if (!EditableObject(pointer, why)) return false;
    bool fits = false;
    if (key == "name")
        fits = value.is_string();
    else if (key == "active")
        fits = value.is_boolean();
    else if (key == "position" || key == "rotation" || key == "scale")
        fits = value.is_array() && value.size() == 3 &&
               std::all_of(value.begin(), value.end(), [](const EditorJson& v) { return v.is_number(); });
    else
        return Refuse(why, "an object has no value \"" + key + "\" (name, active, position, rotation, scale)");
    if (!fits)
        return Refuse(why, "\"" + key + "\" takes " +
                               (key == "name"     ? "a text"
                                : key == "active" ? "true or false"
                                                  : "three numbers"));
    EditorJson tidy = value;
    TidyFloats(tidy);
    Run(std::make_unique<SetValueCommand>(pointer + "/" + key, tidy, "set " + key));
    return true;
}

bool LevelEditor::SetComponentField(const std::string& pointer, std::size_t component, const std::string& field,
                                    const EditorJson& value, std::string* why) {
    if (!EditableObject(pointer, why)) return false;
    const EditorJson& comps = m_doc[EditorJson::json_pointer(pointer)].value("components", EditorJson::array());
    if (component >= comps.size())
        return Refuse(why, pointer + " has " + std::to_string(comps.size()) + " components, no number " +
                               std::to_string(component));
    const std::string type = comps[component].value("type", "");
    const TypeDesc* t = ComponentRegistry::Find(type);
    if (!t || !t->create) return Refuse(why, "no component type \"" + type + "\"");
    if (field.empty() || field == "type") return Refuse(why, "no field \"" + field + "\" on " + type);
    std::unique_ptr<Component> scratch = t->create();
    void* owner = nullptr;
    const FieldDesc* f = t->FindField(field, t->fromComponent(scratch.get()), &owner);
    if (!f) return Refuse(why, "no field \"" + field + "\" on " + type);
    const std::string at = pointer + "/components/" + std::to_string(component) + "/" + field;
    // References are names ("#id" or a path) resolved when the scene loads.
    if (f->type->kind == Kind::ObjectRef || f->type->kind == Kind::ComponentRef) {
        if (!value.is_string() && !value.is_null()) return Refuse(why, field + " is a reference: a \"#id\" text");
    } else {
        try {
            SceneFile::ValueFromJson(*f->type, f->address(owner), nlohmann::json::parse(value.dump()), m_file, at);
        } catch (const std::exception& e) {
            return Refuse(why, e.what());
        }
    }
    EditorJson tidy = value;
    TidyFloats(tidy);
    Run(std::make_unique<SetValueCommand>(at, tidy, "set " + field));
    return true;
}

std::vector<std::string> LevelEditor::ReferenceTargets() const {
    std::vector<std::string> out;
    std::function<void(const EditorJson&)> walk = [&](const EditorJson& o) {
        if (!o.is_object()) return;
        if (o.contains("id") && o["id"].is_string()) out.push_back("#" + o["id"].get<std::string>());
        for (const auto& c : o.value("children", EditorJson::array())) walk(c);
    };
    for (const auto& o : m_doc.value("objects", EditorJson::array())) walk(o);
    return out;
}

EditorJson LevelEditor::FieldValue(std::size_t index, const std::string& field) const {
    auto e = Element(index);
    if (!e || e->elementType.empty()) return nullptr;
    const EditorJson& fields = m_doc[EditorJson::json_pointer(FieldsPointer(*e))];
    if (fields.is_object() && fields.contains(field)) return fields[field];
    if (e->templatePath.empty()) return nullptr;
    auto text = Resources::LoadText(e->templatePath, ".json");
    if (!text) return nullptr;
    try {
        EditorJson t = EditorJson::parse(*text);
        for (const auto& c : t["object"].value("components", EditorJson::array()))
            if (c.value("type", "") == e->elementType && c.contains(field)) return c[field];
    } catch (const std::exception&) {
    }
    return nullptr;
}

bool LevelEditor::Undo() { return m_stack.Undo(m_doc); }
bool LevelEditor::Redo() { return m_stack.Redo(m_doc); }

std::string LevelEditor::Text() const { return EditorPrettyJson(m_doc); }

bool LevelEditor::Save(std::string* why, const std::string& file) {
    std::string target = file.empty() ? m_file : file;
    // Never write a level the game would refuse.
    LevelMessages ms;
    if (!LevelScene::FromJson(Plain(m_doc), target, ms)) {
        if (why) *why = "not saved, the level does not load: " + (ms.empty() ? std::string("?") : ms[0].Format());
        return false;
    }
    if (auto err = AtomicFile::Write(target, Text())) {
        if (why) *why = target + ": not saved: " + *err;
        return false;
    }
    if (target == m_file) m_stack.MarkSaved();
    return true;
}

bool LevelEditor::Reload(std::string* why) { return Open(m_file, why); }

std::string LevelEditor::Execute(const std::string& line) {
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    auto bad = [&] { return "error: cannot read \"" + line + "\""; };
    auto done = [&](bool ok, const std::string& what) { return ok ? "ok " + what : "error: " + what + " refused"; };
    if (cmd == "place") {
        int kind = 0, id = 0;
        Vec3 p;
        if (!(in >> kind >> id >> p.x >> p.y >> p.z)) return bad();
        long i = Place(kind, id, p);
        return i < 0 ? "error: no brush " + std::to_string(kind) + "/" + std::to_string(id) + " to place"
                     : "ok placed " + std::to_string(i);
    }
    std::size_t i = 0;
    if (cmd == "move") {
        Vec3 p;
        if (!(in >> i >> p.x >> p.y >> p.z)) return bad();
        return done(Move(i, p), "move");
    }
    if (cmd == "rotate") {
        float deg = 0;
        if (!(in >> i >> deg)) return bad();
        return done(Rotate(i, deg), "rotate");
    }
    if (cmd == "duplicate") {
        double dz = 0;
        if (!(in >> i >> dz)) return bad();
        long n = Duplicate(i, dz);
        return n < 0 ? "error: duplicate refused" : "ok duplicated " + std::to_string(n);
    }
    if (cmd == "delete" || cmd == "shift") {
        double dz = 0;
        if (cmd == "shift" && !(in >> dz)) return bad();
        std::vector<std::size_t> list;
        while (in >> i) list.push_back(i);
        if (list.empty() || !in.eof()) return bad();
        if (cmd == "shift") return done(Shift(list, dz), "shift");
        return done(list.size() == 1 ? Delete(list[0]) : Delete(list), "delete");
    }
    if (cmd == "set") {
        std::string field, rest;
        if (!(in >> i >> field)) return bad();
        std::getline(in, rest);
        try {
            return done(SetField(i, field, EditorJson::parse(rest)), "set");
        } catch (const std::exception&) {
            return "error: the value of \"" + field + "\" is not JSON";
        }
    }
    if (cmd == "set-object" || cmd == "set-component") {
        std::string pointer, key, rest, why;
        std::size_t component = 0;
        if (!(in >> pointer)) return bad();
        if (cmd == "set-component" && !(in >> component)) return bad();
        if (!(in >> key)) return bad();
        std::getline(in, rest);
        EditorJson value;
        try {
            value = EditorJson::parse(rest);
        } catch (const std::exception&) {
            return "error: the value of \"" + key + "\" is not JSON";
        }
        bool ok = cmd == "set-object" ? SetObjectValue(pointer, key, value, &why)
                                      : SetComponentField(pointer, component, key, value, &why);
        return ok ? "ok set" : "error: " + why;
    }
    if (cmd == "undo") return done(Undo(), "undo");
    if (cmd == "redo") return done(Redo(), "redo");
    if (cmd == "save") {
        std::string file, why;
        in >> file;
        return Save(&why, file) ? "ok saved" : "error: " + why;
    }
    return "error: unknown command \"" + cmd + "\"";
}

bool LevelEditor::StartTestPlay(World& world, double z, std::string* why) const {
    try {
        SceneFile::BuildScene(world, Plain(m_doc), m_file, world.scenes().activeSceneHandle());
    } catch (const SceneFileError& e) {
        if (why) *why = e.what();
        return false;
    }
    world.Step(1.0 / 60.0);
    GameController* gc = GameController::Instance.Get();
    BaseRole* role = GameController::CurrentRole();
    if (!gc || !role || !gc->m_playerController) {
        if (why) *why = "the level has no controller with a player and a role";
        return false;
    }
    gc->StartRun();
    if (gc->m_state != GameController::State::Run) {
        if (why) *why = "the run does not start";
        return false;
    }
    double dz = z - m_startZ;
    if (dz > 0) {
        gc->m_playerController->transform().Translate({0, 0, static_cast<float>(dz)});
        // The camera runs along by itself: it starts as far on.
        if (gc->m_cameraController && gc->m_cameraController->m_camera)
            gc->m_cameraController->m_camera->transform().Translate({0, 0, static_cast<float>(dz)});
        // On the highest ground under the play head, if any; else it falls.
        const int ground = LayerNumber(LayerMaskUtil::Ground);
        std::optional<float> top;
        for (BoxCollider* c : world.FindObjectsOfType<BoxCollider>(false)) {
            if (c->gameObject().layer() != ground) continue;
            Box3 b = c->bounds();
            if (z >= b.center.z - b.extents.z && z <= b.center.z + b.extents.z)
                top = std::max(top.value_or(-1e30f), b.center.y + b.extents.y);
        }
        Vec3 p = role->transform().position();
        if (top) p.y = *top;
        role->transform().SetPosition({p.x, p.y, static_cast<float>(z)});
        CarryOntoPath(world, *role, z);
        if (gc->m_musicController)
            if (AudioSource* a = gc->m_musicController->m_background.Get()) a->SetTime(TimeOfZ(z));
    }
    return true;
}
