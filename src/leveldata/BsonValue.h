// One decoded value of any reflected type (what Bson's reader hands back):
// the type it has and the value itself. Empty for an absent value.
#pragma once

#include <memory>

#include "platform/Reflection.h"

struct BsonValue {
    const TypeDesc* type = nullptr;
    std::shared_ptr<void> data;

    explicit operator bool() const { return type != nullptr; }

    // A default value of `t`; empty when `t` cannot be made empty (components,
    // references).
    static BsonValue MakeDefault(const TypeDesc& t) {
        if (!t.makeDefault) return {};
        return {&t, t.makeDefault()};
    }
    template <class T>
    static BsonValue Of(T value) {
        return {&TypeOf<T>(), std::make_shared<T>(std::move(value))};
    }
    // The value when it is exactly a T, else null.
    template <class T>
    const T* As() const {
        return type == &TypeOf<T>() ? static_cast<const T*>(data.get()) : nullptr;
    }
};
