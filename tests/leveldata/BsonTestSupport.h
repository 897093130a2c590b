/*
 * Converts between hex text and byte vectors for the serializer tests. Hex and Name build pieces,
 * Cat joins them into one expected encoding, and ToHex turns bytes back into text so that failures
 * are readable.
 */
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace bsontest {

using Bytes = std::vector<std::uint8_t>;

// "1B 26 00" -> bytes; spaces are ignored.
inline Bytes Hex(std::string_view hex) {
    Bytes out;
    // Holds the high digit until its partner arrives, -1 when none is waiting: "1B" keeps 1, then
    // pushes 1 * 16 + 11 = 27.
    int nibble = -1;
    for (char c : hex) {
        int v = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                         : -1;
        if (v < 0) continue;
        if (nibble < 0) {
            nibble = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(nibble * 16 + v));
            nibble = -1;
        }
    }
    return out;
}

// A name as stored: its byte count (below 128 here) and its bytes.
inline Bytes Name(std::string_view s) {
    Bytes out;
    out.reserve(s.size() + 1);
    out.push_back(static_cast<std::uint8_t>(s.size()));
    for (char c : s) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline std::string ToHex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (std::uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%02X ", x);
        s += buf;
    }
    // Drops the space after the last byte; popping from an empty string would be undefined.
    if (!s.empty()) s.pop_back();
    return s;
}

}  // namespace bsontest
