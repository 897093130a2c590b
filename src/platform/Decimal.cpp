/*
 * Converts the 96-bit coefficient to and from decimal text by long arithmetic on its three 32-bit
 * words. The scale only places the point, so trailing zeros survive a round trip: "12.50" is
 * coefficient 1250 with scale 2.
 */
#include "platform/Decimal.h"

#include <algorithm>

bool Decimal::ValidFlags(std::uint32_t f) {
    if ((f & ~(kSignBit | 0x00FF0000u)) != 0) return false;
    return ((f >> 16) & 0xFF) <= static_cast<std::uint32_t>(kMaxScale);
}

std::string Decimal::ToString() const {
    std::uint32_t words[3] = {hi, mid, lo};
    std::string digits;
    // Repeated division of the 96-bit coefficient by 10, high word first.
    while (words[0] || words[1] || words[2]) {
        std::uint64_t rem = 0;
        for (std::uint32_t& w : words) {
            // The remainder is below 10, so each quotient fits 32 bits.
            std::uint64_t cur = (rem << 32) | w;
            w = static_cast<std::uint32_t>(cur / 10);
            rem = cur % 10;
        }
        digits.push_back(static_cast<char>('0' + rem));
    }
    // Caps an invalid scale, then pads until a digit stands before the point: coefficient 5 with
    // scale 2 becomes "005", then "0.05". Zero, which yields no digits above, also gets its "0"
    // here.
    int s = std::min(scale(), kMaxScale);
    while (static_cast<int>(digits.size()) <= s) digits.push_back('0');
    std::reverse(digits.begin(), digits.end());
    if (s > 0) digits.insert(digits.end() - s, '.');
    if (negative()) digits.insert(digits.begin(), '-');
    return digits;
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    Decimal d;
    bool neg = false;
    if (!text.empty() && text.front() == '-') {
        neg = true;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int s = 0;
    bool point = false, anyDigit = false;
    std::uint32_t words[3] = {0, 0, 0};  // lo, mid, hi
    for (char c : text) {
        if (c == '.') {
            if (point) return std::nullopt;
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        anyDigit = true;
        if (point && ++s > kMaxScale) return std::nullopt;
        std::uint64_t carry = static_cast<std::uint64_t>(c - '0');
        // Multiplies by 10 and adds the digit, low word first; a carry left after the high word
        // means the coefficient exceeds 96 bits.
        for (std::uint32_t& w : words) {
            std::uint64_t cur = static_cast<std::uint64_t>(w) * 10 + carry;
            w = static_cast<std::uint32_t>(cur);
            carry = cur >> 32;
        }
        if (carry) return std::nullopt;
    }
    if (!anyDigit || text.back() == '.') return std::nullopt;
    d.lo = words[0];
    d.mid = words[1];
    d.hi = words[2];
    d.flags = (static_cast<std::uint32_t>(s) << 16) | (neg ? kSignBit : 0);
    return d;
}
