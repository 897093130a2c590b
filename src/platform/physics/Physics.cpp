#include "platform/physics/Physics.h"

#include <algorithm>
#include <array>
#include <set>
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
    };
    CollisionWorld world;
    std::vector<Entry> entries;
    std::vector<int> freeEntries;
    std::vector<int> liveEntries;
    std::vector<int> removedEntries;       // removed, waiting for their End reports
    std::set<std::pair<int, int>> active;  // (mover entry, other entry)

    void Deliver(int self, int other, bool enter) {
        BoxCollider* s = entries[static_cast<std::size_t>(self)].collider.Get();
        BoxCollider* o = entries[static_cast<std::size_t>(other)].collider.Get();
        if (!s || !o) return;
        std::vector<Ref<Component>> comps;
        for (auto& c : s->gameObject().components()) comps.emplace_back(c.get());
        for (auto& r : comps)
            if (Component* c = r.Get())
                if (c->isActiveAndEnabled() || !enter) enter ? c->OnTriggerEnter(*o) : c->OnTriggerExit(*o);
    }
    void Pair(int mover, int other, bool enter) {
        if (enter ? !active.insert({mover, other}).second : active.erase({mover, other}) == 0) return;
        Deliver(mover, other, enter);
        Deliver(other, mover, enter);
    }
};

Physics::Physics(World& world) : m_world(world), m_impl(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

std::size_t Physics::ColliderCount() const { return m_impl->liveEntries.size(); }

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
    im.liveEntries.push_back(idx);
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
    im.liveEntries.erase(std::remove(im.liveEntries.begin(), im.liveEntries.end(), idx), im.liveEntries.end());
    // The entry stays reserved until its End reports (if any) have been seen.
    if (destroyed) e.collider.Reset();
    im.removedEntries.push_back(idx);
}

void Physics::Step() {
    auto& im = *m_impl;
    // Bring moved colliders up to date. A static collider that moves becomes a
    // moving one, so the static grid is not rebuilt every frame.
    for (int idx : im.liveEntries) {
        auto& e = im.entries[static_cast<std::size_t>(idx)];
        BoxCollider* c = e.collider.Get();
        if (!c) continue;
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
    // Reports are copied: delivering them may add or remove colliders.
    std::vector<CollisionWorld::Report> reports = im.world.Step();
    for (auto& r : reports)
        im.Pair(static_cast<int>(r.moverData), static_cast<int>(r.otherData),
                r.contact == CollisionWorld::Contact::Begin);
    // Entries of removed colliders with no pair left can be reused.
    std::vector<int> waiting;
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
