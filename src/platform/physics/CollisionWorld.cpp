/*
 * Keeps box proxies in slots and reports, step by step, which mover overlaps began and ended. Slot
 * data, bounds and boxes are parallel arrays with one index; a handle adds a generation, so a
 * reused slot is not taken for its former owner. Changes between steps only update a proxy's slot
 * and its filing: Moving ones in their grid at once, Static ones by a dirty flag, movers in a
 * sorted list. Step then rebuilds the static grid if needed, queries the grids for each mover and
 * merges the result with that mover's previous overlaps.
 */
#include "platform/physics/CollisionWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Log.h"
#include "platform/physics/BoxFrame.h"

namespace {
// Far-out (or non-finite) boxes share the end cells rather than growing the
// grid without bound; they are still tested exactly.
constexpr int kMaxCell = 1 << 18;
// Bounds are widened by this much of the box's size and distance from the
// origin, so that float rounding of the bounds never hides an overlap the
// exact test would find.
constexpr double kBoundsPad = 1e-5;

// Inclusive, unlike the exact test: this may let a pair through that only touches, but must not
// drop one that overlaps.
bool BoundsTouch(const Vec3& alo, const Vec3& ahi, const Vec3& blo, const Vec3& bhi) {
    // One branch for all six: which comparison fails is unpredictable.
    return (alo.z <= bhi.z) & (blo.z <= ahi.z) & (alo.x <= bhi.x) & (blo.x <= ahi.x) & (alo.y <= bhi.y) &
           (blo.y <= ahi.y);
}
}  // namespace

// The cell size must be positive. Its reciprocal is kept so that CellOf multiplies instead of
// dividing.
CollisionWorld::CollisionWorld(float cellSize) : m_invCellSize(1.0f / cellSize) {}

void CollisionWorld::Reserve(std::size_t proxies) {
    m_slots.reserve(proxies);
    m_bounds.reserve(proxies);
    m_boxes.reserve(proxies);
}

// Rounds down, not toward zero, so the cells on both sides of 0 are equally wide: with 2-unit
// cells, z = -3 gives floor(-1.5) = -2. The clamps come before the cast because converting a float
// outside int's range is undefined.
int CollisionWorld::CellOf(float z) const {
    float c = std::floor(z * m_invCellSize);
    if (!(c > -kMaxCell)) return -kMaxCell;  // also NaN
    if (!(c < kMaxCell)) return kMaxCell;
    return static_cast<int>(c);
}

bool CollisionWorld::IsLive(Handle h) const {
    return h.index < m_slots.size() && m_slots[h.index].live && m_slots[h.index].generation == h.generation &&
           h.generation != 0;
}

bool CollisionWorld::Contains(Handle h) const { return IsLive(h); }

// Stores the box and its bounds but leaves the grids alone. The caller must refile the slot, and
// needs the old bounds to find the cells it was in. The frame is returned so that a mover can keep
// it.
BoxFrame CollisionWorld::SetBox(std::uint32_t slot, const OrientedBox& box) {
    BoxFrame f(box);
    // Kept in the frame's own form: the same box to the test, and boxes
    // turned by right angles then skip the quaternion on every query.
    const bool turned = !BoxFrame::IsUnturned(box.Rotation());
    // For example, half-extents (1, 2, 3) turned 90 degrees about y are stored as (3, 2, 1) with
    // no rotation.
    m_boxes[slot] = f.aligned && turned ? OrientedBox(box.Center(), Quat::Identity(),
                                                      {float(f.half[0]), float(f.half[1]), float(f.half[2])})
                                        : box;
    const BoxFrame::D3 e = f.aligned ? f.half : f.WorldExtents();
    // Half-extents of 1 at (100, 0, 0) give a pad of 1e-5 * (3 + 100), about 0.001.
    const double pad =
        kBoundsPad *
        (e[0] + e[1] + e[2] + std::max({std::fabs(f.center[0]), std::fabs(f.center[1]), std::fabs(f.center[2])}));
    Bounds& b = m_bounds[slot];
    b.lo = {float(f.center[0] - e[0] - pad), float(f.center[1] - e[1] - pad), float(f.center[2] - e[2] - pad)};
    b.hi = {float(f.center[0] + e[0] + pad), float(f.center[1] + e[1] + pad), float(f.center[2] + e[2] + pad)};
    return f;
}

// Folds live, enabled, kind and layer into one word, so Query rejects a slot with a single AND.
// Call it after changing any of them. SetKind need not, since Static and Moving give the same bit.
void CollisionWorld::RefreshLayerBit(std::uint32_t slot) {
    const Slot& s = m_slots[slot];
    bool candidate = s.live && s.enabled && s.kind != Kind::Mover;
    m_bounds[slot].layerBit = candidate ? (1u << s.layer) : 0u;
}

// Null if no mover has this handle. The pointer lasts only until m_movers next gains or loses an
// entry.
CollisionWorld::MoverState* CollisionWorld::FindMover(Handle h) {
    auto it = std::lower_bound(m_movers.begin(), m_movers.end(), h,
                               [](const MoverState& m, Handle k) { return m.handle < k; });
    return it != m_movers.end() && it->handle == h ? &*it : nullptr;
}

CollisionWorld::Handle CollisionWorld::Add(const OrientedBox& box, Kind kind, int layer, std::uint64_t userData,
                                           bool enabled) {
    if (layer < 0 || layer > 31) {
        Log::Error("CollisionWorld: layer " + std::to_string(layer) + " is not in 0..31");
        return {};
    }
    std::uint32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(m_slots.size());
        m_slots.push_back({});
        m_bounds.push_back({});
        m_boxes.push_back({});
    }
    // Taken only after the push_back above, which may move the slots.
    Slot& s = m_slots[slot];
    s.userData = userData;
    // Skips 0 on wrap-around, as 0 marks an invalid handle. A new slot starts at 1.
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    s.layer = static_cast<std::uint8_t>(layer);
    s.kind = kind;
    s.enabled = enabled;
    s.live = true;
    BoxFrame frame = SetBox(slot, box);
    RefreshLayerBit(slot);
    Handle h{slot, s.generation};

    switch (kind) {
        case Kind::Static:
            m_staticDirty = true;
            break;
        case Kind::Moving:
            m_moving.Insert(slot, CellOf(m_bounds[slot].lo.z), CellOf(m_bounds[slot].hi.z));
            break;
        case Kind::Mover: {
            MoverState m(frame, h, userData);
            // A reused slot can give a handle lower than those already listed, so appending would
            // break the order that FindMover and the reports rely on.
            auto at = std::upper_bound(m_movers.begin(), m_movers.end(), h,
                                       [](Handle k, const MoverState& e) { return k < e.handle; });
            m_movers.insert(at, std::move(m));
            break;
        }
    }
    return h;
}

bool CollisionWorld::Update(Handle h, const OrientedBox& box) {
    if (!IsLive(h)) return false;
    const Kind kind = m_slots[h.index].kind;
    if (kind == Kind::Moving) {
        const Bounds& b = m_bounds[h.index];
        // `b` refers to the stored bounds, so the old cells must be worked out before SetBox
        // overwrites them.
        int lo = CellOf(b.lo.z), hi = CellOf(b.hi.z);
        SetBox(h.index, box);
        int nlo = CellOf(b.lo.z), nhi = CellOf(b.hi.z);
        if (nlo != lo || nhi != hi) {
            m_moving.Erase(h.index, lo, hi);
            m_moving.Insert(h.index, nlo, nhi);
        }
    } else if (kind == Kind::Mover) {
        // Not null here: a mover's entry is erased only by Step, and only after Remove has ended
        // its handle.
        FindMover(h)->frame = SetBox(h.index, box);
    } else {
        SetBox(h.index, box);
        m_staticDirty = true;
    }
    return true;
}

bool CollisionWorld::SetEnabled(Handle h, bool enabled) {
    if (!IsLive(h)) return false;
    // The proxy stays filed in its grid while disabled, so switching it costs no rebuild.
    m_slots[h.index].enabled = enabled;
    RefreshLayerBit(h.index);
    return true;
}

bool CollisionWorld::SetLayerMask(Handle mover, std::uint32_t mask) {
    if (!IsLive(mover)) return false;
    MoverState* m = FindMover(mover);
    if (!m) return false;
    m->mask = mask;
    return true;
}

bool CollisionWorld::SetKind(Handle h, Kind kind) {
    if (!IsLive(h) || kind == Kind::Mover) return false;
    Slot& s = m_slots[h.index];
    if (s.kind == Kind::Mover) return false;
    if (s.kind == kind) return true;
    // The box does not change, so the same cells serve for leaving one grid and entering the
    // other.
    const int lo = CellOf(m_bounds[h.index].lo.z), hi = CellOf(m_bounds[h.index].hi.z);
    if (kind == Kind::Moving) {
        m_moving.Insert(h.index, lo, hi);
    } else {
        m_moving.Erase(h.index, lo, hi);
    }
    s.kind = kind;
    // Needed both ways: the packed grid must either drop this slot or take it in.
    m_staticDirty = true;
    return true;
}

bool CollisionWorld::SetLayer(Handle h, int layer) {
    if (!IsLive(h) || layer < 0 || layer > 31) return false;
    m_slots[h.index].layer = static_cast<std::uint8_t>(layer);
    RefreshLayerBit(h.index);
    return true;
}

bool CollisionWorld::Remove(Handle h) {
    if (!IsLive(h)) return false;
    Slot& s = m_slots[h.index];
    switch (s.kind) {
        case Kind::Static:
            m_staticDirty = true;
            break;
        case Kind::Moving:
            m_moving.Erase(h.index, CellOf(m_bounds[h.index].lo.z), CellOf(m_bounds[h.index].hi.z));
            break;
        case Kind::Mover:
            // Kept until the next step has reported its ends.
            FindMover(h)->removed = true;
            break;
    }
    s.live = false;
    RefreshLayerBit(h.index);
    // The slot may be reused before the next step. The newcomer has another generation, so the old
    // handle still gets its End and the new one its own Begin.
    m_free.push_back(h.index);
    return true;
}

void CollisionWorld::RebuildStatic() {
    std::vector<PackedZGrid::Item> items;
    for (std::uint32_t slot = 0; slot < m_slots.size(); ++slot) {
        const Slot& s = m_slots[slot];
        // Disabled ones are filed too, so that SetEnabled works without a rebuild.
        if (!s.live || s.kind != Kind::Static) continue;
        items.push_back({slot, CellOf(m_bounds[slot].lo.z), CellOf(m_bounds[slot].hi.z)});
    }
    m_static.Build(items);
    m_staticDirty = false;
}

void CollisionWorld::Query(const MoverState& mover, Search search, std::vector<Found>& found) const {
    const std::uint32_t self = mover.handle.index;
    const Vec3 qlo = m_bounds[self].lo, qhi = m_bounds[self].hi;
    const BoxFrame& frame = mover.frame;
    const std::uint32_t mask = mover.mask;
    // Cheapest checks first: layer bit, then bounds, then the exact test. Free slots and movers,
    // including this one, have a layer bit of 0 and drop out at once.
    auto test = [&](std::uint32_t slot) {
        const Bounds& b = m_bounds[slot];
        if (!(b.layerBit & mask) || !BoundsTouch(qlo, qhi, b.lo, b.hi)) return;
        if (!BoxFrame::Overlap(frame, m_boxes[slot])) return;
        found.push_back({{slot, m_slots[slot].generation}, m_slots[slot].userData});
    };
    if (search == Search::AllPairs) {
        for (std::uint32_t slot = 0; slot < m_slots.size(); ++slot) test(slot);
        return;
    }
    // Colliders are filed by the same CellOf on the same widened bounds, so two boxes whose bounds
    // meet in z share at least one cell.
    const int first = CellOf(qlo.z), last = CellOf(qhi.z);
    m_static.ForEach(first, last, test);
    m_moving.ForEach(first, last, test);
}

const std::vector<CollisionWorld::Report>& CollisionWorld::Step(Search search) {
    if (m_staticDirty) RebuildStatic();
    m_reports.clear();
    m_begins.clear();
    for (MoverState& m : m_movers) {
        m_found.clear();
        // A removed or disabled mover keeps an empty list, so the merge below ends all its
        // overlaps. `removed` is tested first because the slot may already belong to another
        // proxy.
        if (!m.removed && m_slots[m.handle.index].enabled) Query(m, search, m_found);
        auto byHandle = [](const Found& a, const Found& b) { return a.handle < b.handle; };
        // Usually in order already: cells are scanned along z, slots mostly added so.
        if (!std::is_sorted(m_found.begin(), m_found.end(), byHandle))
            std::sort(m_found.begin(), m_found.end(), byHandle);
        // Both lists are sorted: one merge yields what ended and what began.
        auto was = m.overlaps.begin(), now = m_found.begin();
        // With 3 and 5 before and 5 and 8 now, this gives End 3, nothing for 5, and Begin 8.
        while (was != m.overlaps.end() || now != m_found.end()) {
            if (now == m_found.end() || (was != m.overlaps.end() && was->handle < now->handle)) {
                m_reports.push_back({Contact::End, m.handle, was->handle, m.userData, was->userData});
                ++was;
            } else if (was == m.overlaps.end() || now->handle < was->handle) {
                m_begins.push_back({Contact::Begin, m.handle, now->handle, m.userData, now->userData});
                ++now;
            } else {
                ++was, ++now;
            }
        }
        // The new list becomes the one to compare with next step; the old buffer is reused for the
        // next mover.
        m.overlaps.swap(m_found);
    }
    std::erase_if(m_movers, [](const MoverState& m) { return m.removed; });
    // Begins were gathered apart so that they follow the Ends of all movers.
    m_reports.insert(m_reports.end(), m_begins.begin(), m_begins.end());
    return m_reports;
}

std::size_t CollisionWorld::MemoryBytes() const {
    std::size_t n = m_slots.capacity() * sizeof(Slot) + m_bounds.capacity() * sizeof(Bounds) +
                    m_boxes.capacity() * sizeof(OrientedBox) + m_free.capacity() * sizeof(std::uint32_t) +
                    m_movers.capacity() * sizeof(MoverState) + m_static.MemoryBytes() + m_moving.MemoryBytes() +
                    (m_found.capacity()) * sizeof(Found) +
                    (m_reports.capacity() + m_begins.capacity()) * sizeof(Report);
    // Each mover's overlap list is a heap block of its own, not covered by sizeof(MoverState).
    for (const MoverState& m : m_movers) n += m.overlaps.capacity() * sizeof(Found);
    return n;
}
