// Base of everything that lives in the world (scene objects and components),
// and the reference type that goes empty once its target is destroyed.
#pragma once

#include <memory>
#include <string>

class Object;

// Shared by an object and every Ref to it; cleared when the object dies, so a
// Ref never dangles even across scene loads.
struct Lifeline {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return m_instanceId; }
    // Marked for destruction; it still exists until the end of the frame.
    bool IsDestroyPending() const { return m_destroyPending; }

    const std::shared_ptr<Lifeline>& lifeline() const { return m_lifeline; }

protected:
    friend class World;
    bool m_destroyPending = false;

private:
    int m_instanceId;
    std::shared_ptr<Lifeline> m_lifeline;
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
            m_life.reset();
            m_ptr = nullptr;
        }
    }
    // Empty once the target has been destroyed.
    T* Get() const { return (m_life && m_life->object) ? m_ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    std::shared_ptr<Lifeline> m_life;
    T* m_ptr = nullptr;
};
