// Encoded bytes as readable JSON, without knowing the record type: what the
// tags say, member names as keys. For the authoring tool's dump.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>

class BsonJson {
public:
    // One value from the start of `bytes`; the whole input must be that value
    // (trailing bytes are a BsonFormatError), and damaged input throws as the
    // reader does. Numbers are JSON numbers (non-finite ones the strings
    // "NaN", "Infinity", "-Infinity"); chars, decimals and dates are text;
    // shared value types are arrays of their numbers; an absent value is null.
    // With `nested`, a list of bytes that holds one whole encoded record or
    // list (an element's settings in a level map table) is shown as
    // {"bson": <that value>}.
    static nlohmann::ordered_json ToJson(std::span<const std::uint8_t> bytes, bool nested);

    // Containers nested deeper than this are refused rather than followed.
    static constexpr int kMaxDepth = 200;
};
