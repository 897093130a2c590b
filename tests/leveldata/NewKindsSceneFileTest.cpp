// The reflection kinds the serializer added (8/16-bit, unsigned, char,
// decimal, date, text-keyed map) read and write in scene-file JSON too.
#include <gtest/gtest.h>

#include "BsonTestRecords.h"
#include "platform/SceneFile.h"

using namespace bsontest;

namespace {

// The unsigned values lie above the signed limits of their width, for example 4000000000 against
// 2147483647, so a detour through a signed type would show.
TEST(NewKindsSceneFile, ValuesComeBackFromTheirJson) {
    Everything e;
    e.i8 = -5;
    e.u16 = 65535;
    e.u32 = 4000000000u;
    e.u64 = 18000000000000000000ull;
    e.ch = u'\u20AC';
    e.dec = *Decimal::Parse("-0.0025");
    e.when = *DateTime::FromParts(2001, 2, 3, 4, 5, 6, 789, DateTimeKind::Utc);
    e.weights = {{"a", 1.5f}, {"b", -2}};
    e.named = {{"x", Inner{1, "one"}}, {"y", std::nullopt}};
    nlohmann::json j = SceneFile::ValueToJson(Everything::Reflect(), &e);
    // A decimal is written as text, which keeps its digits exact, while a char becomes its numeric
    // code.
    EXPECT_EQ(j["dec"], "-0.0025");
    // 789 milliseconds are padded to seven fraction digits, and the Z marks the time as UTC.
    EXPECT_EQ(j["when"], "2001-02-03T04:05:06.7890000Z");
    EXPECT_EQ(j["ch"], 0x20AC);
    EXPECT_EQ(j["weights"]["b"], -2.0);
    EXPECT_TRUE(j["named"]["y"].is_null());

    Everything back;
    back.weights = {{"stale", 9}};  // a read replaces the whole map
    SceneFile::ValueFromJson(Everything::Reflect(), &back, j, "test.json", "");
    EXPECT_TRUE(back == e);
}

TEST(NewKindsSceneFile, OutOfRangeAndMalformedValuesAreRefused) {
    struct Case {
        const char* field;
        nlohmann::json value;
    };
    // Most integers here lie just past a limit, such as 128 for i8 or 4294967296 for u32. A
    // decimal must be text, so the number 1.5 is refused, and February 30 fails although its form
    // is right.
    const Case cases[] = {
        {"i8", 128},
        {"i8", -129},
        {"u8", 256},
        {"u16", -1},
        {"u32", 4294967296LL},
        {"u64", -1},
        {"i16", 40000},
        {"ch", 70000},
        {"dec", "1.2.3"},
        {"dec", 1.5},
        {"when", "2001-02-30T00:00:00Z"},
        {"when", 5},
        {"weights", "heavy"},
        {"weights", {{"a", "x"}}},
    };
    for (const Case& c : cases) {
        // A fresh record for each case keeps a partly finished read from reaching the next one.
        Everything e;
        nlohmann::json j = {{c.field, c.value}};
        EXPECT_THROW(SceneFile::ValueFromJson(Everything::Reflect(), &e, j, "test.json", ""), SceneFileError)
            << c.field << " = " << c.value.dump();
    }
    Everything e;
    // The exact limits are still accepted.
    SceneFile::ValueFromJson(Everything::Reflect(), &e, {{"u64", 18446744073709551615ULL}, {"i8", -128}}, "t", "");
    EXPECT_EQ(e.u64, 18446744073709551615ULL);
    EXPECT_EQ(e.i8, -128);
}

}  // namespace
