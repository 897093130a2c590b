// A 128-bit decimal number: a 96-bit unsigned coefficient, a power-of-ten
// scale (0 to 28) and a sign. Value = (-1)^sign * coefficient / 10^scale.
// Kept exactly as stored; it is data, not arithmetic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Decimal {
    std::uint32_t lo = 0;
    std::uint32_t mid = 0;
    std::uint32_t hi = 0;
    // Bits 16 to 23: scale; bit 31: sign; all other bits 0.
    std::uint32_t flags = 0;

    constexpr bool operator==(const Decimal&) const = default;

    static constexpr std::uint32_t kSignBit = 0x80000000u;
    static constexpr int kMaxScale = 28;

    int scale() const { return static_cast<int>((flags >> 16) & 0xFF); }
    bool negative() const { return (flags & kSignBit) != 0; }
    // A flags word with only the scale and sign bits, and a scale of at most 28.
    static bool ValidFlags(std::uint32_t flags);

    // Exact decimal text: "-12.50" keeps its trailing zero (it is in the scale).
    std::string ToString() const;
    // "[-]digits[.digits]" with at most 28 digits after the point and a
    // coefficient that fits 96 bits; anything else is empty.
    static std::optional<Decimal> Parse(std::string_view text);
};
