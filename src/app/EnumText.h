// The enumerator name of a reflected enumeration value, or its number when the
// value has no name.
#pragma once

#include <string>
#include <type_traits>

#include "platform/Reflection.h"

template <class E>
requires std::is_enum_v<E> std::string EnumText(E value) {
    const auto number = static_cast<std::int32_t>(value);
    if (const char* name = TypeOf<E>().EnumName(number)) return name;
    return std::to_string(number);
}
