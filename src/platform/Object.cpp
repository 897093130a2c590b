/*
 * Gives each object a place in the shared table of live objects at construction, and retires that
 * place by advancing its generation and putting it on a free list, at destruction unless the life
 * was ended earlier.
 */
#include "platform/Object.h"

#include <atomic>

namespace {
std::atomic<int> g_nextId{1};
std::uint32_t g_firstFree = 0;  // 1 + a free place, 0 for none
}  // namespace

Lifeline LifeTable::Take(Object* object) {
    auto& slots = Slots();
    std::uint32_t at;
    // Places are reused last in, first out: after 5 and then 3 are released, g_firstFree is 4, so
    // 3 goes next.
    if (g_firstFree) {
        at = g_firstFree - 1;
        g_firstFree = slots[at].nextFree;
    } else {
        at = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[at].object = object;
    slots[at].nextFree = 0;
    return {at, slots[at].generation};
}

void LifeTable::Release(const Lifeline& life) {
    auto& slots = Slots();
    if (life.slot == 0 || life.slot >= slots.size()) return;
    Slot& s = slots[life.slot];
    if (s.generation != life.generation) return;
    s.object = nullptr;
    // Never 0 again after wrapping, so no place reads as a default Lifeline's.
    if (++s.generation == 0) s.generation = 1;
    s.nextFree = g_firstFree;
    g_firstFree = life.slot + 1;
}

Object::Object() : m_instanceId(g_nextId++), m_lifeline(LifeTable::Take(this)) {}

Object::~Object() {
    if (!m_lifeEnded) LifeTable::Release(m_lifeline);
}
