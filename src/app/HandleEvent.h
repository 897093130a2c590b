// A handler of the event bus: a free function, or a method bound to one target.
//
// Handlers compare by value: two are equal when they call the same function on
// the same target. A handler made afresh for a registered method therefore
// unregisters the one registered earlier.
//
// A handler bound to a scene object or component follows that object's
// lifeline: once the target is destroyed the handler reads as empty and is
// never called.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "app/LocalMessageType.h"
#include "platform/Object.h"

class HandleEvent {
public:
    using Function = void (*)(LocalMessageType type, const std::any& eventObject);
    template <class T>
    using Method = void (T::*)(LocalMessageType type, const std::any& eventObject);

    HandleEvent() = default;
    HandleEvent(Function function);
    template <class T>
    HandleEvent(T* target, Method<T> method) {
        if (!target || !method) return;
        static_assert(sizeof(Method<T>) <= sizeof m_code, "a method pointer must fit the handler");
        std::memcpy(m_code, &method, sizeof method);
        m_call = &CallMethod<T>;
        m_target = target;
        if constexpr (std::is_base_of_v<Object, T>) m_life = static_cast<const Object*>(target)->lifeline();
    }

    // False for an empty handler and for one whose target has been destroyed.
    explicit operator bool() const { return m_call && (!inWorld() || m_life.alive()); }
    // Calls the handler; an empty one does nothing.
    void operator()(LocalMessageType type, const std::any& eventObject) const {
        if (*this) m_call(*this, type, eventObject);
    }
    bool operator==(const HandleEvent& other) const;
    // Equal handlers have equal hashes (the bus finds a handler by it).
    std::size_t Hash() const;

private:
    // One per kind of handler (a free function, a method of T), so equal
    // kinds have the same caller; the function or method sits in m_code.
    using Caller = void (*)(const HandleEvent& self, LocalMessageType type, const std::any& eventObject);
    static void CallFunction(const HandleEvent& self, LocalMessageType type, const std::any& eventObject);
    template <class T>
    static void CallMethod(const HandleEvent& self, LocalMessageType type, const std::any& eventObject) {
        Method<T> method;
        std::memcpy(&method, self.m_code, sizeof method);
        (static_cast<T*>(self.m_target)->*method)(type, eventObject);
    }

    Caller m_call = nullptr;
    void* m_target = nullptr;
    alignas(std::uint64_t) unsigned char m_code[16] = {};
    // A world object is known by its lifeline, so a new object at a dead
    // one's address is not taken for it. Place 0 is no object's.
    Lifeline m_life;
    bool inWorld() const { return m_life.slot != 0; }
};
