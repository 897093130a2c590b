// dynamic_cast from Component to T, with each dynamic type's answer kept: a
// failed dynamic_cast walks the whole class tree, and a level has tens of
// thousands of components of a few dozen types. Types are told apart by the
// address of their type_info; a type with two such records only takes two
// entries. (A component has one Component base, so the answer is the type's.)
// Null gives null.
#pragma once

#include <typeinfo>
#include <vector>

#include "platform/Component.h"

template <class T>
T* ComponentCast(Component* c) {
    struct Known {
        const std::type_info* type;
        bool converts;
    };
    thread_local std::vector<Known> known;
    if (!c) return nullptr;
    const std::type_info* type = &typeid(*c);
    for (const Known& k : known)
        if (k.type == type) return k.converts ? dynamic_cast<T*>(c) : nullptr;
    T* t = dynamic_cast<T*>(c);
    known.push_back({type, t != nullptr});
    return t;
}
