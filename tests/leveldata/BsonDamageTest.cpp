// Damaged input: every cut of a valid encoding, flipped bytes and random
// garbage. Each decode either succeeds or fails with one of the serializer's
// own errors; none may crash or read outside the data (run under asan).
#include <gtest/gtest.h>

#include <random>

#include "BsonTestRecords.h"
#include "BsonTestSupport.h"
#include "leveldata/Bson.h"
#include "leveldata/BsonFormatError.h"
#include "platform/Log.h"

using namespace bsontest;

namespace {

Everything Sample() {
    Everything e;
    e.b = true;
    e.ch = u'\u00E9';
    e.dec = *Decimal::Parse("3.14");
    e.when = *DateTime::FromParts(2030, 6, 1, 12, 0, 0, 0, DateTimeKind::Utc);
    e.text = "na\xC3\xAFve";
    e.ints = {1, 2, 3};
    e.inner = {1, "one"};
    e.maybe = Inner{2, "two"};
    e.maybeList = std::vector<Inner>{{3, std::nullopt}};
    e.sparse = {std::nullopt, Inner{4, "four"}};
    e.weights = {{"w", 1.5f}};
    e.named = {{"n", Inner{5, std::nullopt}}, {"gone", std::nullopt}};
    e.blob = std::vector<std::uint8_t>{9, 8, 7};
    return e;
}

enum class Outcome { Value, Failed };

// Decodes as `type`; any error other than the serializer's own is a test failure.
Outcome Decode(const TypeDesc& type, const Bytes& bytes, const std::string& what) {
    try {
        Bson::ToObject(type, bytes);
        return Outcome::Value;
    } catch (const std::out_of_range&) {
    } catch (const BsonFormatError&) {
    } catch (const BsonCastError&) {
    } catch (const std::invalid_argument&) {  // a repeated map key
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": unexpected error " << e.what();
    }
    return Outcome::Failed;
}

const TypeDesc* const kTypes[] = {
    &Everything::Reflect(),
    &Inner::Reflect(),
    &TypeOf<std::vector<std::optional<Inner>>>(),
    &TypeOf<std::map<std::string, std::int32_t>>(),
    &TypeOf<std::string>(),
    &TypeOf<Mat4>(),
    &TypeOf<std::optional<std::vector<std::uint8_t>>>(),
};

TEST(BsonDamage, EveryCutOfAValidEncodingFailsCleanly) {
    CaptureLog quiet;
    auto full = Bson::ToBson(Sample(), false);
    ASSERT_TRUE(full);
    ASSERT_GT(full->size(), 200u);
    EXPECT_EQ(Decode(Everything::Reflect(), *full, "whole"), Outcome::Value);
    for (std::size_t n = 1; n < full->size(); ++n) {
        Bytes cut(full->begin(), full->begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(Decode(Everything::Reflect(), cut, "cut at " + std::to_string(n)), Outcome::Failed)
            << "a record cut at byte " << n << " was read as whole";
    }
}

TEST(BsonDamage, FlippedBytesNeverCrash) {
    CaptureLog quiet;
    auto full = Bson::ToBson(Sample(), false);
    ASSERT_TRUE(full);
    std::mt19937 rng(1234);
    for (int round = 0; round < 4000; ++round) {
        Bytes damaged = *full;
        int flips = 1 + round % 4;
        for (int k = 0; k < flips; ++k) damaged[rng() % damaged.size()] = static_cast<std::uint8_t>(rng());
        for (const TypeDesc* t : kTypes) Decode(*t, damaged, "flip round " + std::to_string(round));
    }
}

TEST(BsonDamage, RandomGarbageNeverCrashes) {
    CaptureLog quiet;
    std::mt19937 rng(99);
    int values = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes garbage(rng() % 48);
        for (std::uint8_t& b : garbage) b = static_cast<std::uint8_t>(rng());
        // Lead with a real tag most of the time so decoding gets past the first byte.
        if (!garbage.empty() && round % 4 != 0) garbage[0] = static_cast<std::uint8_t>(1 + rng() % 27);
        for (const TypeDesc* t : kTypes)
            if (Decode(*t, garbage, "garbage round " + std::to_string(round)) == Outcome::Value) ++values;
    }
    // Some garbage is a value (a lone Bool, tag 0); the run must have seen both outcomes.
    EXPECT_GT(values, 0);
}

TEST(BsonDamage, HugeLengthsAllocateNothing) {
    CaptureLog quiet;
    // A list claiming 2 GiB, text claiming 2 GiB, in a few bytes.
    EXPECT_THROW(Bson::ToObject<std::vector<std::int32_t>>(Hex("11 FF FF FF 7F 07")), std::out_of_range);
    EXPECT_THROW(Bson::ToObject<std::string>(Hex("10 FF FF FF FF 07 61")), std::out_of_range);
}

}  // namespace
