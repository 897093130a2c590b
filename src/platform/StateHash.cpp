/*
 * Folds each object's name, active flag and world matrix into one running 64-bit value, a byte at
 * a time, so both the order of the objects and the order of their fields affect the result.
 */
#include "platform/StateHash.h"

#include <cstdio>
#include <cstring>

#include "platform/World.h"

namespace {
struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, std::size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void Float(float f) {
        if (f == 0) f = 0;  // -0 and +0 stand in the same place
        Bytes(&f, sizeof f);
    }
};
}  // namespace

std::uint64_t HashWorldState(const World& world) {
    Fnv f;
    for (const GameObject* g : world.objects()) {
        f.Bytes(g->name().data(), g->name().size());
        bool active = g->activeInHierarchy();
        f.Bytes(&active, sizeof active);
        const Mat4& m = g->localToWorldMatrix();
        for (float v : m.m) f.Float(v);
    }
    return f.h;
}

std::string StateHashText(std::uint64_t hash) {
    // Sixteen zero-padded digits and the terminator fit; 255 becomes 00000000000000ff.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}
