/*
 * Compares byte strings by content and hashes them, so equal contents give equal hashes.
 */
#include "leveldata/BsonByteArrayComparer.h"

#include <algorithm>
#include <stdexcept>

bool BsonByteArrayComparer::Equals(const Bytes* left, const Bytes* right) const {
    if (!left || !right) return !left && !right;
    if (left == right) return true;
    if (left->size() != right->size()) return false;
    return std::equal(left->begin(), left->end(), right->begin());
}

std::int32_t BsonByteArrayComparer::GetHashCode(const Bytes* bytes) const {
    if (!bytes) throw std::invalid_argument("Value cannot be null: obj");
    // The second sum makes order count: {1, 2} ends with a=3, b=4 and gives 7, {2, 1} with a=3,
    // b=5 gives 6.
    std::uint32_t a = 0, b = 0;
    for (std::uint8_t x : *bytes) {
        a += x;
        b += a;
    }
    return static_cast<std::int32_t>(a ^ b);
}
