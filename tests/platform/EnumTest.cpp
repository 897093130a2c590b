/*
 * Declares one enum at namespace scope and one inside a struct, then checks at compile time the
 * values the macros produce and at run time the descriptions TypeOf returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Reflection.h"

namespace enumtest {
HB_ENUM(Gap, (Low, -2), (Zero, 0), (High, 9))

struct Owner {
    HB_NESTED_ENUM(Owner, Phase, (Start, 0), (Run, 1), (End, 5))
    Phase phase = Phase::Run;
};
}  // namespace enumtest

using enumtest::Gap;
using enumtest::Owner;

// One list makes both the enumerators and the record; they cannot drift.
TEST(Enum, OneListDeclaresTheValuesAndTheirRecord) {
    static_assert(sizeof(Gap) == 4 && static_cast<int>(Gap::Low) == -2 && static_cast<int>(Gap::High) == 9);
    static_assert(static_cast<int>(Owner::Phase::End) == 5);
    const TypeDesc& gap = TypeOf<Gap>();
    EXPECT_EQ(gap.name, "Gap");
    // Pairs keep the order of the list, and negative values and gaps survive as written.
    EXPECT_EQ(gap.enumerators,
              (std::vector<std::pair<std::string, std::int32_t>>{{"Low", -2}, {"Zero", 0}, {"High", 9}}));
    const TypeDesc& phase = TypeOf<Owner::Phase>();
    EXPECT_EQ(phase.name, "Owner::Phase");
    EXPECT_STREQ(phase.EnumName(5), "End");
    // 2 lies in the gap between Run (1) and End (5), so it has no name and gives null.
    EXPECT_EQ(phase.EnumName(2), nullptr);
}
