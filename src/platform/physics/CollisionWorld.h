// Trigger overlaps between a few movers (the role's colliders) and every other
// box collider of a level. Once per physics step, after all boxes have been
// brought up to date, Step() tests each mover against the colliders where they
// are now and reports which overlaps began and which ended since the last step.
//
// Overlap is OrientedBox::Overlaps (mover's frame): touching is not overlap.
//
// Reports:
// - each (mover, collider) pair gets one Begin when its overlap starts and one
//   End when it stops; nothing while it lasts;
// - disabling or removing either side of an overlapping pair gives its End on
//   the next step; enabling one that overlaps gives a Begin. Only the state at
//   Step() counts: a disable undone before the step reports nothing;
// - order: every End, then every Begin; within each, by mover handle, then by
//   collider handle. The same calls in the same order give the same reports.
//
// Colliders are filed in cells along world z (2 units by default). Static ones
// sit in a packed grid that is rebuilt, in time linear in their number, on the
// first step after any static one was added, changed or removed: cheap at
// level load, costly each frame. Anything that moves during play should be
// added as Moving; its cells are updated as it goes.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/physics/BoxFrame.h"
#include "platform/physics/OrientedBox.h"
#include "platform/physics/PackedZGrid.h"
#include "platform/physics/ZGrid.h"

class CollisionWorld {
public:
    enum class Kind : std::uint8_t {
        Static,  // level geometry that stays put
        Moving,  // colliders that move during play
        Mover,   // tested against the two kinds above; never against another mover
    };

    // Names one proxy for its lifetime; a removed proxy's handle is never
    // valid again. Ordered by index, then generation.
    struct Handle {
        std::uint32_t index = 0;
        std::uint32_t generation = 0;  // 0: no proxy
        constexpr auto operator<=>(const Handle&) const = default;
        constexpr bool IsValid() const { return generation != 0; }
    };

    enum class Contact : std::uint8_t { Begin, End };

    struct Report {
        Contact contact;
        Handle mover, other;
        // The user data both had when added; still there for removed ones.
        std::uint64_t moverData, otherData;
    };

    // How Step() finds candidates. AllPairs tests every collider and exists to
    // check the grid against.
    enum class Search : std::uint8_t { ZGrid, AllPairs };

    explicit CollisionWorld(float cellSize = 2.0f);
    // Room for this many proxies in all, so a level load grows nothing.
    void Reserve(std::size_t proxies);

    // `layer` is 0..31 (anything else is refused: an error line and an invalid
    // handle). `userData` is returned in reports: an id or a pointer's bits.
    Handle Add(const OrientedBox& box, Kind kind, int layer, std::uint64_t userData, bool enabled = true);
    // These return false, doing nothing, for a handle that is not live.
    bool Update(Handle h, const OrientedBox& box);
    bool SetEnabled(Handle h, bool enabled);
    bool Remove(Handle h);
    // Which collider layers a mover sees (bit n: layer n). All by default.
    bool SetLayerMask(Handle mover, std::uint32_t mask);
    // Change in place, keeping the handle, so an overlap that goes on is not
    // reported as ended and begun. SetKind takes Static and Moving only (a
    // mover stays a mover); SetLayer refuses layers outside 0..31.
    bool SetKind(Handle h, Kind kind);
    bool SetLayer(Handle h, int layer);

    bool Contains(Handle h) const;
    std::size_t Count() const { return m_slots.size() - m_free.size(); }

    // The reports of this step, valid until the next call.
    const std::vector<Report>& Step(Search search = Search::ZGrid);

    // Heap bytes held, for sizing.
    std::size_t MemoryBytes() const;

private:
    // Broad-phase data, kept apart from the rest so the candidate scan stays
    // in few cache lines.
    struct Bounds {
        Vec3 lo, hi;             // world AABB, widened to cover rounding
        std::uint32_t layerBit;  // 0 unless an enabled, live Static/Moving proxy
    };
    struct Slot {
        std::uint64_t userData = 0;
        std::uint32_t generation = 0;
        std::uint8_t layer = 0;
        Kind kind = Kind::Static;
        bool enabled = false;
        bool live = false;
    };
    struct Found {
        Handle handle;
        std::uint64_t userData;
    };
    struct MoverState {
        MoverState(const BoxFrame& f, Handle h, std::uint64_t data) : frame(f), handle(h), userData(data) {}
        BoxFrame frame;  // of its box, made once per update rather than per step
        Handle handle;
        std::uint64_t userData;
        std::uint32_t mask = ~0u;
        bool removed = false;
        std::vector<Found> overlaps;  // sorted by handle
    };

    bool IsLive(Handle h) const;
    BoxFrame SetBox(std::uint32_t slot, const OrientedBox& box);
    void RefreshLayerBit(std::uint32_t slot);
    int CellOf(float z) const;
    MoverState* FindMover(Handle h);
    void RebuildStatic();
    void Query(const MoverState& mover, Search search, std::vector<Found>& found) const;

    float m_invCellSize;
    std::vector<Slot> m_slots;
    std::vector<Bounds> m_bounds;
    std::vector<OrientedBox> m_boxes;
    std::vector<std::uint32_t> m_free;
    std::vector<MoverState> m_movers;  // sorted by handle
    PackedZGrid m_static;
    bool m_staticDirty = false;
    ZGrid m_moving;

    std::vector<Found> m_found;
    std::vector<Report> m_reports, m_begins;
};
