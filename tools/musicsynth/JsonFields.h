// Typed reads of one JSON object of a recipe. Every failure names the file and
// the JSON pointer of the value at fault; Finish() refuses fields nobody read,
// so that a misspelt name is an error rather than a silent default.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace musicsynth {

class JsonFields {
public:
    // Refuses `value` unless it is an object.
    JsonFields(const nlohmann::json& value, std::string pointer, const std::string& file);

    bool Has(std::string_view key) const;
    // The raw value (marked as read), or null when absent.
    const nlohmann::json* Get(std::string_view key);
    const nlohmann::json& Require(std::string_view key);

    // Absent fields take `fallback`; without one they are required.
    double Number(std::string_view key, double min, double max, std::optional<double> fallback = std::nullopt);
    int Integer(std::string_view key, int min, int max, std::optional<int> fallback = std::nullopt);
    std::string Text(std::string_view key, std::optional<std::string> fallback = std::nullopt);
    std::string Choice(std::string_view key, std::initializer_list<std::string_view> choices,
                       std::optional<std::string> fallback = std::nullopt);

    // Reads the object `key`, when present, with `read(JsonFields&)` and then
    // refuses the fields it left unread. True when it was present.
    template <class Read>
    bool Nested(std::string_view key, Read&& read) {
        const nlohmann::json* v = Get(key);
        if (!v) return false;
        JsonFields inner(*v, PointerTo(key), m_file);
        read(inner);
        inner.Finish();
        return true;
    }

    // Refuses any field that was not read.
    void Finish() const;

    const std::string& pointer() const { return m_pointer; }
    const std::string& file() const { return m_file; }
    std::string PointerTo(std::string_view key) const;
    [[noreturn]] void Fail(std::string_view key, const std::string& reason) const;

    // The pointer of `key` below `pointer`, escaped as JSON pointers require.
    static std::string Append(const std::string& pointer, std::string_view key);
    static std::string Append(const std::string& pointer, std::size_t index);
    // A number as the error messages print it (no trailing zeros).
    static std::string Format(double value);

private:
    const nlohmann::json& m_value;
    std::string m_pointer;
    const std::string& m_file;
    std::set<std::string, std::less<>> m_read;
};

}  // namespace musicsynth
