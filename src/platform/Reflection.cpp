#include "platform/Reflection.h"

#include <map>
#include <mutex>

namespace reflect_detail {
const TypeDesc& Builtin(Kind k) {
    static const TypeDesc table[] = {
        {Kind::Bool, "bool"},   {Kind::Int32, "int"},      {Kind::Int64, "long"},     {Kind::UInt8, "byte"},
        {Kind::Float, "float"}, {Kind::Double, "double"},  {Kind::String, "string"},  {Kind::Enum, "enum"},
        {Kind::Vec2, "Vec2"},   {Kind::Vec3, "Vec3"},      {Kind::Vec4, "Vec4"},      {Kind::Quat, "Quat"},
        {Kind::Color, "Color"}, {Kind::Color8, "Color8"},  {Kind::Box3, "Box3"},      {Kind::Rect, "Rect"},
        {Kind::Mat4, "Mat4"},
    };
    return table[static_cast<int>(k)];
}
}  // namespace reflect_detail

void TypeDesc::ForEachField(void* owner, const std::function<void(const FieldDesc&, void*)>& fn) const {
    if (base) base->ForEachField(toBase ? toBase(owner) : owner, fn);
    for (const FieldDesc& f : fields) fn(f, owner);
}

const FieldDesc* TypeDesc::FindField(const std::string& fieldName, void* owner, void** fieldOwner) const {
    for (const FieldDesc& f : fields)
        if (f.name == fieldName) {
            if (fieldOwner) *fieldOwner = owner;
            return &f;
        }
    if (base) return base->FindField(fieldName, owner && toBase ? toBase(owner) : owner, fieldOwner);
    return nullptr;
}

const char* TypeDesc::EnumName(std::int32_t value) const {
    for (auto& [n, v] : enumerators)
        if (v == value) return n.c_str();
    return nullptr;
}

std::optional<std::int32_t> TypeDesc::EnumValue(const std::string& enumeratorName) const {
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
    std::map<std::string, const TypeDesc& (*)()> byName;
};
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

bool ComponentRegistry::Add(const TypeDesc& (*reflect)()) {
    const TypeDesc& d = reflect();
    std::lock_guard lock(Reg().mutex);
    Reg().byName[d.name] = reflect;
    return true;
}

const TypeDesc* ComponentRegistry::Find(const std::string& name) {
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
