// The game's own compact binary encoding of values and records: a tag byte
// (BsonValueType) and a payload the tag fixes; lists, maps and records nest
// tagged values in a length-prefixed body. No header, no version.
//
// It walks the reflection records (platform/Reflection.h), so any reflected
// type encodes with no code of its own. Members are a record's fields, its
// own first and then its base record's; a member that is an empty
// std::optional is left out, every other member is always written.
//
// Failures: bytes that end inside a value (or inside their container's body)
// throw std::out_of_range; malformed lengths and decimals throw
// BsonFormatError; a value that cannot be what is asked for throws
// BsonCastError. The ToBson/ToObject calls pass these on; no partial result
// is returned.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "leveldata/BsonArrayMeta.h"
#include "leveldata/BsonByteArrayComparer.h"
#include "leveldata/BsonCastError.h"
#include "leveldata/BsonObjectMeta.h"
#include "leveldata/BsonPropertyMeta.h"
#include "leveldata/BsonReader.h"
#include "leveldata/BsonValue.h"
#include "leveldata/BsonValueType.h"
#include "leveldata/BsonWriter.h"
#include "platform/Reflection.h"

class Bson {
public:
    using ValueType = BsonValueType;
    using Writer = BsonWriter;
    using Reader = BsonReader;
    using PropertyMeta = BsonPropertyMeta;
    using ArrayMeta = BsonArrayMeta;
    using ObjectMeta = BsonObjectMeta;
    using ByteArrayComparer = BsonByteArrayComparer;
    using Bytes = std::vector<std::uint8_t>;

    // One tagged value; empty when `obj` is null or an empty optional.
    // `cache` has no effect.
    static std::optional<Bytes> ToBson(const TypeDesc& type, const void* obj, bool cache);
    template <class T>
    static std::optional<Bytes> ToBson(const T& obj, bool cache) {
        return ToBson(TypeOf<T>(), &obj, cache);
    }
    // Encodes into `writer`; nothing when either is null.
    static void ToBson(const TypeDesc& type, const void* obj, Writer* writer);
    template <class T>
    static void ToBson(const T& obj, Writer* writer) {
        ToBson(TypeOf<T>(), &obj, writer);
    }

    // One value of `type` from the start of `bson`; empty for empty bytes.
    static BsonValue ToObject(const TypeDesc& type, std::span<const std::uint8_t> bson);
    // One value of `type` at the reader's position; empty for a null reader.
    static BsonValue ToObject(const TypeDesc& type, Reader* reader);

    // The decoded value as a T: T's empty value for empty bytes or an absent
    // value; BsonCastError for a value of another type.
    template <class T>
    static T ToObject(std::span<const std::uint8_t> bson) {
        return Unbox<T>(ToObject(TypeOf<T>(), bson));
    }
    template <class T>
    static T ToObject(const Bytes& bson) {
        return ToObject<T>(std::span<const std::uint8_t>(bson));
    }
    template <class T>
    static T ToObject(const std::optional<Bytes>& bson) {
        return bson ? ToObject<T>(std::span<const std::uint8_t>(*bson)) : T{};
    }
    template <class T>
    static T ToObject(Reader* reader) {
        return Unbox<T>(ToObject(TypeOf<T>(), reader));
    }

    // Empties every cache.
    static void Clear();
    // A type's descriptors, built on first request and then kept (until Clear).
    static const std::vector<PropertyMeta>& AddPropertyMetas(const TypeDesc& type);
    static const ArrayMeta& AddArrayMeta(const TypeDesc& type);
    static const ObjectMeta& AddObjectMeta(const TypeDesc& type);

    // Stores a decoded value in a slot of the declared type: an absent value
    // empties an optional and resets anything else to its default; a value of
    // another number kind (bool, integers, char, float, double, enumeration)
    // is converted; any other mismatch is BsonCastError.
    static void Assign(const TypeDesc& declared, void* slot, const BsonValue& value);

    template <class T>
    static T Unbox(const BsonValue& value) {
        if (!value) return T{};
        if constexpr (reflect_detail::IsOptional<T>::value) {
            using I = typename reflect_detail::IsOptional<T>::item;
            if (const I* v = value.As<I>()) return T(*v);
        } else {
            if (const T* v = value.As<T>()) return *v;
        }
        throw BsonCastError("Bson: a decoded " + value.type->name + " is not a " + TypeOf<T>().name);
    }

private:
    struct State;
    static State& Statics();
};
