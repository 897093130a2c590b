// Base of everything that lives in the world (scene objects and components),
// and the reference type that goes empty once its target is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ObjectPool.h"

class Object;

// Who an object is while it lives: its place in the process's table of live
// objects and that place's generation when the object took it. The place's
// generation moves on when the object dies, so every copy reads dead from
// then on, even across scene loads and after the place is taken again. No
// allocation or count per object or per copy. Objects are made and destroyed
// on the thread that runs the world.
struct Lifeline {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    // Null once the object has been destroyed (or for an empty lifeline).
    Object* object() const;
    bool alive() const { return object() != nullptr; }
    bool operator==(const Lifeline&) const = default;
};

namespace LifeTable {
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0;  // 1 + the next free place, 0 for none
};
// Kept for the whole process (a Ref may outlive every world); place 0 is
// never handed out, so an empty Lifeline never reads alive.
inline std::vector<Slot>& Slots() {
    static auto* slots = new std::vector<Slot>(1);
    return *slots;
}
Lifeline Take(Object* object);
// Ends the lifeline (no-op when it has ended already).
void Release(const Lifeline& life);
}  // namespace LifeTable

inline Object* Lifeline::object() const {
    const LifeTable::Slot& s = LifeTable::Slots()[slot];
    return s.generation == generation ? s.object : nullptr;
}

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects and components live in ObjectPool (a virtual destructor hands
    // the delete the object's real size).
    static void* operator new(std::size_t bytes) { return ObjectPool::Allocate(bytes); }
    static void operator delete(void* block, std::size_t bytes) noexcept { ObjectPool::Free(block, bytes); }
    // An over-aligned type keeps the general allocator.
    static void* operator new(std::size_t bytes, std::align_val_t a) { return ::operator new(bytes, a); }
    static void operator delete(void* block, std::align_val_t a) noexcept { ::operator delete(block, a); }

    int GetInstanceID() const { return m_instanceId; }
    // Marked for destruction; it still exists until the end of the frame.
    bool IsDestroyPending() const { return m_destroyPending; }

    const Lifeline& lifeline() const { return m_lifeline; }

protected:
    friend class World;
    bool m_destroyPending = false;
    // Ends the lifeline now, so that the object's own destruction later need
    // not look its place up again: on a big level that place is no longer
    // cached by then. The lifeline itself stays, and reads dead.
    void EndLife() {
        LifeTable::Release(m_lifeline);
        m_lifeEnded = true;
    }

private:
    bool m_lifeEnded = false;
    int m_instanceId;
    Lifeline m_lifeline;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { Reset(other.Get()); }

    void Reset(T* target = nullptr) {
        if (target) {
            m_life = static_cast<const Object*>(target)->lifeline();
            m_ptr = target;
        } else {
            m_life = {};
            m_ptr = nullptr;
        }
    }
    // Empty once the target has been destroyed.
    T* Get() const { return (m_ptr && m_life.alive()) ? m_ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    Lifeline m_life;
    T* m_ptr = nullptr;
};
