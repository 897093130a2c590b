/*
 * Loads a level scene and collects messages about it: errors where references, grids, elements or
 * settings records disagree, warnings where the run itself looks unplayable or off the beat.
 * CheckLevel first looks at the controllers, because the grid and element checks walk the
 * GridGroup found through them, and stops if there is none. It then measures the scene into a
 * LevelLayout and lints that against the beat grid. All checks append to one message list and
 * carry on after an error where they can, so one run shows as much as possible. DescribeLayout
 * prints the same measured layout as text.
 */
#include "leveltools/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <typeinfo>

#include "leveldata/Bson.h"
#include "leveldata/Grid.h"
#include "leveltools/LevelLayout.h"
#include "leveltools/LevelScene.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"
#include "play/BaseElement.h"
#include "play/BrushsManager.h"
#include "play/GameController.h"
#include "play/GridGroup.h"
#include "play/MapController.h"
#include "play/TriggerBoxJump.h"
#include "play/triggers/TriggerBoxPathToMoveByRole.h"

namespace {
// Three significant digits, for widths, speeds and times: 0.12345 gives "0.123", but 1234.5 gives
// "1.23e+03". Positions along a long level therefore go through Z instead.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return buf;
}
// Two fixed decimals, so a position far down the level keeps its digits: 1234.567 gives "1234.57".
std::string Z(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Holds the scene and the message list by reference, so both must outlive it. The element and grid
// checks expect a GridGroup that CheckControllers has already found.
class Checker {
public:
    Checker(const LevelScene& scene, LevelMessages& out) : m_scene(scene), m_out(out) {}

    void Error(const std::string& ptr, const std::string& text) {
        m_out.push_back({LevelMessage::Severity::Error, m_scene.file(), ptr, text});
    }
    void Warn(const std::string& ptr, const std::string& text) {
        m_out.push_back({LevelMessage::Severity::Warning, m_scene.file(), ptr, text});
    }

    // The controller and the references every level needs; null when the
    // level cannot be checked further.
    MapController* CheckControllers() {
        World& w = m_scene.world();
        auto controllers = w.FindObjectsOfType<GameController>(true);
        if (controllers.size() != 1) {
            Error("", "a level has one GameController, this scene has " + std::to_string(controllers.size()));
            return nullptr;
        }
        GameController& gc = *controllers[0];
        auto G = [&](const char* field) { return m_scene.PointerOf(static_cast<const Component&>(gc), field); };
        // Each missing reference is reported on its own without returning, so a level lacking
        // several shows them together. Only the map is needed to go on.
        if (!gc.m_mapController) Error(G("m_mapController"), "the level controller names no MapController");
        if (!gc.m_cameraController) Error(G("m_cameraController"), "the level controller names no CameraController");
        if (!gc.m_playerController) Error(G("m_playerController"), "the level controller names no PlayerController");
        if (!gc.m_inputController) Error(G("m_inputController"), "the level controller names no InputController");
        if (!gc.m_musicController) Error(G("m_musicController"), "the level controller names no MusicController");
        MapController* map = gc.m_mapController.Get();
        if (!map) return nullptr;
        auto M = [&](const char* field) { return m_scene.PointerOf(static_cast<const Component&>(*map), field); };
        if (!map->m_start) Error(M("m_start"), "the map names no start point");
        if (!map->m_end) Error(M("m_end"), "the map names no end point");
        if (!map->m_gridGroup) Error(M("m_gridGroup"), "the map names no GridGroup");
        // Written as a negated "greater than" so that an end level with the start, or a NaN
        // position, is an error too.
        if (map->m_start && map->m_end && !(map->m_end->position().z > map->m_start->position().z))
            Error(m_scene.PointerOf(*map->m_end, "position"), "the end point (z " + Z(map->m_end->position().z) +
                                                                  ") must lie beyond the start (z " +
                                                                  Z(map->m_start->position().z) + ")");
        // A missing start or end has been reported but does not stop the checks; a missing
        // GridGroup does, since the grids and elements are reached through it.
        return map->m_gridGroup ? map : nullptr;
    }

    void CheckGrids(const GridGroup& group) {
        for (Grid* g : group.GetAllGrid()) {
            const Component& gcmp = *g;
            auto F = [&](const char* field) { return m_scene.PointerOf(gcmp, field); };
            // The grid's names run crosswise to the world axes: m_x counts cells along z and m_y
            // cells along x. The cell range check in CheckElements swaps them for the same reason.
            if (g->m_x <= 0)
                Error(F("m_x"), "a grid needs at least one cell along z, m_x is " + std::to_string(g->m_x));
            if (g->m_y <= 0)
                Error(F("m_y"), "a grid needs at least one cell along x, m_y is " + std::to_string(g->m_y));
            // The negated comparison also catches NaN, which "<= 0" would let through.
            if (!(g->m_samplingInterval > 0)) Error(F("m_samplingInterval"), "the sampling interval must be above 0");
            // The index is appended to the field's pointer, so the third entry is named as
            // ".../2".
            for (std::size_t i = 0; i < g->m_parentGrids.size(); ++i)
                if (!g->m_parentGrids[i])
                    Error(F("m_parentGrids") + "/" + std::to_string(i),
                          "an empty parent grid entry fails the map export");
        }
    }

    void CheckElements(const GridGroup& group) {
        std::vector<Grid*> grids = group.GetAllGrid();
        // Maps each collider to the first element that reached it. It lives across the whole loop,
        // because a clash shows only when a later element reaches the same collider.
        std::map<const BoxCollider*, BaseElement*> owners;
        for (BaseElement* e : group.GetAllBaseElements()) {
            const Component& ec = *e;
            auto F = [&](const char* field) { return m_scene.PointerOf(ec, field); };
            std::string p = m_scene.PointerOf(e->gameObject());
            std::string name = "\"" + e->gameObject().name() + "\"";
            TileObjectType kind = e->GetTileObjectType();
            // Jump pads and role paths may have an id that names no brush. If one is found for
            // them all the same, the template comparison below still applies.
            bool brushless = dynamic_cast<TriggerBoxJump*>(e) || dynamic_cast<TriggerBoxPathToMoveByRole*>(e);
            const BrushData* brush = BrushsManager::GetBrushDataByTypeAddBrushID(kind, e->m_id);
            if (!brushless && !brush)
                Error(F("m_id"), name + ": brush id " + std::to_string(e->m_id) + " names no brush of kind " +
                                     std::to_string(static_cast<int>(kind)));
            // The map table keeps the brush, not the template: they must agree.
            const nlohmann::json* entry = m_scene.EntryOf(e->gameObject());
            // Compared only when the scene entry has a template given as a string; an element
            // without one passes here.
            if (brush && entry && entry->contains("template") && (*entry)["template"].is_string() &&
                (*entry)["template"].get<std::string>() != brush->m_resourcesPath)
                Error(F("m_id"), name + ": brush id " + std::to_string(e->m_id) + " is \"" + brush->m_resourcesPath +
                                     "\", but the element is made from \"" + (*entry)["template"].get<std::string>() +
                                     "\"");

            Vec3 pos = e->gameObject().position();
            // The grid found from the position alone. It is compared with what the element stores,
            // its m_grid and its point, since the two can drift apart when an element is moved by
            // hand.
            Grid* on = group.IsOnGrid(pos);
            if (!e->m_grid) {
                Error(F("m_grid"), name + ": the element names no grid");
            } else if (std::find(grids.begin(), grids.end(), e->m_grid.Get()) == grids.end()) {
                Error(F("m_grid"), name + ": m_grid names a grid outside the level's GridGroup");
            }
            if (!on) {
                Error(m_scene.PointerOf(e->gameObject(), "position"),
                      name + ": the position (" + Z(pos.x) + ", " + Z(pos.y) + ", " + Z(pos.z) +
                          ") lies on no grid (outside its cells or its sampling slab); the map "
                          "export leaves the element out");
            } else {
                // A null m_grid was reported above, so it is not reported a second time as a
                // mismatch.
                if (e->m_grid && on != e->m_grid.Get())
                    Error(F("m_grid"), name + ": the element lies on grid \"" + on->gameObject().name() +
                                           "\" but m_grid names \"" + e->m_grid->gameObject().name() + "\"");
                // The stored point must equal the cell worked out from the position on the grid
                // actually found, even when m_grid names another one.
                Point cell = on->GetPointByPosition(pos);
                if (!(cell == e->point))
                    Error(F("point"), name + ": point is " + e->point.ToString() + " but the position lies in cell " +
                                          cell.ToString());
            }
            // Uses the grid the element names, not the one it lies on, so the range is checked
            // even for an element off every grid. With m_x 10 and m_y 5, point.m_x may be 0 to 4
            // and point.m_y 0 to 9.
            if (Grid* g = e->m_grid.Get()) {
                if (e->point.m_x < 0 || e->point.m_x >= g->m_y || e->point.m_y < 0 || e->point.m_y >= g->m_x)
                    Error(F("point"), name + ": cell " + e->point.ToString() + " is outside its grid (0.." +
                                          std::to_string(g->m_y - 1) + ", 0.." + std::to_string(g->m_x - 1) + ")");
            }
            CheckSettings(*e, p, name);
            // The search covers children, so an element nested in another has its colliders
            // reached from both. The second emplace then fails and hands back the first owner for
            // the message.
            for (BoxCollider* c : e->gameObject().GetComponentsInChildren<BoxCollider>(true)) {
                auto [it, added] = owners.emplace(c, e);
                if (!added)
                    Error(m_scene.PointerOf(*c), "the collider on \"" + c->gameObject().name() +
                                                     "\" belongs to element \"" + it->second->gameObject().name() +
                                                     "\" (" + m_scene.PointerOf(*it->second) + ") and to " + name +
                                                     "; elements must not share colliders or be nested");
            }
        }
    }

    // The record must be of the element's read type and come back whole from
    // the map table's encoding.
    void CheckSettings(BaseElement& e, const std::string& p, const std::string& name) {
        // Encodes the record, decodes it as the read type, and encodes the result again. Comparing
        // the two byte strings finds a value lost or altered on the way without knowing the fields
        // of any record type. An element that writes no record has nothing to check.
        ReadOrWrite::Record rec = e.Write();
        const TypeDesc* readType = e.GetReadType();
        if (!rec) return;
        std::string rp = m_scene.PointerOf(static_cast<const Component&>(e));
        // Past this test both types are the same, so the decoding below can rely on readType.
        if (rec.type != readType) {
            Error(rp, name + ": the settings record is a " + rec.type->name + " but the element reads " +
                          (readType ? readType->name : std::string("none")));
            return;
        }
        try {
            auto bytes = Bson::ToBson(*rec.type, rec.record, false);
            if (!bytes) {
                Error(rp, name + ": the settings record cannot be encoded");
                return;
            }
            BsonValue back = Bson::ToObject(*readType, *bytes);
            if (!back || back.type != readType) {
                Error(rp, name + ": the encoded settings record does not decode as " + readType->name);
                return;
            }
            auto again = Bson::ToBson(*back.type, back.data.get(), false);
            if (!again || *again != *bytes) Error(rp, name + ": the settings record changes when encoded and decoded");
        } catch (const std::exception& ex) {
            // An exception from the encoder or decoder becomes an error on this element, so the
            // remaining elements are still checked.
            Error(rp, name + ": the settings record does not survive the map table: " + ex.what());
        }
        (void)p;
    }

    // Warns about gaps too wide to jump, pads that land in a gap, and required taps away from the
    // beat. The first two need no beat grid, so they run before the early return.
    void Lint(const LevelLayout& layout, const std::optional<BeatGrid>& beats, const CheckOptions& o) {
        // The furthest a full chain of jumps carries: a jump distance of 3 with 2 jumps in a row
        // gives 6, so a gap 6.5 wide is reported unless something carries the player over it.
        double d = layout.jumpDistance, reach = layout.jumpMaxCount * d;
        for (const LevelLayout::Gap& gap : layout.gaps) {
            std::string where = "gap z " + Z(gap.from) + "–" + Z(gap.to) + " (" + Num(gap.to - gap.from) + " wide)";
            if (gap.carried) continue;
            if (gap.to - gap.from > reach + 1e-3)
                Warn(gap.pointer, where + " is wider than a double jump clears (" + Num(reach) + " at the run speed " +
                                      Num(layout.speed) + ") and no jump pad or path crosses it");
        }
        for (const LevelLayout::Pad& pad : layout.pads)
            if (const LevelLayout::Gap* g = layout.GapAt(pad.landing))
                Warn(pad.pointer, "the jump pad at z " + Z(pad.z) + " lands at z " + Z(pad.landing) +
                                      ", inside the gap z " + Z(g->from) + "–" + Z(g->to));
        // Without a speed above 0 a position cannot be turned into a music time, and the division
        // below would fail.
        if (!beats || !(layout.speed > 0)) return;
        double tol = o.beatToleranceMs / 1000.0;
        for (const LevelLayout::TapWindow& w : layout.TapWindows()) {
            // Take-off z → music time; the run starts with the music at the start point.
            double t0 = (w.from - layout.startZ) / layout.speed, t1 = (w.to - layout.startZ) / layout.speed;
            double step = beats->BeatLength();
            // Finds the first beat not earlier than the window's start less the tolerance; the tap
            // is fine if that beat comes by the window's end plus the tolerance. With beats every
            // 0.5 s from 0.1 s, tolerance 0.05 and a window of 1.2 to 1.4 s, n is ceil(2.1) = 3
            // and the beat 1.6 s, past 1.45, so it is reported.
            double n = std::ceil((t0 - tol - beats->offset) / step);
            double beat = beats->offset + n * step;
            if (beat <= t1 + tol) continue;
            // No beat lies inside the window here, so the closest one is found from one of its two
            // ends.
            double nearest = std::min(std::abs(beats->OffsetFromBeat(t0)), std::abs(beats->OffsetFromBeat(t1)));
            Warn(w.pointer, "the tap for " + w.what + " must come between " + Num(t0) + " s and " + Num(t1) +
                                " s of music (take-off z " + Z(w.from) + "–" + Z(w.to) + "), " +
                                std::to_string(static_cast<int>(std::lround(nearest * 1000))) +
                                " ms from the nearest beat at " + Num(beats->tempo) + " bpm");
        }
    }

private:
    const LevelScene& m_scene;
    LevelMessages& m_out;
};
}  // namespace

// When the scene does not load, or has no usable map, the messages gathered so far are the whole
// answer.
LevelMessages CheckLevel(const std::string& sceneFile, const CheckOptions& options) {
    LevelMessages out;
    std::unique_ptr<LevelScene> scene = LevelScene::Load(sceneFile, out);
    if (!scene) return out;
    Checker c(*scene, out);
    MapController* map = c.CheckControllers();
    if (!map) return out;
    c.CheckGrids(*map->m_gridGroup);
    c.CheckElements(*map->m_gridGroup);

    std::string why;
    std::optional<BeatGrid> beats = scene->ReadBeatGrid(&why);
    // Either override is enough to run the beat lint: a scene without a grid of its own starts
    // from a default BeatGrid, and a value not overridden keeps what the grid held. The
    // missing-grid warning is then left out.
    if (options.tempo || options.offset) {
        if (!beats) beats = BeatGrid{};
        if (options.tempo) beats->tempo = *options.tempo;
        if (options.offset) beats->offset = *options.offset;
    } else if (!beats) {
        c.Warn("", "no beat grid (" + why + "); the taps are not checked against the beat");
    }
    c.Lint(LevelLayout::Measure(*scene), beats, options);
    return out;
}

// Load messages are dropped, and a scene that does not load gives an empty string. A scene without
// a GridGroup still gives its first line, as Measure fills what it can.
std::string DescribeLayout(const std::string& sceneFile) {
    LevelMessages ignored;
    std::unique_ptr<LevelScene> scene = LevelScene::Load(sceneFile, ignored);
    if (!scene) return "";
    LevelLayout L = LevelLayout::Measure(*scene);
    std::string s = "run z " + Z(L.startZ) + "–" + Z(L.endZ) + " at " + Num(L.speed) + "/s, jumps " +
                    Num(L.jumpDistance) + " long, " + std::to_string(L.jumpMaxCount) + " in a row\n";
    for (const auto& g : L.ground) s += "ground z " + Z(g.from) + "–" + Z(g.to) + "\n";
    for (const auto& g : L.gaps)
        s += "gap z " + Z(g.from) + "–" + Z(g.to) + (g.carried ? " (carried)" : "") + (g.moving ? " (moving)" : "") +
             "\n";
    for (const auto& p : L.pads) s += "pad z " + Z(p.z) + " lands z " + Z(p.landing) + "\n";
    for (const auto& c : L.carried) s += "carried z " + Z(c.from) + "–" + Z(c.to) + "\n";
    for (const auto& w : L.TapWindows()) s += "tap z " + Z(w.from) + "–" + Z(w.to) + " for " + w.what + "\n";
    return s;
}
