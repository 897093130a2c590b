/*
 * Wraps one JSON object and notes each key that Get() looks up and finds. The typed readers all go
 * through Get(), which lets Finish() tell the unread fields apart once the caller is done. Errors
 * go through Fail(), which adds the file and pointer and throws. The object and file name are held
 * by reference, so both must outlive the reader.
 */
#include "musicsynth/JsonFields.h"

#include <cmath>
#include <sstream>

#include "musicsynth/RecipeError.h"

namespace musicsynth {

JsonFields::JsonFields(const nlohmann::json& value, std::string pointer, const std::string& file)
    : m_value(value), m_pointer(std::move(pointer)), m_file(file) {
    // Uses the members because `pointer` has already been moved from.
    if (!value.is_object()) throw RecipeError(m_file, m_pointer, "must be an object");
}

// Does not mark the field as read, so a field that is only tested here is still refused by
// Finish().
bool JsonFields::Has(std::string_view key) const { return m_value.contains(key); }

const nlohmann::json* JsonFields::Get(std::string_view key) {
    auto it = m_value.find(key);
    if (it == m_value.end()) return nullptr;
    m_read.emplace(key);
    return &*it;
}

const nlohmann::json& JsonFields::Require(std::string_view key) {
    const nlohmann::json* v = Get(key);
    if (!v) Fail(key, "is required");
    return *v;
}

// Both limits are allowed values. The fallback is returned as given, without a range check.
double JsonFields::Number(std::string_view key, double min, double max, std::optional<double> fallback) {
    const nlohmann::json* v = Get(key);
    if (!v) {
        if (!fallback) Fail(key, "is required");
        return *fallback;
    }
    const std::string range = "from " + Format(min) + " to " + Format(max);
    if (!v->is_number()) Fail(key, "must be a number " + range);
    const double d = v->get<double>();
    if (!std::isfinite(d) || d < min || d > max) Fail(key, "must be a number " + range + ", not " + v->dump());
    return d;
}

int JsonFields::Integer(std::string_view key, int min, int max, std::optional<int> fallback) {
    const nlohmann::json* v = Get(key);
    if (!v) {
        if (!fallback) Fail(key, "is required");
        return *fallback;
    }
    const std::string range = "from " + std::to_string(min) + " to " + std::to_string(max);
    // A number written as 3.0 counts as whole, 3.5 does not.
    if (!v->is_number_integer() && !(v->is_number_float() && v->get<double>() == std::floor(v->get<double>())))
        Fail(key, "must be a whole number " + range + ", not " + v->dump());
    const double d = v->get<double>();
    // The range is tested while the value is still a double, so a huge number is refused before
    // the cast to int could overflow.
    if (d < min || d > max) Fail(key, "must be a whole number " + range + ", not " + v->dump());
    return static_cast<int>(d);
}

std::string JsonFields::Text(std::string_view key, std::optional<std::string> fallback) {
    const nlohmann::json* v = Get(key);
    if (!v) {
        if (!fallback) Fail(key, "is required");
        return *fallback;
    }
    if (!v->is_string()) Fail(key, "must be a text, not " + v->dump());
    return v->get<std::string>();
}

std::string JsonFields::Choice(std::string_view key, std::initializer_list<std::string_view> choices,
                               std::optional<std::string> fallback) {
    std::string names;
    for (std::string_view c : choices) names += (names.empty() ? "" : ", ") + std::string(c);
    const nlohmann::json* v = Get(key);
    if (!v) {
        if (!fallback) Fail(key, "is required (one of " + names + ")");
        return *fallback;
    }
    if (v->is_string())
        for (std::string_view c : choices)
            if (v->get<std::string>() == c) return std::string(c);
    // Fail() does not return, so no value is needed after it.
    Fail(key, "must be one of " + names + ", not " + v->dump());
}

// Call it after the last read. It stops at the first unread field, so several misspelt names
// surface one at a time.
void JsonFields::Finish() const {
    for (const auto& [key, _] : m_value.items())
        if (!m_read.contains(key)) Fail(key, "is not a known field here");
}

std::string JsonFields::PointerTo(std::string_view key) const { return Append(m_pointer, key); }

void JsonFields::Fail(std::string_view key, const std::string& reason) const {
    throw RecipeError(m_file, PointerTo(key), reason);
}

// Escapes in a single pass, so the '~' it adds is not escaped again: "a/b~c" becomes "a~1b~0c".
std::string JsonFields::Append(const std::string& pointer, std::string_view key) {
    std::string out = pointer + "/";
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string JsonFields::Append(const std::string& pointer, std::size_t index) {
    return pointer + "/" + std::to_string(index);
}

std::string JsonFields::Format(double value) {
    std::ostringstream s;
    // Ten significant digits keep limits readable: 0.5 prints as "0.5" and 20000.0 as "20000".
    s.precision(10);
    s << value;
    return s.str();
}

}  // namespace musicsynth
