// The one reflection scheme: a per-type table of members (name, declared type,
// accessor). Scene files, templates, object copies, the binary object
// serializer and the authoring dump all walk these tables.
//
//   struct Data { float height = 1; static const TypeDesc& Reflect(); };
//   const TypeDesc& Data::Reflect() {
//       static const TypeDesc d = MakeRecord<Data>("Data", {HB_FIELD(Data, height)});
//       return d;
//   }
//   HB_ENUM(Mood, (Calm, 0), (Busy, 1))   // in a header: the enum and its record
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/DateTime.h"
#include "platform/Decimal.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"

class Component;

enum class Kind : std::uint8_t {
    Bool,
    Int32,
    Int64,
    UInt8,
    Float,
    Double,
    String,
    Enum,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Color8,
    Box3,
    Rect,
    Mat4,
    Int8,
    Int16,
    UInt16,
    UInt32,
    UInt64,
    Char,  // char16_t: one 16-bit text unit
    Decimal,
    DateTime,
    List,          // std::vector<item>
    Map,           // std::map<std::string, item>
    Optional,      // std::optional<item>: absent vs present
    Record,        // a plain record or a component
    ObjectRef,     // Ref<GameObject>
    ComponentRef,  // Ref<SomeComponent>
};

struct TypeDesc;

struct FieldDesc {
    std::string name;
    const TypeDesc* type;
    void* (*address)(void* owner);
};

struct TypeDesc {
    TypeDesc(Kind k, std::string n) : kind(k), name(std::move(n)) {}
    Kind kind;
    std::string name;

    // Enum: enumerators and the value's int access.
    std::vector<std::pair<std::string, std::int32_t>> enumerators;
    std::int32_t (*getEnum)(const void*) = nullptr;
    void (*setEnum)(void*, std::int32_t) = nullptr;

    // List and Optional: the item type and container operations.
    const TypeDesc* item = nullptr;
    std::size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, std::size_t) = nullptr;
    void* (*at)(void*, std::size_t) = nullptr;  // Optional: the held value
    // A list of bytes: the vector itself, so encoders move bytes in bulk
    // instead of one indirect call per byte.
    std::vector<std::uint8_t>* (*bytes)(void*) = nullptr;
    bool (*has)(const void*) = nullptr;
    void* (*emplace)(void*) = nullptr;
    void (*reset)(void*) = nullptr;
    // Map: entries in key order, and a new default value under a key (null
    // when the key is taken). `size` and `item` as for List.
    void (*forEachEntry)(const void*, const std::function<void(const std::string&, const void*)>&) = nullptr;
    void* (*insert)(void*, const std::string& key) = nullptr;

    // Record: own fields, then the base record's (reached through toBase).
    std::vector<FieldDesc> fields;
    const TypeDesc* base = nullptr;
    void* (*toBase)(void*) = nullptr;
    // Components: factory and the cast from Component* to this record.
    std::unique_ptr<Component> (*create)() = nullptr;
    void* (*fromComponent)(Component*) = nullptr;
    // Values (built-in kinds, enumerations, lists, maps, optionals and plain
    // records): a fresh default value, and copy.
    std::shared_ptr<void> (*makeDefault)() = nullptr;
    void (*copy)(void* dst, const void* src) = nullptr;

    // References: what the field may point at, and its accessors.
    bool (*accepts)(Object*) = nullptr;
    void (*assign)(void*, Object*) = nullptr;
    Object* (*get)(const void*) = nullptr;
    // For ComponentRef: picks the matching component on an object.
    Object* (*pickOn)(GameObject*) = nullptr;

    // Every field including inherited ones, base first, with the owner pointer
    // adjusted for the base.
    void ForEachField(void* owner, const std::function<void(const FieldDesc&, void*)>& fn) const;
    const FieldDesc* FindField(std::string_view fieldName, void* owner, void** fieldOwner) const;
    const char* EnumName(std::int32_t value) const;
    std::optional<std::int32_t> EnumValue(std::string_view enumeratorName) const;
    bool IsA(const TypeDesc& other) const;
};

template <class T>
const TypeDesc& TypeOf();

namespace reflect_detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using item = T;
};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using item = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using item = T;
};
template <class T>
concept HasReflect = requires {
    { T::Reflect() } -> std::same_as<const TypeDesc&>;
};
template <class T>
concept HasEnumReflect = std::is_enum_v<T> && requires(T* p) {
    { ReflectEnum(p) } -> std::same_as<const TypeDesc&>;
};

const TypeDesc& Builtin(Kind k);

template <class T>
void SetValueOps(TypeDesc& t) {
    if constexpr (std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>) {
        t.makeDefault = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
        t.copy = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
    }
}

template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {
    using item = T;
};

// A map keyed by a value with a one-to-one text form (stored as that text).
template <class K>
concept HasKeyText = requires(const K& k, std::string_view s) {
    { k.ToString() } -> std::convertible_to<std::string>;
    { K::FromString(s) } -> std::same_as<std::optional<K>>;
};
template <class T>
struct IsTextKeyedMap : std::false_type {};
template <class K, class T, class H, class E, class A>
requires HasKeyText<K>
struct IsTextKeyedMap<std::unordered_map<K, T, H, E, A>> : std::true_type {
    using key = K;
    using item = T;
};

template <class T>
const TypeDesc& ListOf() {
    using I = typename IsVector<T>::item;
    static const TypeDesc d = [] {
        TypeDesc t{Kind::List, "List<" + TypeOf<I>().name + ">"};
        t.item = &TypeOf<I>();
        t.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
        t.resize = [](void* p, std::size_t n) { static_cast<T*>(p)->resize(n); };
        t.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
        if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>)
            t.bytes = [](void* p) { return static_cast<std::vector<std::uint8_t>*>(p); };
        SetValueOps<T>(t);
        return t;
    }();
    return d;
}
template <class T>
const TypeDesc& OptionalOf() {
    using I = typename IsOptional<T>::item;
    static const TypeDesc d = [] {
        TypeDesc t{Kind::Optional, TypeOf<I>().name + "?"};
        t.item = &TypeOf<I>();
        t.has = [](const void* p) { return static_cast<const T*>(p)->has_value(); };
        t.emplace = [](void* p) -> void* { return &static_cast<T*>(p)->emplace(); };
        t.reset = [](void* p) { static_cast<T*>(p)->reset(); };
        t.at = [](void* p, std::size_t) -> void* { return &**static_cast<T*>(p); };
        SetValueOps<T>(t);
        return t;
    }();
    return d;
}
template <class T>
const TypeDesc& MapOf() {
    using I = typename IsStringMap<T>::item;
    static const TypeDesc d = [] {
        TypeDesc t{Kind::Map, "Map<string," + TypeOf<I>().name + ">"};
        t.item = &TypeOf<I>();
        t.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
        t.forEachEntry = [](const void* p, const std::function<void(const std::string&, const void*)>& fn) {
            for (const auto& [k, v] : *static_cast<const T*>(p)) fn(k, &v);
        };
        t.insert = [](void* p, const std::string& key) -> void* {
            auto [it, added] = static_cast<T*>(p)->try_emplace(key);
            return added ? &it->second : nullptr;
        };
        SetValueOps<T>(t);
        return t;
    }();
    return d;
}
template <class T>
const TypeDesc& TextKeyedMapOf() {
    using K = typename IsTextKeyedMap<T>::key;
    using I = typename IsTextKeyedMap<T>::item;
    static const TypeDesc d = [] {
        TypeDesc t{Kind::Map, "Map<" + TypeOf<K>().name + "," + TypeOf<I>().name + ">"};
        t.item = &TypeOf<I>();
        t.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
        // In key-text order, so one map always gives the same bytes.
        t.forEachEntry = [](const void* p, const std::function<void(const std::string&, const void*)>& fn) {
            std::vector<std::pair<std::string, const I*>> entries;
            for (const auto& [k, v] : *static_cast<const T*>(p)) entries.emplace_back(k.ToString(), &v);
            std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.first < b.first; });
            for (const auto& [k, v] : entries) fn(k, v);
        };
        // Null for a repeated key, as for text keys; text that names no key throws.
        t.insert = [](void* p, const std::string& text) -> void* {
            std::optional<K> key = K::FromString(text);
            if (!key) throw std::invalid_argument("\"" + text + "\" is not a " + TypeOf<K>().name + " key");
            auto [it, added] = static_cast<T*>(p)->try_emplace(*key);
            return added ? &it->second : nullptr;
        };
        SetValueOps<T>(t);
        return t;
    }();
    return d;
}
template <class T>
const TypeDesc& RefOf() {
    using I = typename IsRef<T>::item;
    static const TypeDesc d = [] {
        constexpr bool isObject = std::is_same_v<I, GameObject>;
        TypeDesc t{isObject ? Kind::ObjectRef : Kind::ComponentRef, isObject ? "GameObject" : "Component"};
        t.accepts = [](Object* o) { return o == nullptr || dynamic_cast<I*>(o) != nullptr; };
        t.assign = [](void* p, Object* o) { static_cast<T*>(p)->Reset(dynamic_cast<I*>(o)); };
        t.get = [](const void* p) -> Object* { return static_cast<const T*>(p)->Get(); };
        if constexpr (!isObject)
            t.pickOn = [](GameObject* g) -> Object* { return g ? g->template GetComponent<I>() : nullptr; };
        return t;
    }();
    return d;
}
}  // namespace reflect_detail

template <class T>
const TypeDesc& TypeOf() {
    using namespace reflect_detail;
    if constexpr (std::is_same_v<T, bool>)
        return Builtin(Kind::Bool);
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return Builtin(Kind::Int32);
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return Builtin(Kind::Int64);
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return Builtin(Kind::UInt8);
    else if constexpr (std::is_same_v<T, float>)
        return Builtin(Kind::Float);
    else if constexpr (std::is_same_v<T, double>)
        return Builtin(Kind::Double);
    else if constexpr (std::is_same_v<T, std::string>)
        return Builtin(Kind::String);
    else if constexpr (std::is_same_v<T, Vec2>)
        return Builtin(Kind::Vec2);
    else if constexpr (std::is_same_v<T, Vec3>)
        return Builtin(Kind::Vec3);
    else if constexpr (std::is_same_v<T, Vec4>)
        return Builtin(Kind::Vec4);
    else if constexpr (std::is_same_v<T, Quat>)
        return Builtin(Kind::Quat);
    else if constexpr (std::is_same_v<T, Color>)
        return Builtin(Kind::Color);
    else if constexpr (std::is_same_v<T, Color8>)
        return Builtin(Kind::Color8);
    else if constexpr (std::is_same_v<T, Box3>)
        return Builtin(Kind::Box3);
    else if constexpr (std::is_same_v<T, Rect>)
        return Builtin(Kind::Rect);
    else if constexpr (std::is_same_v<T, Mat4>)
        return Builtin(Kind::Mat4);
    else if constexpr (std::is_same_v<T, std::int8_t>)
        return Builtin(Kind::Int8);
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return Builtin(Kind::Int16);
    else if constexpr (std::is_same_v<T, std::uint16_t>)
        return Builtin(Kind::UInt16);
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return Builtin(Kind::UInt32);
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        return Builtin(Kind::UInt64);
    else if constexpr (std::is_same_v<T, char16_t>)
        return Builtin(Kind::Char);
    else if constexpr (std::is_same_v<T, Decimal>)
        return Builtin(Kind::Decimal);
    else if constexpr (std::is_same_v<T, DateTime>)
        return Builtin(Kind::DateTime);
    else if constexpr (IsVector<T>::value)
        return ListOf<T>();
    else if constexpr (IsStringMap<T>::value)
        return MapOf<T>();
    else if constexpr (IsTextKeyedMap<T>::value)
        return TextKeyedMapOf<T>();
    else if constexpr (IsOptional<T>::value)
        return OptionalOf<T>();
    else if constexpr (IsRef<T>::value)
        return RefOf<T>();
    else if constexpr (HasEnumReflect<T>)
        return ReflectEnum(static_cast<T*>(nullptr));
    else if constexpr (HasReflect<T>)
        return T::Reflect();
    else
        static_assert(sizeof(T) == 0, "type has no reflection record");
}

template <class T, auto M>
void* FieldAddress(void* owner) {
    return &(static_cast<T*>(owner)->*M);
}

template <class T, auto M>
FieldDesc MakeField(const char* name) {
    using F = std::remove_cvref_t<decltype(std::declval<T&>().*M)>;
    return FieldDesc{name, &TypeOf<F>(), &FieldAddress<T, M>};
}
#define HB_FIELD(T, member) MakeField<T, &T::member>(#member)

template <class T>
TypeDesc MakeRecord(const char* name, std::vector<FieldDesc> fields) {
    TypeDesc t{Kind::Record, name};
    t.fields = std::move(fields);
    if constexpr (std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>) {
        t.makeDefault = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
        t.copy = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
    }
    return t;
}

// A component record; `Base` is the registered base component (or Component).
template <class T, class Base>
TypeDesc MakeComponentRecord(const char* name, std::vector<FieldDesc> fields) {
    TypeDesc t{Kind::Record, name};
    t.fields = std::move(fields);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        t.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    t.fromComponent = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
    if constexpr (!std::is_same_v<Base, Component>) {
        t.base = &Base::Reflect();
        t.toBase = [](void* p) -> void* { return static_cast<Base*>(static_cast<T*>(p)); };
    }
    return t;
}

template <class E>
TypeDesc MakeEnum(const char* name, std::vector<std::pair<std::string, std::int32_t>> values) {
    static_assert(sizeof(E) == 4, "stored enumerations are 32-bit");
    TypeDesc t{Kind::Enum, name};
    t.enumerators = std::move(values);
    t.getEnum = [](const void* p) { return static_cast<std::int32_t>(*static_cast<const E*>(p)); };
    t.setEnum = [](void* p, std::int32_t v) { *static_cast<E*>(p) = static_cast<E>(v); };
    reflect_detail::SetValueOps<E>(t);
    return t;
}

// One list for an enumeration's code and its record: HB_ENUM(Mood, (Calm, 0),
// (Busy, 1)) declares `enum class Mood : std::int32_t { Calm = 0, Busy = 1 }`
// and its record at namespace scope; HB_NESTED_ENUM(Owner, Mood, ...) does
// the same inside class Owner (the record is a friend, found by ADL, named
// "Owner::Mood"). Adding an enumerator is one edit.
#define HB_PP_PARENS ()
#define HB_PP_EXPAND(...) HB_PP_EXPAND3(HB_PP_EXPAND3(HB_PP_EXPAND3(HB_PP_EXPAND3(__VA_ARGS__))))
#define HB_PP_EXPAND3(...) HB_PP_EXPAND2(HB_PP_EXPAND2(HB_PP_EXPAND2(HB_PP_EXPAND2(__VA_ARGS__))))
#define HB_PP_EXPAND2(...) HB_PP_EXPAND1(HB_PP_EXPAND1(HB_PP_EXPAND1(HB_PP_EXPAND1(__VA_ARGS__))))
#define HB_PP_EXPAND1(...) __VA_ARGS__
#define HB_PP_FOR_EACH(macro, ...) __VA_OPT__(HB_PP_EXPAND(HB_PP_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define HB_PP_FOR_EACH_STEP(macro, first, ...) \
    macro first __VA_OPT__(HB_PP_FOR_EACH_AGAIN HB_PP_PARENS(macro, __VA_ARGS__))
#define HB_PP_FOR_EACH_AGAIN() HB_PP_FOR_EACH_STEP
#define HB_ENUM_ENUMERATOR(name, value) name = value,
#define HB_ENUM_ENTRY(name, value) {#name, value},

#define HB_ENUM(E, ...)                                                                          \
    enum class E : std::int32_t { HB_PP_FOR_EACH(HB_ENUM_ENUMERATOR, __VA_ARGS__) };             \
    inline const TypeDesc& ReflectEnum(E*) {                                                     \
        static const TypeDesc d = MakeEnum<E>(#E, {HB_PP_FOR_EACH(HB_ENUM_ENTRY, __VA_ARGS__)}); \
        return d;                                                                                \
    }
#define HB_NESTED_ENUM(Owner, E, ...)                                                                        \
    enum class E : std::int32_t { HB_PP_FOR_EACH(HB_ENUM_ENUMERATOR, __VA_ARGS__) };                         \
    friend const TypeDesc& ReflectEnum(E*) {                                                                 \
        static const TypeDesc d = MakeEnum<E>(#Owner "::" #E, {HB_PP_FOR_EACH(HB_ENUM_ENTRY, __VA_ARGS__)}); \
        return d;                                                                                            \
    }

// Registry of component types by name, for scene files.
class ComponentRegistry {
public:
    static bool Add(const TypeDesc& (*reflect)());
    static const TypeDesc* Find(std::string_view name);
    static std::vector<const TypeDesc*> All();
};

// Inside a component class: `HB_COMPONENT(MyComponent)`.
#define HB_COMPONENT(T)                                          \
public:                                                          \
    static const TypeDesc& Reflect();                            \
    const TypeDesc* Type() const override { return &Reflect(); } \
                                                                 \
private:

// In the component's .cpp: the record and its registration by name.
#define HB_REGISTER_COMPONENT(T, Base, ...)                                        \
    const TypeDesc& T::Reflect() {                                                 \
        static const TypeDesc d = MakeComponentRecord<T, Base>(#T, {__VA_ARGS__}); \
        return d;                                                                  \
    }                                                                              \
    [[maybe_unused]] static const bool hb_registered_##T = ComponentRegistry::Add(&T::Reflect);
