// How Bson reads a list-like type (Bson::ArrayMeta). Our lists are
// std::vector; there are no fixed-size array types in the reflection.
#pragma once

#include "platform/Reflection.h"

struct BsonArrayMeta {
    const TypeDesc* ItemType = nullptr;
    bool IsArray = false;
    bool IsList = false;
};
