// Content equality and hashing of byte strings (Bson::ByteArrayComparer).
// Also usable directly as the hash and equality of an unordered container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class BsonByteArrayComparer {
public:
    using Bytes = std::vector<std::uint8_t>;

    // A new comparer on every call.
    static BsonByteArrayComparer Default() { return {}; }

    // Null stands for an absent array: two absent arrays are equal, an absent
    // and a present one are not.
    bool Equals(const Bytes* left, const Bytes* right) const;
    // Throws std::invalid_argument naming "obj" for an absent array. Running
    // sums a (of the bytes) and b (of a), 32-bit wrapping; the hash is a ^ b.
    std::int32_t GetHashCode(const Bytes* bytes) const;

    bool operator()(const Bytes& left, const Bytes& right) const { return Equals(&left, &right); }
    std::size_t operator()(const Bytes& bytes) const { return static_cast<std::uint32_t>(GetHashCode(&bytes)); }
};
