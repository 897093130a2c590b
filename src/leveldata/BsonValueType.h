// The tag byte in front of every encoded value (Bson::ValueType).
#pragma once

#include <cstdint>

enum class BsonValueType : std::uint8_t {
    Bool = 1,
    SByte = 2,
    Byte = 3,
    Char = 4,
    Short = 5,
    UShort = 6,
    Int = 7,
    UInt = 8,
    Int64 = 9,
    UInt64 = 10,
    Decimal = 11,
    Float = 12,
    Double = 13,
    DateTime = 14,
    Enum = 15,
    String = 16,
    Array = 17,
    Vec2 = 18,
    Vec3 = 19,
    Vec4 = 20,
    Color = 21,
    Color8 = 22,
    Quat = 23,
    Box3 = 24,
    Rect = 25,
    Mat4 = 26,
    Object = 27,
};
