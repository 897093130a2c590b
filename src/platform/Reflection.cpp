/*
 * Backs the templates in the header with their shared, non-template part: one descriptor per
 * built-in kind, walks over a record and its bases, and a registry of component types by name.
 * Descriptors are handed out by reference or pointer and compared by address, so each type needs a
 * single long-lived one. The registry keeps the reflect function, not the descriptor, and one
 * mutex guards its map.
 */
#include "platform/Reflection.h"

#include <map>
#include <mutex>

namespace reflect_detail {
namespace {
template <class T>
TypeDesc Value(Kind k, const char* name) {
    TypeDesc t{k, name};
    SetValueOps<T>(t);
    return t;
}
}  // namespace

const TypeDesc& Builtin(Kind k) {
    // Indexed by Kind: every kind up to DateTime is a built-in.
    static const TypeDesc table[] = {
        Value<bool>(Kind::Bool, "bool"),
        Value<std::int32_t>(Kind::Int32, "int"),
        Value<std::int64_t>(Kind::Int64, "long"),
        Value<std::uint8_t>(Kind::UInt8, "byte"),
        Value<float>(Kind::Float, "float"),
        Value<double>(Kind::Double, "double"),
        Value<std::string>(Kind::String, "string"),
        TypeDesc{Kind::Enum, "enum"},
        Value<Vec2>(Kind::Vec2, "Vec2"),
        Value<Vec3>(Kind::Vec3, "Vec3"),
        Value<Vec4>(Kind::Vec4, "Vec4"),
        Value<Quat>(Kind::Quat, "Quat"),
        Value<Color>(Kind::Color, "Color"),
        Value<Color8>(Kind::Color8, "Color8"),
        Value<Box3>(Kind::Box3, "Box3"),
        Value<Rect>(Kind::Rect, "Rect"),
        Value<Mat4>(Kind::Mat4, "Mat4"),
        Value<std::int8_t>(Kind::Int8, "sbyte"),
        Value<std::int16_t>(Kind::Int16, "short"),
        Value<std::uint16_t>(Kind::UInt16, "ushort"),
        Value<std::uint32_t>(Kind::UInt32, "uint"),
        Value<std::uint64_t>(Kind::UInt64, "ulong"),
        Value<char16_t>(Kind::Char, "char"),
        Value<Decimal>(Kind::Decimal, "decimal"),
        Value<DateTime>(Kind::DateTime, "DateTime"),
    };
    // Checks the number of rows, not their order: a row must sit at its Kind's value, as "enum"
    // does at index 7. A kind after DateTime, such as List, has no row here and must not be
    // passed.
    static_assert(sizeof(table) / sizeof(table[0]) == static_cast<std::size_t>(Kind::DateTime) + 1);
    return table[static_cast<int>(k)];
}
}  // namespace reflect_detail

void TypeDesc::ForEachField(void* owner, const std::function<void(const FieldDesc&, void*)>& fn) const {
    // The base part may sit at another address inside the object, so the pointer is adjusted
    // before the base's accessors use it.
    if (base) base->ForEachField(toBase ? toBase(owner) : owner, fn);
    for (const FieldDesc& f : fields) fn(f, owner);
}

const FieldDesc* TypeDesc::FindField(std::string_view fieldName, void* owner, void** fieldOwner) const {
    for (const FieldDesc& f : fields)
        if (f.name == fieldName) {
            if (fieldOwner) *fieldOwner = owner;
            return &f;
        }
    // Own fields were tried first, so a derived field hides a base field of the same name. A null
    // owner is fine when only the field's type is wanted; otherwise fieldOwner gets the adjusted
    // pointer that address() expects.
    if (base) return base->FindField(fieldName, owner && toBase ? toBase(owner) : owner, fieldOwner);
    return nullptr;
}

// With two enumerators of equal value, the first one listed gives the name.
const char* TypeDesc::EnumName(std::int32_t value) const {
    for (auto& [n, v] : enumerators)
        if (v == value) return n.c_str();
    return nullptr;
}

std::optional<std::int32_t> TypeDesc::EnumValue(std::string_view enumeratorName) const {
    for (auto& [n, v] : enumerators)
        if (n == enumeratorName) return v;
    return std::nullopt;
}

bool TypeDesc::IsA(const TypeDesc& other) const {
    for (const TypeDesc* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, const TypeDesc& (*)(), std::less<>> byName;
};
// Built on first use, because components register from static initializers in other source files,
// whose order is not fixed.
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

bool ComponentRegistry::Add(const TypeDesc& (*reflect)()) {
    // Runs before the lock is taken, so the record is already built when Find and All call the
    // function again while holding the mutex.
    const TypeDesc& d = reflect();
    std::lock_guard lock(Reg().mutex);
    // A second registration under the same name replaces the first.
    Reg().byName[d.name] = reflect;
    return true;
}

const TypeDesc* ComponentRegistry::Find(std::string_view name) {
    std::lock_guard lock(Reg().mutex);
    auto it = Reg().byName.find(name);
    return it == Reg().byName.end() ? nullptr : &it->second();
}

std::vector<const TypeDesc*> ComponentRegistry::All() {
    std::lock_guard lock(Reg().mutex);
    std::vector<const TypeDesc*> out;
    for (auto& [n, f] : Reg().byName) out.push_back(&f());
    return out;
}
