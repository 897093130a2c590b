// Reflected records for the serializer tests: every kind of member, nested
// value and optional records, lists, maps and a record with a base.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Reflection.h"

namespace bsontest {

HB_ENUM(Shade, (Dark, 0), (Light, 1), (Bright, 7))

struct Inner {
    std::int32_t a = 0;
    std::optional<std::string> label;
    bool operator==(const Inner&) const = default;
    static const TypeDesc& Reflect() {
        static const TypeDesc d = MakeRecord<Inner>("Inner", {HB_FIELD(Inner, a), HB_FIELD(Inner, label)});
        return d;
    }
};

struct Everything {
    bool b = false;
    std::int8_t i8 = 0;
    std::uint8_t u8 = 0;
    char16_t ch = u'x';
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    std::uint64_t u64 = 0;
    Decimal dec;
    float f = 0;
    double d = 0;
    DateTime when;
    Shade shade = Shade::Dark;
    std::string text;
    std::vector<std::int32_t> ints;
    Vec2 v2;
    Vec3 v3;
    Vec4 v4;
    Color color;
    Color8 color8;
    Quat q;
    Box3 box;
    Rect rect;
    Mat4 mat;
    Inner inner;                                        // a value record: always written
    std::optional<Inner> maybe;                         // a reference record: written when set
    std::optional<std::vector<Inner>> maybeList;        // an optional list
    std::vector<std::optional<Inner>> sparse;           // a list that may hold absent items
    std::map<std::string, float> weights;               // a text-keyed map
    std::map<std::string, std::optional<Inner>> named;  // a map whose values may be absent
    std::optional<std::vector<std::uint8_t>> blob;
    bool operator==(const Everything&) const = default;

    static const TypeDesc& Reflect() {
        using T = Everything;
        static const TypeDesc d = MakeRecord<T>(
            "Everything",
            {HB_FIELD(T, b),       HB_FIELD(T, i8),     HB_FIELD(T, u8),    HB_FIELD(T, ch),        HB_FIELD(T, i16),
             HB_FIELD(T, u16),     HB_FIELD(T, i32),    HB_FIELD(T, u32),   HB_FIELD(T, i64),       HB_FIELD(T, u64),
             HB_FIELD(T, dec),     HB_FIELD(T, f),      HB_FIELD(T, d),     HB_FIELD(T, when),      HB_FIELD(T, shade),
             HB_FIELD(T, text),    HB_FIELD(T, ints),   HB_FIELD(T, v2),    HB_FIELD(T, v3),        HB_FIELD(T, v4),
             HB_FIELD(T, color),   HB_FIELD(T, color8), HB_FIELD(T, q),     HB_FIELD(T, box),       HB_FIELD(T, rect),
             HB_FIELD(T, mat),     HB_FIELD(T, inner),  HB_FIELD(T, maybe), HB_FIELD(T, maybeList), HB_FIELD(T, sparse),
             HB_FIELD(T, weights), HB_FIELD(T, named),  HB_FIELD(T, blob)});
        return d;
    }
};

// A record with a base record: its own member comes first when encoded.
struct Base {
    std::int32_t first = 1;
    std::int32_t second = 2;
};
struct Derived : Base {
    std::int32_t own = 3;
    static const TypeDesc& BaseReflect() {
        static const TypeDesc d = MakeRecord<Base>("Base", {HB_FIELD(Base, first), HB_FIELD(Base, second)});
        return d;
    }
    static const TypeDesc& Reflect() {
        static const TypeDesc d = [] {
            TypeDesc t = MakeRecord<Derived>("Derived", {HB_FIELD(Derived, own)});
            t.base = &BaseReflect();
            t.toBase = [](void* p) -> void* { return static_cast<Base*>(static_cast<Derived*>(p)); };
            return t;
        }();
        return d;
    }
};

}  // namespace bsontest
