// The values that cross the host bridge, as arguments and results of host
// operations. Header-only so that a plug-in library needs no symbol of ours.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/HostBridgeError.h"
#include "platform/HostObject.h"

// Kinds of values, and of declared parameters. `Any` is only a parameter kind.
enum class HostType { Null, Bool, Int, Double, String, StringMap, Object, Any };

using HostStringMap = std::map<std::string, std::string>;

inline const char* HostTypeName(HostType type) {
    switch (type) {
        case HostType::Null:
            return "null";
        case HostType::Bool:
            return "bool";
        case HostType::Int:
            return "int";
        case HostType::Double:
            return "double";
        case HostType::String:
            return "string";
        case HostType::StringMap:
            return "string map";
        case HostType::Object:
            return "object";
        case HostType::Any:
            return "any";
    }
    return "?";
}

class HostValue {
public:
    HostValue() = default;
    HostValue(std::nullptr_t) {}
    HostValue(bool v) : m_value(v) {}
    HostValue(int v) : m_value(v) {}
    HostValue(double v) : m_value(v) {}
    HostValue(const char* v) : m_value(std::string(v)) {}
    HostValue(std::string v) : m_value(std::move(v)) {}
    HostValue(HostStringMap v) : m_value(std::move(v)) {}
    HostValue(HostObject v) : m_value(std::move(v)) {}
    // An absent text is null.
    HostValue(const std::optional<std::string>& v) {
        if (v) m_value = *v;
    }

    HostType Type() const { return static_cast<HostType>(m_value.index()); }
    bool IsNull() const { return Type() == HostType::Null; }

    // Typed reads; a value of another kind is a HostBridgeError.
    bool AsBool() const { return Get<bool>(HostType::Bool); }
    int AsInt() const { return Get<int>(HostType::Int); }
    double AsDouble() const { return Get<double>(HostType::Double); }
    const std::string& AsString() const { return Get<std::string>(HostType::String); }
    const HostStringMap& AsStringMap() const { return Get<HostStringMap>(HostType::StringMap); }
    const HostObject& AsObject() const { return Get<HostObject>(HostType::Object); }
    // Null reads as absent.
    std::optional<std::string> AsOptionalString() const {
        if (IsNull()) return std::nullopt;
        return AsString();
    }

    friend bool operator==(const HostValue& a, const HostValue& b) { return a.m_value == b.m_value; }

private:
    // Order matches HostType.
    using Storage = std::variant<std::monostate, bool, int, double, std::string, HostStringMap, HostObject>;

    template <class T>
    const T& Get(HostType wanted) const {
        if (const T* v = std::get_if<T>(&m_value)) return *v;
        throw HostBridgeError(std::string("host value is ") + HostTypeName(Type()) + ", expected " +
                              HostTypeName(wanted));
    }

    Storage m_value;
};

using HostArgs = std::vector<HostValue>;

// Whether a parameter of kind `param` takes `value`. Null stands for an absent
// text, map or object, as it would on a managed host; never for a bool or number.
inline bool HostAccepts(HostType param, const HostValue& value) {
    if (param == HostType::Any) return true;
    if (value.IsNull()) return param == HostType::String || param == HostType::StringMap || param == HostType::Object;
    return value.Type() == param;
}
