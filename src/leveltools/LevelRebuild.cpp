/*
 * Turns an exported level map table back into scene JSON. The table is decoded from JSON or BSON
 * and checked, then one Rebuilder walks its grids and their cells. Grids are written straight to
 * JSON, while each placed element is first made as a live object in a scratch World and given its
 * stored settings, so that only the fields that differ from its fresh state are written. The
 * resulting Map object becomes a scene of its own or takes the place of a base scene's grid group.
 * Lower steps report a failure by leaving a reason and returning empty, and RebuildLevel puts the
 * file name in front.
 */
#include "leveltools/LevelRebuild.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "leveldata/Bson.h"
#include "leveldata/TileMapScripTable.h"
#include "leveltools/LevelScene.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "platform/World.h"
#include "play/BaseElement.h"
#include "play/BrushsManager.h"
#include "play/LayerMaskUtil.h"
#include "play/TriggerBoxJump.h"
#include "play/triggers/TriggerBoxPathToMoveByRole.h"

using Json = nlohmann::ordered_json;

namespace {
// The shortest decimal that reads back as the same float.
double Short(float v) {
    // Nine significant digits are enough for any finite 32-bit float, so the loop finds a match:
    // 0.1f gives 0.1 at six digits instead of 0.10000000149011612. NaN equals nothing, itself
    // included, and leaves through the last return.
    for (int digits = 6; digits <= 9; ++digits) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        double d = std::strtod(buf, nullptr);
        if (static_cast<float>(d) == v) return d;
    }
    return v;
}

// Reads n floats in a row starting at v. Callers pass the address of a vector's or quaternion's x,
// so the members must lie in order without padding.
Json Floats(const float* v, int n) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back(Short(v[i]));
    return a;
}

// Moves v by whole representable floats, up for a positive count and down for a negative one; at
// most one of the loops runs.
float Nudge(float v, int ulps) {
    for (; ulps > 0; --ulps) v = std::nextafter(v, INFINITY);
    for (; ulps < 0; ++ulps) v = std::nextafter(v, -INFINITY);
    return v;
}

// A rotation the scene loader turns back into exactly these Euler angles:
// the angles themselves when they survive the trip through a quaternion,
// otherwise a quaternion a few units in the last place away that does.
Json ExactRotation(Vec3 e) {
    Quat q = Quat::Euler(e);
    if (q.EulerAngles() == e) return Floats(&e.x, 3);
    // Seven offsets for each of four components give 2401 trials. The first match in loop order is
    // taken, which need not be the nearest to q.
    for (int a = -3; a <= 3; ++a)
        for (int b = -3; b <= 3; ++b)
            for (int c = -3; c <= 3; ++c)
                for (int d = -3; d <= 3; ++d) {
                    Quat n{Nudge(q.x, a), Nudge(q.y, b), Nudge(q.z, c), Nudge(q.w, d)};
                    if (n.EulerAngles() == e) return Floats(&n.x, 4);
                }
    return Floats(&e.x, 3);
}

// Returns empty with a reason in why when the file cannot be read, does not decode, does not
// encode back to the same bytes, or holds no grid.
std::optional<TileMapScripTable> ReadTable(const std::string& file, std::string* why) {
    auto text = ReadTextFile(file, why);
    if (!text) return std::nullopt;
    TileMapScripTable table;
    try {
        // The first byte picks the format: a brace, space or newline means JSON, and everything
        // else, an empty file included, goes to the BSON reader.
        if (!text->empty() && ((*text)[0] == '{' || (*text)[0] == ' ' || (*text)[0] == '\n')) {
            SceneFile::ValueFromJson(TileMapScripTable::Reflect(), &table, nlohmann::json::parse(*text), file, "");
        } else {
            std::vector<std::uint8_t> bytes(text->begin(), text->end());
            table = Bson::ToObject<TileMapScripTable>(bytes);
            // The reader takes much for a record; a table reads back to its own bytes.
            auto again = Bson::ToBson(table, false);
            // Thrown so that it lands in the handler below and gets the same prefix as a decoder's
            // own fault.
            if (!again || *again != bytes) throw std::runtime_error("the bytes do not encode a table");
        }
    } catch (const std::exception& e) {
        if (why) *why = std::string("not a level map table: ") + e.what();
        return std::nullopt;
    }
    // JSON input skips the byte comparison above, so this is the check both formats share.
    if (table.m_gridDatas.empty()) {
        if (why) *why = "not a level map table: it holds no grid";
        return std::nullopt;
    }
    return table;
}

// Fields of a component that differ between two of its JSON forms.
Json Changed(const nlohmann::json& before, const nlohmann::json& after) {
    // Walks the keys of after, so a key found only in before is not reported. Values pass through
    // text because the inputs are plain json while the output type keeps insertion order.
    Json out = Json::object();
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()) || before[it.key()] != it.value())
            out[it.key()] = Json::parse(it.value().dump());
    return out;
}

// Builds the Map object for one table and counts grids and elements into the caller's result as it
// goes. A single scratch World serves all elements, and each is destroyed before the next is made.
class Rebuilder {
public:
    explicit Rebuilder(RebuildResult& r) : m_r(r) {}

    std::optional<Json> Map(const TileMapScripTable& table) {
        Json gridsJson = Json::array();
        for (std::size_t i = 0; i < table.m_gridDatas.size(); ++i) {
            const GridData& g = table.m_gridDatas[i];
            Json parents = Json::array();
            // Parents are named by the same id plus one that the grids get below, so the reference
            // resolves. The object's name counts table positions instead: the first grid with m_id
            // 4 becomes "Grid_1" with id "grid5".
            for (std::int32_t p : g.m_parentIds) parents.push_back("#grid" + std::to_string(p + 1));
            Json grid = {{"name", "Grid_" + std::to_string(i + 1)},
                         {"id", "grid" + std::to_string(g.m_id + 1)},
                         {"layer", LayerNumber(LayerMaskUtil::TileMapGrid)},
                         {"position", Floats(&g.m_position.x, 3)},
                         {"rotation", ExactRotation(g.m_rotation)}};
            Json comp = {{"type", "Grid"},
                         {"m_x", g.m_height},
                         {"m_y", g.m_width},
                         {"m_samplingInterval", Short(g.m_samplingInterval)}};
            if (!parents.empty()) comp["m_parentGrids"] = parents;
            grid["components"] = Json::array({comp});
            gridsJson.push_back(grid);
            ++m_r.grids;
        }
        // Elements keep the table's order by grid, cell and place within the cell. One that cannot
        // be rebuilt gives up the whole map, so a partial level is not returned.
        Json elements = Json::array();
        for (const GridData& g : table.m_gridDatas)
            for (const GridCellData& cell : g.m_gridCellDatas)
                for (const SubstanceData& s : cell.m_substanceDatas) {
                    auto e = Element(s, g, cell.m_point);
                    if (!e) return std::nullopt;
                    elements.push_back(*e);
                }
        // The elements sit beside the grids and not under them; each finds its grid through the
        // m_grid reference.
        gridsJson.push_back({{"name", "Elements"}, {"children", elements}});
        return Json{{"name", "Map"},
                    {"id", "map"},
                    {"components", Json::array({{{"type", "GridGroup"}}})},
                    {"children", gridsJson}};
    }

private:
    // Works in three stages: find the element's class, pass the stored settings through a live
    // object to learn which fields they change, then write the JSON entry. Returns empty with
    // m_r.error set when a stage fails.
    std::optional<Json> Element(const SubstanceData& s, const GridData& g, Point point) {
        auto kind = static_cast<TileObjectType>(s.m_type);
        const BrushData* brush = BrushsManager::GetBrushDataByTypeAddBrushID(kind, s.m_id);
        std::string where = "element of kind " + std::to_string(s.m_type) + ", brush " + std::to_string(s.m_id) +
                            " in cell " + point.ToString();
        const TypeDesc* cls = brush ? brush->m_typeClass : nullptr;
        BsonValue settings;
        if (!brush) {
            // The table keeps no class for brushless elements: the settings
            // record that reads back byte for byte names it.
            if (kind != TileObjectType::Trigger || !s.m_saveAttributesBytes) {
                m_r.error = where + ": no brush has that kind and id";
                return std::nullopt;
            }
            for (auto [c, rt] :
                 {std::pair{&TriggerBoxJump::Reflect(), &TriggerBoxJump::Data::Reflect()},
                  std::pair{&TriggerBoxPathToMoveByRole::Reflect(), &TriggerBoxPathToMoveByRole::Data::Reflect()}}) {
                try {
                    BsonValue v = Bson::ToObject(*rt, *s.m_saveAttributesBytes);
                    // Decoding without a fault does not prove the class. Only a record that
                    // encodes back to the stored bytes is accepted, and a candidate that throws
                    // simply passes the turn to the next.
                    auto again = v ? Bson::ToBson(*v.type, v.data.get(), false) : std::nullopt;
                    if (again && *again == *s.m_saveAttributesBytes) {
                        cls = c;
                        settings = v;
                        break;
                    }
                } catch (const std::exception&) {
                }
            }
            if (!cls) {
                m_r.error = where + ": no brush has that kind and id, and its settings fit no brushless trigger";
                return std::nullopt;
            }
            ++m_r.withoutBrush;
        }

        // Make the element the way the game would, and see what its settings change.
        GameObject* obj = nullptr;
        if (brush) {
            obj = SceneFile::InstantiateTemplate(m_world, brush->m_resourcesPath);
            if (!obj) {
                m_r.error = where + ": the template \"" + brush->m_resourcesPath + "\" does not load";
                return std::nullopt;
            }
        } else {
            obj = &m_world.CreateObject("GameObject");
            // There is no template to load, so a bare object gets just the component. The collider
            // appears only in the JSON written at the end.
            obj->Attach(cls->create());
        }
        BaseElement* element = obj->GetComponent<BaseElement>();
        if (!element) {
            m_r.error = where + ": the template has no element";
            return std::nullopt;
        }
        const TypeDesc& et = *element->Type();
        // The same rec is turned into JSON again after Read, so it has to refer to the live
        // component, and this first copy must be taken before Read changes it.
        void* rec = et.fromComponent(element);
        nlohmann::json before = SceneFile::ValueToJson(et, rec);
        if (s.m_saveAttributesBytes) {
            const TypeDesc* rt = element->GetReadType();
            if (!rt) {
                m_r.error = where + ": the table has settings but the element reads none";
                return std::nullopt;
            }
            try {
                // A brushless trigger was already decoded while its class was being found, and
                // that result is used again.
                if (!settings) settings = Bson::ToObject(*rt, *s.m_saveAttributesBytes);
            } catch (const std::exception& ex) {
                m_r.error = where + ": its settings do not decode: " + ex.what();
                return std::nullopt;
            }
            element->Read({settings.type, settings.data.get()});
        }
        // Set before the second JSON copy, so the id takes part in the comparison and is left out
        // where the template already has it.
        element->m_id = s.m_id;
        element->point = point;
        Json fields = Changed(before, SceneFile::ValueToJson(et, rec));
        // Grid and cell are written whatever the comparison found. The grid is a reference by id,
        // since the grid objects exist only in the JSON and not in this World.
        fields["m_grid"] = "#grid" + std::to_string(g.m_id + 1);
        fields["point"] = {{"m_x", point.m_x}, {"m_y", point.m_y}};
        // All that is needed is now in fields. From here on obj, element and rec must not be used.
        m_world.DestroyImmediate(obj);

        // Takes the last part of the template path: "Tiles/Box" at z 12.5 is named "Box z12.5". A
        // path without a slash is kept whole, because npos plus one wraps to 0.
        std::string base = brush ? brush->m_resourcesPath.substr(brush->m_resourcesPath.rfind('/') + 1) : cls->name;
        char z[32];
        std::snprintf(z, sizeof z, " z%g", Short(s.m_position.z));
        Json out = Json::object();
        if (brush) out["template"] = brush->m_resourcesPath;
        out["name"] = base + z;
        if (!brush) out["layer"] = LayerNumber(LayerMaskUtil::Trigger);
        out["position"] = Floats(&s.m_position.x, 3);
        if (!(s.m_rotation == Vec3{})) out["rotation"] = ExactRotation(s.m_rotation);
        if (!(s.m_scale == Vec3::One())) out["scale"] = Floats(&s.m_scale.x, 3);
        if (brush) {
            // A template instance states its changes under the class name, while a brushless
            // element has to list its components outright.
            out["overrides"] = {{cls->name, fields}};
        } else {
            Json comp = {{"type", cls->name}};
            for (auto it = fields.begin(); it != fields.end(); ++it) comp[it.key()] = it.value();
            out["components"] = Json::array({comp, {{"type", "BoxCollider"}}});
        }
        ++m_r.elements;
        return out;
    }

    RebuildResult& m_r;
    World m_world;
};
}  // namespace

// The table is read and rebuilt before the base scene is opened, so a bad table is reported ahead
// of a bad base file. The counts may already be above zero when an error is returned.
RebuildResult RebuildLevel(const std::string& mapFile, const std::optional<std::string>& baseScene) {
    RebuildResult r;
    std::string why;
    auto table = ReadTable(mapFile, &why);
    if (!table) {
        r.error = mapFile + ": " + why;
        return r;
    }
    CaptureLog quiet;  // template loads log nothing worth showing; faults come back as errors
    Rebuilder b(r);
    auto map = b.Map(*table);
    if (!map) {
        // The Rebuilder has written the bare reason into r.error through its reference.
        r.error = mapFile + ": " + r.error;
        return r;
    }
    Json scene;
    if (baseScene) {
        auto text = ReadTextFile(*baseScene, &why);
        if (!text) {
            r.error = *baseScene + ": " + why;
            return r;
        }
        try {
            scene = Json::parse(*text);
        } catch (const std::exception& e) {
            r.error = *baseScene + ": not valid JSON: " + e.what();
            return r;
        }
        bool replaced = false;
        // Only top-level objects are looked at, and the first with a GridGroup is replaced. If the
        // scene object has no "objects" key, a null one is created here, loops zero times and ends
        // in the error below.
        for (Json& o : scene["objects"]) {
            bool isGroup = false;
            if (o.contains("components"))
                for (const Json& c : o["components"])
                    if (c.value("type", "") == "GridGroup") isGroup = true;
            if (!isGroup) continue;
            // The old name and id stay so that references to the group by id still resolve.
            // Everything else in the old object, its children included, is dropped.
            Json m = *map;
            if (o.contains("name")) m["name"] = o["name"];
            if (o.contains("id")) m["id"] = o["id"];
            o = m;
            replaced = true;
            break;
        }
        if (!replaced) {
            r.error = *baseScene + ": no top-level object holds a GridGroup to replace";
            return r;
        }
    } else {
        scene = {{"objects", Json::array({*map})}};
    }
    // The ordered JSON type keeps the base scene's keys in the order they were read.
    r.sceneJson = scene.dump(1) + "\n";
    return r;
}
