#include "platform/physics/Physics.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "platform/World.h"

HB_REGISTER_COMPONENT(BoxCollider, Component, HB_FIELD(BoxCollider, center), HB_FIELD(BoxCollider, size),
                      HB_FIELD(BoxCollider, isTrigger))
HB_REGISTER_COMPONENT(Rigidbody, Component, HB_FIELD(Rigidbody, isKinematic))

namespace {
std::array<std::string, 32>& LayerNames() {
    static std::array<std::string, 32> names = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    return names;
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

Box3 BoxCollider::bounds() const {
    const Mat4& m = transform().localToWorldMatrix();
    Vec3 c = m.MultiplyPoint3x4(center);
    Vec3 h = size * 0.5f;
    Vec3 ax = m.MultiplyVector({h.x, 0, 0}), ay = m.MultiplyVector({0, h.y, 0}), az = m.MultiplyVector({0, 0, h.z});
    Vec3 e{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
           std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    return {c, e};
}

void BoxCollider::OnEnable() { gameObject().world().physics().Add(*this); }
void BoxCollider::OnDisable() { gameObject().world().physics().Remove(*this); }
void BoxCollider::OnDestroy() { gameObject().world().physics().Remove(*this); }

struct Physics::Impl {
    std::vector<Ref<BoxCollider>> colliders;
    std::set<std::pair<int, int>> overlapping;  // (mover id, other id) by instance id
    struct Pair {
        Ref<BoxCollider> mover, other;
    };
    std::vector<Pair> pairs;
};

Physics::Physics(World& world) : m_world(world), m_impl(std::make_unique<Impl>()) {}
Physics::~Physics() = default;

void Physics::Add(BoxCollider& c) { m_impl->colliders.emplace_back(&c); }
void Physics::Remove(BoxCollider& c) {
    auto& v = m_impl->colliders;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& r) { return r.Get() == &c || !r; }), v.end());
}

void Physics::Step() {
    // Placeholder broad phase: axis-aligned bounds, every pair. The exact
    // oriented test with a grid replaces this.
    auto& im = *m_impl;
    std::vector<Impl::Pair> now;
    std::vector<BoxCollider*> all;
    for (auto& r : im.colliders)
        if (r && r->isActiveAndEnabled()) all.push_back(r.Get());
    for (BoxCollider* m : all) {
        if (!m->gameObject().GetComponentInParent<Rigidbody>()) continue;
        Box3 a = m->bounds();
        for (BoxCollider* o : all) {
            if (o == m || o->gameObject().GetComponentInParent<Rigidbody>() ==
                              m->gameObject().GetComponentInParent<Rigidbody>())
                continue;
            Box3 b = o->bounds();
            Vec3 d = a.center - b.center, e = a.extents + b.extents;
            if (std::fabs(d.x) < e.x && std::fabs(d.y) < e.y && std::fabs(d.z) < e.z) now.push_back({m, o});
        }
    }
    auto key = [](const Impl::Pair& p) -> std::pair<const void*, const void*> { return {p.mover.Get(), p.other.Get()}; };
    // Ends first (pairs gone, or one side disabled/destroyed), then begins.
    std::vector<Impl::Pair> ended, began;
    for (auto& p : im.pairs) {
        bool still = p.mover && p.other &&
                     std::any_of(now.begin(), now.end(), [&](auto& q) { return key(q) == key(p); });
        if (!still) ended.push_back(p);
    }
    for (auto& q : now)
        if (std::none_of(im.pairs.begin(), im.pairs.end(), [&](auto& p) { return key(q) == key(p); }))
            began.push_back(q);
    im.pairs = now;
    auto notify = [](BoxCollider* self, BoxCollider* other, bool enter) {
        if (!self || !other) return;
        std::vector<Component*> comps;
        for (auto& c : self->gameObject().components()) comps.push_back(c.get());
        for (Component* c : comps)
            if (c->isActiveAndEnabled()) enter ? c->OnTriggerEnter(*other) : c->OnTriggerExit(*other);
    };
    for (auto& p : ended) {
        notify(p.mover.Get(), p.other.Get(), false);
        notify(p.other.Get(), p.mover.Get(), false);
    }
    for (auto& p : began) {
        notify(p.mover.Get(), p.other.Get(), true);
        notify(p.other.Get(), p.mover.Get(), true);
    }
}
