/*
 * Feeds hand-written, nested and random encodings to BsonJson::ToJson and compares the dumped JSON
 * or the exception. The second argument decides whether a list of bytes that itself holds a whole
 * record is shown as that record or as plain numbers. Malformed input has to end in one of the
 * expected exceptions.
 */
#include <gtest/gtest.h>

#include <random>

#include "BsonTestSupport.h"
#include "leveldata/BsonFormatError.h"
#include "leveldata/BsonJson.h"

using namespace bsontest;

namespace {

TEST(BsonJson, EachTagAsReadableJson) {
    struct Case {
        const char* hex;
        const char* json;
    };
    // A nonzero boolean byte reads as true. Floats print in their short form, 0.1 without widening
    // noise, and NaN and infinities become strings because JSON has no numbers for them. A null
    // list item is its tag alone, hence body length 6 for [null,1].
    const Case cases[] = {
        {"01 01", "true"},
        {"01 07", "true"},
        {"02 FE", "-2"},
        {"03 C8", "200"},
        {"04 E2 82 AC", "\"\xE2\x82\xAC\""},
        {"05 FE FF", "-2"},
        {"06 34 12", "4660"},
        {"07 FF FF FF FF", "-1"},
        {"08 00 00 00 80", "2147483648"},
        {"09 FE FF FF FF FF FF FF FF", "-2"},
        {"0A FF FF FF FF FF FF FF FF", "18446744073709551615"},
        {"0B E2 04 00 00 00 00 00 00 00 00 00 00 00 00 02 80", "\"-12.50\""},
        {"0C CD CC CC 3D", "0.1"},
        {"0C 00 00 C0 7F", "\"NaN\""},
        {"0C 00 00 80 FF", "\"-Infinity\""},
        {"0D 9A 99 99 99 99 99 B9 3F", "0.1"},
        {"0E E8 03 00 00 00 00 00 00", "\"1970-01-01T00:00:01.0000000Z\""},
        {"0F 07 00 00 00", "7"},
        {"10 03 68 C3 A9", "\"h\xC3\xA9\""},
        {"11 00 00 00 00", "[]"},
        {"11 06 00 00 00 00 07 01 00 00 00", "[null,1]"},
        {"12 00 00 80 3F 00 00 00 40", "[1.0,2.0]"},
        {"16 01 02 03 04", "[1,2,3,4]"},
        {"1B 00 00 00 00", "{}"},
        {"1B 05 00 00 00 02 6F 6E 01 00", "{\"on\":false}"},
        {"00", "null"},
        {"FF", "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(BsonJson::ToJson(Hex(c.hex), false).dump(), c.json) << c.hex;
}

TEST(BsonJson, NestedByteListsHoldingARecordAreShownAsIt) {
    // Ten body bytes are five tagged Byte items, 1B 00 00 00 00, which together form a complete
    // empty record.
    const Bytes held = Hex("11 0A 00 00 00 03 1B 03 00 03 00 03 00 03 00");
    EXPECT_EQ(BsonJson::ToJson(held, true).dump(), "{\"bson\":{}}");
    EXPECT_EQ(BsonJson::ToJson(held, false).dump(), "[27,0,0,0,0]");
    // One byte short of a whole record: still the bytes.
    const Bytes partial = Hex("11 08 00 00 00 03 1B 03 00 03 00 03 00");
    EXPECT_EQ(BsonJson::ToJson(partial, true).dump(), "[27,0,0,0]");
}

TEST(BsonJson, RefusesTrailingBytesAndDeepNesting) {
    EXPECT_THROW(BsonJson::ToJson(Hex("01 01 00"), false), BsonFormatError);
    // 300 lists, each the only item of the one around it.
    Bytes deep;
    const std::size_t levels = 300;
    for (std::size_t i = 0; i < levels; ++i) {
        // A list header is 5 bytes, so each length covers the headers inside it: 1495 for the
        // outermost of 300, 0 for the innermost.
        std::uint32_t body = static_cast<std::uint32_t>(5 * (levels - 1 - i));
        deep.push_back(0x11);
        for (int b = 0; b < 4; ++b) deep.push_back(static_cast<std::uint8_t>(body >> (8 * b)));
    }
    EXPECT_THROW(BsonJson::ToJson(deep, false), BsonFormatError);
    deep.resize(5 * 150);
    // 150 levels fit, once the outer lengths match the shorter input.
    for (std::size_t i = 0; i < 150; ++i) {
        // After the cut the outermost header still claims 1495 bytes of a 750-byte input; it is
        // rewritten to 745, so that depth alone is tested.
        std::uint32_t body = static_cast<std::uint32_t>(5 * (150 - 1 - i));
        for (int b = 0; b < 4; ++b)
            deep[5 * i + 1 + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(body >> (8 * b));
    }
    EXPECT_NO_THROW(BsonJson::ToJson(deep, false));
}

TEST(BsonJson, GarbageNeverCrashes) {
    // A fixed seed repeats the same inputs on each run, so a reported round can be reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 20000; ++round) {
        Bytes garbage(1 + rng() % 40);
        for (std::uint8_t& b : garbage) b = static_cast<std::uint8_t>(rng());
        // Two rounds in three start with a tag from 0x01 to 0x1B, so that more inputs get past the
        // first byte.
        if (round % 3 != 0) garbage[0] = static_cast<std::uint8_t>(1 + rng() % 27);
        try {
            BsonJson::ToJson(garbage, round % 2 == 0);
        } catch (const std::out_of_range&) {
        } catch (const BsonFormatError&) {
        } catch (const std::exception& e) {
            // Records the failure and carries on with the remaining rounds.
            ADD_FAILURE() << "round " << round << ": unexpected " << e.what();
        }
    }
}

}  // namespace
