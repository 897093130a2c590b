/*
 * Turns reflected objects into BSON bytes and back, and stores decoded values into typed slots.
 * ToBson hands an object and its TypeDesc to a Writer; ToObject has a Reader decode bytes into a
 * BsonValue, which Assign can then copy or convert into a slot of the declared type. The Add
 * functions work out a type's members, list item or map element once and keep the answer in the
 * state behind Statics. Clear empties that state, which also ends the life of references the Add
 * functions returned.
 */
#include "leveldata/Bson.h"

#include <cmath>
#include <limits>

namespace {
// Kinds that Assign may convert into one another; Bool, Char and Enum count, so true can be stored
// in an integer slot as 1.
bool IsNumber(Kind k) {
    switch (k) {
        case Kind::Bool:
        case Kind::Int8:
        case Kind::UInt8:
        case Kind::Char:
        case Kind::Int16:
        case Kind::UInt16:
        case Kind::Int32:
        case Kind::UInt32:
        case Kind::Int64:
        case Kind::UInt64:
        case Kind::Float:
        case Kind::Double:
        case Kind::Enum:
            return true;
        default:
            return false;
    }
}

// A numeric value in its widest form. Just one member holds it: f when isFloat is set, otherwise u
// when isUnsigned is set, otherwise i.
struct Number {
    bool isFloat = false;
    bool isUnsigned = false;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double f = 0;
};

// Widens the value at p without loss; p must point to the C++ type that t.kind stands for. A kind
// that is not numeric would read as signed 0, which is why Assign checks IsNumber first.
Number Read(const TypeDesc& t, const void* p) {
    Number n;
    auto sgn = [&](std::int64_t v) { n.i = v; };
    auto uns = [&](std::uint64_t v) {
        n.isUnsigned = true;
        n.u = v;
    };
    switch (t.kind) {
        case Kind::Bool:
            sgn(*static_cast<const bool*>(p) ? 1 : 0);
            break;
        case Kind::Int8:
            sgn(*static_cast<const std::int8_t*>(p));
            break;
        case Kind::UInt8:
            uns(*static_cast<const std::uint8_t*>(p));
            break;
        case Kind::Char:
            uns(*static_cast<const char16_t*>(p));
            break;
        case Kind::Int16:
            sgn(*static_cast<const std::int16_t*>(p));
            break;
        case Kind::UInt16:
            uns(*static_cast<const std::uint16_t*>(p));
            break;
        case Kind::Int32:
            sgn(*static_cast<const std::int32_t*>(p));
            break;
        case Kind::UInt32:
            uns(*static_cast<const std::uint32_t*>(p));
            break;
        case Kind::Int64:
            sgn(*static_cast<const std::int64_t*>(p));
            break;
        case Kind::UInt64:
            uns(*static_cast<const std::uint64_t*>(p));
            break;
        case Kind::Enum:
            sgn(t.getEnum(p));
            break;
        case Kind::Float:
            n.isFloat = true;
            n.f = *static_cast<const float*>(p);
            break;
        case Kind::Double:
            n.isFloat = true;
            n.f = *static_cast<const double*>(p);
            break;
        default:
            break;
    }
    return n;
}

// Integers wrap as 64-bit two's complement values cut to the target width;
// floating values are cut toward zero and held to the target's range (NaN is 0).
template <class I>
I ToInteger(const Number& n) {
    // Going through the unsigned 64-bit form keeps the low bits: 300 stored as UInt8 becomes 44,
    // and -1 becomes 255.
    if (!n.isFloat) return static_cast<I>(n.isUnsigned ? n.u : static_cast<std::uint64_t>(n.i));
    if (std::isnan(n.f)) return 0;
    double t = std::trunc(n.f);
    if (t <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    // For 64-bit targets the maximum rounds up to a power of two as a double, so the test has to
    // include equality: the cast below would be undefined for that value. Floating 300.7 stored as
    // UInt8 gives 255, not the 44 an integer would give.
    if (t >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(t);
}

// Integers beyond 53 significant bits are rounded to the nearest representable double.
double ToDouble(const Number& n) {
    if (n.isFloat) return n.f;
    return n.isUnsigned ? static_cast<double>(n.u) : static_cast<double>(n.i);
}

void Write(const TypeDesc& t, void* p, const Number& n) {
    switch (t.kind) {
        // Compared with zero rather than cut to an integer, so 0.5 becomes true.
        case Kind::Bool:
            *static_cast<bool*>(p) = n.isFloat ? n.f != 0 : (n.isUnsigned ? n.u != 0 : n.i != 0);
            break;
        case Kind::Int8:
            *static_cast<std::int8_t*>(p) = ToInteger<std::int8_t>(n);
            break;
        case Kind::UInt8:
            *static_cast<std::uint8_t*>(p) = ToInteger<std::uint8_t>(n);
            break;
        case Kind::Char:
            *static_cast<char16_t*>(p) = static_cast<char16_t>(ToInteger<std::uint16_t>(n));
            break;
        case Kind::Int16:
            *static_cast<std::int16_t*>(p) = ToInteger<std::int16_t>(n);
            break;
        case Kind::UInt16:
            *static_cast<std::uint16_t*>(p) = ToInteger<std::uint16_t>(n);
            break;
        case Kind::Int32:
            *static_cast<std::int32_t*>(p) = ToInteger<std::int32_t>(n);
            break;
        case Kind::UInt32:
            *static_cast<std::uint32_t*>(p) = ToInteger<std::uint32_t>(n);
            break;
        case Kind::Int64:
            *static_cast<std::int64_t*>(p) = ToInteger<std::int64_t>(n);
            break;
        case Kind::UInt64:
            *static_cast<std::uint64_t*>(p) = ToInteger<std::uint64_t>(n);
            break;
        case Kind::Enum:
            // Enums are set from a 32-bit value, so wider integers wrap and floating ones are
            // clamped to that range first.
            t.setEnum(p, ToInteger<std::int32_t>(n));
            break;
        case Kind::Float:
            *static_cast<float*>(p) = static_cast<float>(ToDouble(n));
            break;
        case Kind::Double:
            *static_cast<double*>(p) = ToDouble(n);
            break;
        default:
            break;
    }
}
}  // namespace

struct Bson::State {
    // Looked up by the content of the encoded bytes, not by their address.
    std::unordered_map<Bytes, BsonValue, ByteArrayComparer, ByteArrayComparer> _bsonObjects;
    // The three metadata maps are keyed by descriptor address, so a type is expected to have a
    // single TypeDesc. Map nodes do not move, so references handed out survive later insertions.
    std::map<const TypeDesc*, std::vector<PropertyMeta>> _propertyMetas;
    std::map<const TypeDesc*, ArrayMeta> _arrayMetas;
    std::map<const TypeDesc*, ObjectMeta> _objectMetas;
};

Bson::State& Bson::Statics() {
    static State s;
    return s;
}

void Bson::Clear() {
    State& s = Statics();
    s._bsonObjects.clear();
    s._propertyMetas.clear();
    s._arrayMetas.clear();
    s._objectMetas.clear();
}

namespace {
// The member rule: a record's own fields in declared order, then its base
// record's, then that one's base, and so on.
std::vector<BsonPropertyMeta> Members(const TypeDesc& type, bool withTypes) {
    std::vector<BsonPropertyMeta> out;
    // The casts that lead from the starting record to the one whose fields are being listed; empty
    // for the record's own fields.
    std::vector<void* (*)(void*)> path;
    for (const TypeDesc* t = &type; t; t = t->base) {
        for (const FieldDesc& f : t->fields) {
            BsonPropertyMeta m;
            m.Info = &f;
            m.toBase = path;
            m.IsField = true;
            if (withTypes) m.Type = f.type;
            out.push_back(std::move(m));
        }
        // Extended only after this level's fields have copied the path. For C derived from B
        // derived from A, B's fields carry one cast and A's carry two, to be applied in order.
        if (t->base) path.push_back(t->toBase);
    }
    return out;
}
}  // namespace

// Builds the ordered member list on first request, with Type left unset; AddObjectMeta asks
// Members for the types too.
const std::vector<Bson::PropertyMeta>& Bson::AddPropertyMetas(const TypeDesc& type) {
    auto& cache = Statics()._propertyMetas;
    auto it = cache.find(&type);
    if (it == cache.end()) it = cache.emplace(&type, Members(type, false)).first;
    return it->second;
}

const Bson::ArrayMeta& Bson::AddArrayMeta(const TypeDesc& type) {
    auto& cache = Statics()._arrayMetas;
    auto it = cache.find(&type);
    if (it == cache.end()) {
        ArrayMeta m;
        m.IsArray = false;
        // Only the List kind has an item type here; for other kinds ItemType stays null.
        m.IsList = type.kind == Kind::List;
        m.ItemType = m.IsList ? type.item : nullptr;
        it = cache.emplace(&type, m).first;
    }
    return it->second;
}

const Bson::ObjectMeta& Bson::AddObjectMeta(const TypeDesc& type) {
    auto& cache = Statics()._objectMetas;
    auto it = cache.find(&type);
    if (it == cache.end()) {
        ObjectMeta m;
        m.IsDict = type.kind == Kind::Map;
        m.ElemType = m.IsDict ? type.item : nullptr;
        // Members lists derived fields before base ones, and try_emplace keeps the first entry
        // under a name.
        if (type.kind == Kind::Record)
            // A base field hidden by one of the record's own keeps the record's.
            for (PropertyMeta& p : Members(type, true)) m.Properties.try_emplace(p.name(), std::move(p));
        it = cache.emplace(&type, std::move(m)).first;
    }
    return it->second;
}

std::optional<Bson::Bytes> Bson::ToBson(const TypeDesc& type, const void* obj, bool /*cache*/) {
    // A null pointer and an empty optional both give no bytes at all, rather than an empty
    // document.
    if (!obj || (type.kind == Kind::Optional && !type.has(obj))) return std::nullopt;
    Writer writer;
    writer.Encode(type, obj);
    // Taken out before the writer is disposed.
    Bytes out = writer.Bytes();
    writer.Dispose();
    return out;
}

// Appends to a writer the caller owns and disposes; unlike the other overload, it passes an empty
// optional on to Encode.
void Bson::ToBson(const TypeDesc& type, const void* obj, Writer* writer) {
    if (!obj || !writer) return;
    writer->Encode(type, obj);
}

BsonValue Bson::ToObject(const TypeDesc& type, std::span<const std::uint8_t> bson) {
    // No input gives an empty BsonValue, which Assign treats as null.
    if (bson.empty()) return {};
    State& s = Statics();
    // Checked first so that the key copy of the input is made only when there is something to
    // find.
    if (!s._bsonObjects.empty()) {
        auto hit = s._bsonObjects.find(Bytes(bson.begin(), bson.end()));
        if (hit != s._bsonObjects.end()) return hit->second;
    }
    Reader reader(bson);
    BsonValue v = reader.Decode(type);
    reader.Dispose();
    return v;
}

// Decodes from the caller's reader, without the stored-object lookup and without disposing the
// reader.
BsonValue Bson::ToObject(const TypeDesc& type, Reader* reader) {
    if (!reader) return {};
    return reader->Decode(type);
}

// Stores a decoded value in a slot of the declared type. The cases run from null through exact
// type to numeric conversion, and whatever fits none of them throws BsonCastError.
void Bson::Assign(const TypeDesc& declared, void* slot, const BsonValue& value) {
    // An empty value clears the optional; any other is assigned to the item inside by recursion,
    // so the rules below apply to it as well.
    if (declared.kind == Kind::Optional) {
        if (!value)
            declared.reset(slot);
        else
            Assign(*declared.item, declared.emplace(slot), value);
        return;
    }
    if (!value) {
        if (!declared.makeDefault) throw BsonCastError("Bson: " + declared.name + " has no default value");
        // The temporary default lives until the end of this statement, long enough to be copied.
        declared.copy(slot, declared.makeDefault().get());
        return;
    }
    // Descriptors are compared by address, so this matches the very same type and needs no
    // conversion.
    if (value.type == &declared) {
        declared.copy(slot, value.data.get());
        return;
    }
    // A Double 2.9 lands in an Int32 slot as 2, and an Int32 5 in a Float slot as 5.0.
    if (IsNumber(value.type->kind) && IsNumber(declared.kind)) {
        Write(declared, slot, Read(*value.type, value.data.get()));
        return;
    }
    throw BsonCastError("Bson: a " + value.type->name + " cannot be stored as " + declared.name);
}
