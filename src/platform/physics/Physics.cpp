#include "platform/physics/Physics.h"

#include <algorithm>
#include <array>
#include <deque>
#include <string>

#include "platform/World.h"
#include "platform/physics/CollisionWorld.h"

HB_REGISTER_COMPONENT(BoxCollider, Component, HB_FIELD(BoxCollider, center), HB_FIELD(BoxCollider, size),
                      HB_FIELD(BoxCollider, isTrigger))
HB_REGISTER_COMPONENT(Rigidbody, Component, HB_FIELD(Rigidbody, isKinematic))

namespace {
std::array<std::string, 32>& LayerNames() {
    static std::array<std::string, 32> names = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    return names;
}

OrientedBox WorldBox(const BoxCollider& c) {
    const GameObject& g = c.transform();
    return OrientedBox::FromCollider(c.center, c.size, g.position(), g.rotation(), g.lossyScale());
}
}  // namespace

const char* Physics::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return "";
    return LayerNames()[static_cast<std::size_t>(layer)].c_str();
}

int Physics::NameToLayer(const char* name) {
    for (int i = 0; i < 32; ++i)
        if (LayerNames()[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

void Physics::SetLayerName(int layer, const char* name) {
    if (layer >= 0 && layer < 32) LayerNames()[static_cast<std::size_t>(layer)] = name;
}

Box3 BoxCollider::bounds() const { return WorldBox(*this).Bounds(); }

void BoxCollider::SetCenter(Vec3 c) {
    if (c == center) return;
    center = c;
    if (physicsEntry >= 0) gameObject().world().physics().ColliderChanged(*this);
}

void BoxCollider::SetSize(Vec3 s) {
    if (s == size) return;
    size = s;
    if (physicsEntry >= 0) gameObject().world().physics().ColliderChanged(*this);
}

void BoxCollider::OnEnable() { gameObject().world().physics().Add(*this); }
void BoxCollider::OnDisable() { gameObject().world().physics().Remove(*this, IsDestroyPending()); }
void BoxCollider::OnDestroy() { gameObject().world().physics().Remove(*this, true); }

struct Physics::Impl {
    struct Entry {
        Ref<BoxCollider> collider;
        CollisionWorld::Handle handle;
        CollisionWorld::Kind kind = CollisionWorld::Kind::Static;
        unsigned seenVersion = 0;
        // The collider's own box as last given to the collision world: a
        // change of either moves the world box without moving the transform.
        Vec3 seenCenter, seenSize;
        int layer = 0;
        bool live = false;
        bool queued = false;  // in `changed`
    };
    CollisionWorld world;
    std::vector<Entry> entries;
    std::vector<int> freeEntries;
    std::size_t liveCount = 0;
    std::vector<int> changed;                     // entries to bring up to date at the next step
    std::vector<CollisionWorld::Report> reports;  // reused by Step
    std::vector<int> waiting;                     // likewise
    void Queue(int idx) {
        auto& e = entries[static_cast<std::size_t>(idx)];
        if (e.queued) return;
        e.queued = true;
        changed.push_back(idx);
    }
    std::vector<int> removedEntries;  // removed, waiting for their End reports
    // (mover entry, other entry), sorted: a handful of pairs, kept in a
    // vector so that a run's overlaps allocate nothing once it has grown.
    std::vector<std::pair<int, int>> active;
    // Component lists for Deliver, one per nesting level (a trigger hook may
    // remove a collider, which delivers again).
    std::deque<std::vector<Ref<Component>>> deliverLists;
    std::size_t deliverDepth = 0;

    void Deliver(int self, int other, bool enter) {
        BoxCollider* s = entries[static_cast<std::size_t>(self)].collider.Get();
        BoxCollider* o = entries[static_cast<std::size_t>(other)].collider.Get();
        if (!s || !o) return;
        if (deliverDepth == deliverLists.size()) deliverLists.emplace_back();
        std::vector<Ref<Component>>& comps = deliverLists[deliverDepth];
        struct Level {
            Impl& im;
            std::vector<Ref<Component>>& list;
            ~Level() {
                list.clear();
                --im.deliverDepth;
            }
        } level{*this, comps};
        ++deliverDepth;
        for (auto& c : s->gameObject().components()) comps.emplace_back(c.get());
        for (auto& r : comps)
            if (Component* c = r.Get())
                if (c->isActiveAndEnabled() || !enter) enter ? c->OnTriggerEnter(*o) : c->OnTriggerExit(*o);
    }
    void Pair(int mover, int other, bool enter) {
        const std::pair<int, int> key{mover, other};
        auto at = std::lower_bound(active.begin(), active.end(), key);
        bool present = at != active.end() && *at == key;
        if (enter == present) return;
        if (enter)
            active.insert(at, key);
        else
            active.erase(at);
        Deliver(mover, other, enter);
        Deliver(other, mover, enter);
    }
};

Physics::Physics(World& world) : m_world(world), m_impl(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

std::size_t Physics::ColliderCount() const { return m_impl->liveCount; }

void Physics::ObjectChanged(GameObject& object) {
    for (auto& comp : object.components())
        if (auto* c = dynamic_cast<BoxCollider*>(comp.get()); c && c->physicsEntry >= 0) m_impl->Queue(c->physicsEntry);
}

void Physics::ColliderChanged(BoxCollider& c) {
    if (c.physicsEntry >= 0) m_impl->Queue(c.physicsEntry);
}

void Physics::Add(BoxCollider& c) {
    auto& im = *m_impl;
    if (c.physicsEntry >= 0) return;
    int idx;
    if (!im.freeEntries.empty()) {
        idx = im.freeEntries.back();
        im.freeEntries.pop_back();
    } else {
        idx = static_cast<int>(im.entries.size());
        im.entries.emplace_back();
    }
    auto& e = im.entries[static_cast<std::size_t>(idx)];
    bool mover = c.gameObject().GetComponentInParent<Rigidbody>() != nullptr;
    e.collider.Reset(&c);
    e.kind = mover ? CollisionWorld::Kind::Mover : CollisionWorld::Kind::Static;
    e.layer = c.gameObject().layer();
    e.seenVersion = c.transform().transformVersion();
    e.seenCenter = c.center;
    e.seenSize = c.size;
    e.handle = im.world.Add(WorldBox(c), e.kind, std::clamp(e.layer, 0, 31), static_cast<std::uint64_t>(idx));
    e.live = true;
    c.physicsEntry = idx;
    ++im.liveCount;
    ++c.gameObject().m_physicsColliders;
}

void Physics::Remove(BoxCollider& c, bool destroyed) {
    auto& im = *m_impl;
    int idx = c.physicsEntry;
    if (idx < 0) return;
    if (destroyed) {
        std::vector<std::pair<int, int>> ending;
        for (auto& p : im.active)
            if (p.first == idx || p.second == idx) ending.push_back(p);
        for (auto& p : ending) im.Pair(p.first, p.second, false);
    }
    auto& e = im.entries[static_cast<std::size_t>(idx)];
    im.world.Remove(e.handle);
    e.live = false;
    c.physicsEntry = -1;
    --im.liveCount;
    --c.gameObject().m_physicsColliders;
    // The entry stays reserved until its End reports (if any) have been seen.
    if (destroyed) e.collider.Reset();
    im.removedEntries.push_back(idx);
}

void Physics::Step() {
    auto& im = *m_impl;
    // Bring moved colliders up to date. A static collider that moves becomes a
    // moving one, so the static grid is not rebuilt every frame.
    for (int idx : im.changed) {
        auto& e = im.entries[static_cast<std::size_t>(idx)];
        e.queued = false;
        BoxCollider* c = e.collider.Get();
        if (!c || !e.live) continue;
        unsigned v = c->transform().transformVersion();
        int layer = c->gameObject().layer();
        if (v == e.seenVersion && layer == e.layer && c->center == e.seenCenter && c->size == e.seenSize) continue;
        e.seenVersion = v;
        e.seenCenter = c->center;
        e.seenSize = c->size;
        // Switching kind or layer keeps the handle, so an overlap that goes on
        // reports nothing.
        if (e.kind == CollisionWorld::Kind::Static) {
            e.kind = CollisionWorld::Kind::Moving;
            im.world.SetKind(e.handle, e.kind);
        }
        if (layer != e.layer) {
            e.layer = layer;
            im.world.SetLayer(e.handle, std::clamp(layer, 0, 31));
        }
        im.world.Update(e.handle, WorldBox(*c));
    }
    im.changed.clear();
    // Reports are copied: delivering them may add or remove colliders.
    std::vector<CollisionWorld::Report> reports;
    reports.swap(im.reports);
    reports = im.world.Step();
    for (auto& r : reports)
        im.Pair(static_cast<int>(r.moverData), static_cast<int>(r.otherData),
                r.contact == CollisionWorld::Contact::Begin);
    reports.swap(im.reports);
    // Entries of removed colliders with no pair left can be reused.
    std::vector<int>& waiting = im.waiting;
    waiting.clear();
    for (int idx : im.removedEntries) {
        auto& e = im.entries[static_cast<std::size_t>(idx)];
        if (e.live) continue;  // re-added meanwhile
        bool paired =
            std::any_of(im.active.begin(), im.active.end(), [&](auto& p) { return p.first == idx || p.second == idx; });
        if (paired) {
            waiting.push_back(idx);
        } else {
            e.handle = {};
            e.collider.Reset();
            im.freeEntries.push_back(idx);
        }
    }
    im.removedEntries.swap(waiting);
}
