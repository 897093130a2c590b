/*
 * Flattens a level into spans along z: ground, the gaps between, enemies, jump pads and stretches
 * where the player is carried. Measure first collects these from the grid group's elements, then
 * merges the ground pieces, and only then derives the gaps, because marking a gap as carried needs
 * the pads and rides complete. TapWindows works from the finished layout and gives the take-off
 * range of each jump the player must make.
 */
#include "leveltools/LevelLayout.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "leveltools/LevelScene.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"
#include "play/BaseEnemy.h"
#include "play/BaseTile.h"
#include "play/GameController.h"
#include "play/GridGroup.h"
#include "play/InputController.h"
#include "play/LayerMaskUtil.h"
#include "play/MapController.h"
#include "play/PlayerController.h"
#include "play/TriggerBoxJump.h"
#include "play/triggers/TriggerBoxMove.h"
#include "play/triggers/TriggerBoxPathToMoveByRole.h"
#include "play/triggers/TriggerBoxPaw.h"
#include "play/triggers/TriggerBoxRotation.h"

namespace {
// Slack for edges that should meet, so rounding in collider bounds opens no false gap.
constexpr double kTouch = 1e-3;

std::string Z(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Tests the object itself as well as its ancestors, so a tile that is moved directly counts too.
bool Under(const GameObject* g, const std::set<const GameObject*>& roots) {
    for (; g; g = g->parent())
        if (roots.count(g)) return true;
    return false;
}
}  // namespace

LevelLayout LevelLayout::Measure(const LevelScene& scene) {
    LevelLayout L;
    World& w = scene.world();
    auto controllers = w.FindObjectsOfType<GameController>(true);
    // With no controller or several, none is picked and the layout keeps its defaults.
    GameController* gc = controllers.size() == 1 ? controllers[0] : nullptr;
    MapController* map = gc ? gc->m_mapController.Get() : nullptr;
    if (gc && gc->m_playerController) L.speed = gc->m_playerController->m_speed;
    if (gc && gc->m_inputController) {
        L.jumpDistance = gc->m_inputController->m_jumpDistance;
        L.jumpHeight = gc->m_inputController->m_jumpHeight;
        L.jumpMaxCount = static_cast<int>(gc->m_inputController->m_jumpMaxCount);
    }
    if (map && map->m_start) L.startZ = map->m_start->position().z;
    if (map && map->m_end) L.endZ = map->m_end->position().z;
    if (!map || !map->m_gridGroup) return L;

    // Scenery that triggers move or turn: ground on it is not where the layout says.
    std::set<const GameObject*> moved;
    for (auto* t : w.FindObjectsOfType<TriggerBoxMove>(false))
        if (t->m_moveObj) moved.insert(t->m_moveObj.Get());
    for (auto* t : w.FindObjectsOfType<TriggerBoxRotation>(false))
        if (t->m_rotateTarget) moved.insert(t->m_rotateTarget.Get());

    // The pointer names the element at the piece's far edge, which is where a following gap is
    // reported.
    struct Piece {
        double from, to;
        bool moving;
        std::string pointer;
    };
    std::vector<Piece> pieces;
    const int ground = LayerNumber(LayerMaskUtil::Ground);
    for (BaseElement* e : map->m_gridGroup->GetAllBaseElements()) {
        if (auto* enemy = dynamic_cast<BaseEnemy*>(e)) {
            // Each box becomes its own obstacle, so an enemy with two boxes can ask for two taps.
            for (BoxCollider* c : enemy->gameObject().GetComponentsInChildren<BoxCollider>(false)) {
                Box3 b = c->bounds();
                L.enemies.push_back(
                    {b.center.z - b.extents.z, b.center.z + b.extents.z, scene.PointerOf(e->gameObject())});
            }
            continue;
        }
        if (auto* pad = dynamic_cast<TriggerBoxJump*>(e)) {
            if (pad->m_data.jumpData) {
                double z = pad->gameObject().position().z;
                L.pads.push_back({z, z + pad->m_data.jumpData->distance, scene.PointerOf(e->gameObject())});
            }
            continue;
        }
        if (auto* path = dynamic_cast<TriggerBoxPathToMoveByRole*>(e)) {
            // The ride runs from the trigger to the furthest path point, each turned from local to
            // world space. Without a path it is an empty span at the trigger.
            double z0 = path->gameObject().position().z, z1 = z0;
            if (path->m_data.pathToMove && path->m_data.pathToMove->positions)
                for (Vec3 p : *path->m_data.pathToMove->positions)
                    z1 = std::max<double>(z1, path->gameObject().TransformPoint(p).z);
            L.carried.push_back({z0, z1});
            continue;
        }
        if (auto* paw = dynamic_cast<TriggerBoxPaw*>(e)) {
            double z0 = paw->gameObject().TransformPoint(paw->m_data.startPos).z;
            double z1 = paw->gameObject().TransformPoint(paw->m_data.endPos).z;
            if (paw->m_data.pathToMove && paw->m_data.pathToMove->positions)
                for (Vec3 p : *paw->m_data.pathToMove->positions)
                    z1 = std::max<double>(z1, paw->gameObject().TransformPoint(p).z);
            // The start may lie beyond the end, so the two are put in order; later code relies on
            // from <= to.
            L.carried.push_back({std::min(z0, z1), std::max(z0, z1)});
            continue;
        }
        if (!dynamic_cast<BaseTile*>(e)) continue;
        bool moving = Under(&e->gameObject(), moved);
        for (BoxCollider* c : e->gameObject().GetComponentsInChildren<BoxCollider>(false)) {
            if (c->gameObject().layer() != ground) continue;
            Box3 b = c->bounds();
            pieces.push_back(
                {b.center.z - b.extents.z, b.center.z + b.extents.z, moving, scene.PointerOf(e->gameObject())});
        }
    }
    // The merge compares each piece only with the last merged one, which works only in order of
    // near edge.
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.from < b.from; });

    // Pieces 0–4, 4.0005–9 and 12–15 become 0–9 and 12–15, leaving one gap, 9–12.
    std::vector<Piece> merged;
    for (const Piece& p : pieces) {
        if (!merged.empty() && p.from <= merged.back().to + kTouch) {
            // A piece lying inside an earlier one must not pull the far edge back.
            if (p.to > merged.back().to) {
                merged.back().to = p.to;
                merged.back().pointer = p.pointer;
            }
            merged.back().moving = merged.back().moving || p.moving;
        } else {
            merged.push_back(p);
        }
    }
    for (std::size_t i = 0; i < merged.size(); ++i) {
        L.ground.push_back({merged[i].from, merged[i].to});
        if (i + 1 == merged.size()) break;
        Gap g{merged[i].to, merged[i + 1].from, merged[i].pointer, false, merged[i].moving || merged[i + 1].moving};
        // Drops gaps wholly before the start or past the end; one that straddles either stays.
        if (g.to <= L.startZ || g.from >= L.endZ) continue;
        // A pad must stand before the gap and land past it, whereas a ride may also begin within
        // the gap.
        for (const Pad& pad : L.pads)
            if (pad.z <= g.from + kTouch && pad.landing >= g.to - kTouch) g.carried = true;
        for (const Span& s : L.carried)
            if (s.from <= g.to && s.to >= g.to - kTouch) g.carried = true;
        L.gaps.push_back(std::move(g));
    }
    return L;
}

const LevelLayout::Gap* LevelLayout::GapAt(double z) const {
    // Strictly inside, so a landing on either edge counts as ground. Carried gaps are found as
    // well.
    for (const Gap& g : gaps)
        if (z > g.from + kTouch && z < g.to - kTouch) return &g;
    return nullptr;
}

std::vector<LevelLayout::TapWindow> LevelLayout::TapWindows() const {
    std::vector<TapWindow> out;
    for (const Gap& g : gaps) {
        if (g.carried || g.moving) continue;
        // One jump: leave before the edge, land past the far side.
        double from = g.to - jumpDistance, to = g.from;
        // With jump distance 3, a gap 10–12 gives a take-off of 9 to 10. For 10–14 one jump would
        // need 11, past the edge, so two jumps in a row give 8 to 10.
        if (from > to) from = g.to - jumpMaxCount * jumpDistance;
        if (from > to) continue;  // not clearable: the gap lint says so
        out.push_back({from, to, "the gap z " + Z(g.from) + "–" + Z(g.to), g.pointer});
    }
    for (const Obstacle& e : enemies) {
        // Bail out of enemies the role is carried past.
        bool carriedPast = false;
        for (const Span& s : carried)
            if (s.from <= e.from && s.to >= e.to) carriedPast = true;
        for (const Pad& p : pads)
            if (p.z <= e.from && p.landing >= e.to) carriedPast = true;
        if (carriedPast) continue;
        // Only a single jump is tried here: an enemy at 20–21 with distance 3 gives 18 to 20, and
        // one longer than a jump gives no window.
        double from = e.to - jumpDistance, to = e.from;
        if (from > to) continue;
        out.push_back({from, to, "the enemy at z " + Z(e.from) + "–" + Z(e.to), e.pointer});
    }
    // Gap and enemy windows were added in two runs; sorting puts them in the order the player
    // meets them.
    std::sort(out.begin(), out.end(), [](const TapWindow& a, const TapWindow& b) { return a.from < b.from; });
    return out;
}
