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
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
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
        if (target && method) m_callable = std::make_shared<Bound<T>>(target, method);
    }

    // False for an empty handler and for one whose target has been destroyed.
    explicit operator bool() const { return m_callable && m_callable->Alive(); }
    // Calls the handler; an empty one does nothing.
    void operator()(LocalMessageType type, const std::any& eventObject) const;
    bool operator==(const HandleEvent& other) const;
    // Equal handlers have equal hashes (the bus finds a handler by it).
    std::size_t Hash() const { return m_callable ? m_callable->Hash() : 0; }

private:
    struct Callable {
        virtual ~Callable() = default;
        virtual bool Alive() const = 0;
        virtual void Call(LocalMessageType type, const std::any& eventObject) const = 0;
        virtual bool Same(const Callable& other) const = 0;
        virtual std::size_t Hash() const = 0;
    };

    struct Free final : Callable {
        explicit Free(Function f) : function(f) {}
        bool Alive() const override { return true; }
        void Call(LocalMessageType type, const std::any& eventObject) const override { function(type, eventObject); }
        bool Same(const Callable& other) const override {
            auto* o = dynamic_cast<const Free*>(&other);
            return o && o->function == function;
        }
        std::size_t Hash() const override { return std::hash<Function>{}(function); }
        Function function;
    };

    template <class T>
    struct Bound final : Callable {
        static constexpr bool kInWorld = std::is_base_of_v<Object, T>;
        Bound(T* t, Method<T> m) : target(t), method(m) {
            if constexpr (kInWorld) life = static_cast<const Object*>(t)->lifeline();
        }
        bool Alive() const override {
            if constexpr (kInWorld) return life && life->object;
            return true;
        }
        void Call(LocalMessageType type, const std::any& eventObject) const override {
            if (Alive()) (target->*method)(type, eventObject);
        }
        bool Same(const Callable& other) const override {
            auto* o = dynamic_cast<const Bound*>(&other);
            if (!o || o->method != method) return false;
            // A world object is known by its lifeline, so a new object at a
            // dead one's address is not taken for it.
            if constexpr (kInWorld) return o->life == life;
            return o->target == target;
        }
        std::size_t Hash() const override {
            char bytes[sizeof(Method<T>)];
            std::memcpy(bytes, &method, sizeof bytes);
            std::size_t h = std::hash<std::string_view>{}(std::string_view(bytes, sizeof bytes));
            const void* who;
            if constexpr (kInWorld)
                who = life.get();
            else
                who = target;
            return h ^ (std::hash<const void*>{}(who) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
        }
        T* target;
        Method<T> method;
        std::shared_ptr<Lifeline> life;
    };

    std::shared_ptr<const Callable> m_callable;
};
