/*
 * Tests how encoded bytes are turned back into values: a tag byte gives the stored kind, and the
 * requested type decides whether the value is taken, converted or refused. Most cases spell out
 * the bytes in hex, so the format is pinned down apart from the encoder; the others encode a value
 * and read it back. Reader.Decode hands out what the tag says and logs a mismatch, while ToObject
 * goes on to demand the requested type, so several tests look at the log and the error together. A
 * captured log also shows that valid input passes silently.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BsonTestRecords.h"
#include "BsonTestSupport.h"
#include "leveldata/Bson.h"
#include "leveldata/BsonFormatError.h"
#include "platform/Log.h"
#include "play/TriggerBoxWin.h"

using namespace bsontest;

namespace {

// Unsigned values lie above half their range, such as 60000 in 16 bits, so reading them as signed
// would show. The lists, maps and optionals hold both present and absent parts.
Everything Full() {
    Everything e;
    e.b = true;
    e.i8 = -100;
    e.u8 = 250;
    e.ch = u'\u20AC';
    e.i16 = -30000;
    e.u16 = 60000;
    e.i32 = -2000000000;
    e.u32 = 4000000000u;
    e.i64 = -9000000000000000000ll;
    e.u64 = 18000000000000000000ull;
    // The lowest Decimal, with all 96 bits of the number set and the sign on.
    e.dec = *Decimal::Parse("-79228162514264337593543950335");
    e.f = 0.1f;
    e.d = 1e300;
    // The seventh part is 0 because 999 there does not survive encoding, as
    // DatesComeBackAsUtcWholeMilliseconds shows; another value could break the equality.
    e.when = *DateTime::FromParts(2024, 2, 29, 23, 59, 58, 0, DateTimeKind::Utc);
    e.shade = Shade::Bright;
    e.text = "caf\xC3\xA9 \xF0\x9F\x8E\xB5";
    e.ints = {1, -2, 3};
    e.v2 = {1, 2};
    e.v3 = {3, 4, 5};
    e.v4 = {6, 7, 8, 9};
    e.color = {0.25f, 0.5f, 0.75f, 1};
    e.color8 = {1, 2, 3, 4};
    e.q = {0, 0.7071f, 0, 0.7071f};
    e.box = {{1, 2, 3}, {4, 5, 6}};
    e.rect = {1, 2, 3, 4};
    for (int i = 0; i < 16; ++i) e.mat.m[static_cast<std::size_t>(i)] = static_cast<float>(i) * 0.5f;
    e.inner = {7, "seven"};
    e.maybe = Inner{8, std::nullopt};
    e.maybeList = std::vector<Inner>{{1, "a"}, {2, std::nullopt}};
    e.sparse = {Inner{3, "c"}};
    e.weights = {{"heavy", 2.5f}, {"light", 0.5f}};
    e.named = {{"x", Inner{9, "nine"}}};
    e.blob = std::vector<std::uint8_t>{0, 127, 255};
    return e;
}

TEST(BsonDecode, EveryKindOfMemberComesBackEqual) {
    CaptureLog log;
    const Everything e = Full();
    auto bytes = Bson::ToBson(e, false);
    ASSERT_TRUE(bytes);
    const Everything back = Bson::ToObject<Everything>(*bytes);
    EXPECT_TRUE(back == e);
    // The record comparison above covers these members too; on a failure these lines tell which
    // one differs.
    EXPECT_EQ(back.text, e.text);
    EXPECT_EQ(back.dec, e.dec);
    EXPECT_EQ(back.when, e.when);
    EXPECT_EQ(back.named.at("x"), e.named.at("x"));
    EXPECT_TRUE(log.lines.empty()) << log.Texts().front();
}

TEST(BsonDecode, WinTriggerSettingsFromTheirBytes) {
    // 1B marks a record and 26 hex is its body length, 38: a name takes one length byte plus its
    // letters, so 15 + 5 for the first member and 13 + 5 for the second. Numbers are
    // little-endian, which makes 00 00 80 3F the float 1.
    const Bytes bytes = Cat({Hex("1B 26 00 00 00"), Name("listenDistance"), Hex("0C 00 00 80 3F"), Name("animDistance"),
                             Hex("0C 00 00 00 40")});
    auto data = Bson::ToObject<TriggerBoxWin::Data>(bytes);
    EXPECT_EQ(data.listenDistance, 1.0f);
    EXPECT_EQ(data.animDistance, 2.0f);
}

// An absent optional is left out of the body instead of being written as empty, so reading has to
// cope with members that are not named.
TEST(BsonDecode, MembersTheBodyDoesNotNameKeepTheirConstructorValues) {
    Everything e;
    e.i32 = 5;
    e.maybe = Inner{1, std::nullopt};  // label absent: not written
    auto bytes = Bson::ToBson(e.maybe, false);
    ASSERT_TRUE(bytes);
    auto back = Bson::ToObject<std::optional<Inner>>(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->a, 1);
    EXPECT_FALSE(back->label);
    // A record body naming nothing leaves every default in place.
    Everything empty = Bson::ToObject<Everything>(Hex("1B 00 00 00 00"));
    EXPECT_EQ(empty.ch, u'x');
    EXPECT_FALSE(empty.maybe);
}

// Empty bytes, an absent byte array and a null reader all mean "no value", and give 0 or an absent
// optional instead of an error.
TEST(BsonDecode, EmptyListsAndAbsentInput) {
    auto list = Bson::ToObject<std::vector<std::int32_t>>(Hex("11 00 00 00 00"));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Bson::ToObject<std::int32_t>(Bytes{}), 0);
    EXPECT_EQ(Bson::ToObject<std::int32_t>(std::optional<Bytes>{}), 0);
    EXPECT_FALSE(Bson::ToObject<std::optional<Inner>>(Bytes{}));
    EXPECT_EQ(Bson::ToObject<std::int32_t>(static_cast<Bson::Reader*>(nullptr)), 0);
}

// The tags in use run from 01 to 1B. One outside them takes no payload with it, so after one byte
// the reader stands on 07 and reads the Int 5 that follows.
TEST(BsonDecode, TagZeroAndTagsAboveTheLastAreAbsentAfterOneByte) {
    for (std::uint8_t tag : {0x00, 0x1C, 0xFF}) {
        Bytes bytes{tag, 0x07, 0x05, 0x00, 0x00, 0x00};
        Bson::Reader reader(bytes);
        EXPECT_FALSE(reader.Decode(TypeOf<std::int32_t>())) << int(tag);
        EXPECT_EQ(reader.position(), 1u);
        BsonValue next = reader.Decode(TypeOf<std::int32_t>());
        ASSERT_TRUE(next.As<std::int32_t>());
        EXPECT_EQ(*next.As<std::int32_t>(), 5);
    }
}

// The payload is read by the stored tag, not by the requested type. That keeps the reader in step:
// a Bool asked for as an int uses two bytes, a matrix 65, and the position ends exactly at the end
// of the data.
TEST(BsonDecode, AMismatchedTagIsLoggedAndKeepsItsOwnKind) {
    struct Case {
        Bytes bytes;
        const TypeDesc* expected;
        std::string line;
    };
    const Case cases[] = {
        {Hex("07 05 00 00 00"), &TypeOf<float>(), "Bson type is int, but expect float"},
        {Hex("01 01"), &TypeOf<std::int32_t>(), "Bson type is bool, but expect int"},
        {Hex("0C 00 00 80 3F"), &TypeOf<double>(), "Bson type is float, but expect double"},
        {Hex("10 01 61"), &TypeOf<Vec3>(), "Bson type is string, but expect Vec3"},
        {Hex("16 01 02 03 04"), &TypeOf<Color>(), "Bson type is color32, but expect Color"},
        {Hex("09 01 00 00 00 00 00 00 00"), &TypeOf<std::uint64_t>(), "Bson type is long, but expect ulong"},
        {Cat({Hex("1A"), Bytes(64, 0)}), &TypeOf<std::int32_t>(), "Bson type is matrix4x4, but expect int"},
    };
    for (const Case& c : cases) {
        CaptureLog log;
        Bson::Reader reader(c.bytes);
        BsonValue v = reader.Decode(*c.expected);
        EXPECT_TRUE(v);
        // No conversion happens at this level; the caller sees from the type that it got another
        // kind.
        EXPECT_NE(v.type, c.expected);
        EXPECT_EQ(reader.position(), c.bytes.size());
        ASSERT_EQ(log.lines.size(), 1u) << c.line;
        EXPECT_EQ(log.lines[0].text, c.line);
        EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    }
    // The int read for a float is the integer itself.
    const Bytes five = Hex("07 05 00 00 00");
    Bson::Reader reader(five);
    BsonValue v = reader.Decode(TypeOf<float>());
    ASSERT_TRUE(v.As<std::int32_t>());
    EXPECT_EQ(*v.As<std::int32_t>(), 5);
}

// The top-level value must have the requested type exactly. A member in the same position is
// converted, as the next test shows.
TEST(BsonDecode, AsTheTopLevelValueAnotherKindIsAnInvalidCast) {
    CaptureLog log;
    EXPECT_THROW(Bson::ToObject<float>(Hex("07 05 00 00 00")), BsonCastError);
    EXPECT_TRUE(log.Contains("Bson type is int, but expect float"));
}

TEST(BsonDecode, AMemberOfAnotherNumberKindIsConverted) {
    CaptureLog log;
    // TriggerBoxWin.Data with listenDistance stored as Int 3.
    const Bytes bytes = Cat({Hex("1B 14 00 00 00"), Name("listenDistance"), Hex("07 03 00 00 00")});
    auto data = Bson::ToObject<TriggerBoxWin::Data>(bytes);
    EXPECT_EQ(data.listenDistance, 3.0f);
    EXPECT_TRUE(log.Contains("Bson type is int, but expect float"));
    // Floats stored in integers are cut toward zero and held to the range.
    struct Small {
        std::int8_t v = 0;
    };
    // Static, so the descriptor stays valid after the test ends; Bson keeps metadata for a type
    // between calls.
    static const TypeDesc small = MakeRecord<Small>("Small", {HB_FIELD(Small, v)});
    const Bytes big = Cat({Hex("1B 07 00 00 00"), Name("v"), Hex("0C 00 00 C8 C2")});  // -100.0f
    auto read = [&](const Bytes& bytes) {
        BsonValue v = Bson::ToObject(small, bytes);
        // The value is held without its type, so the descriptor is compared before the cast below
        // relies on it.
        EXPECT_EQ(v.type, &small);
        return static_cast<const Small*>(v.data.get())->v;
    };
    EXPECT_EQ(read(big), -100);
    const Bytes huge = Cat({Hex("1B 07 00 00 00"), Name("v"), Hex("0C 00 00 7A 44")});  // 1000.0f
    // 1000 is held at the largest int8. Cutting it to its low eight bits would give -24 instead.
    EXPECT_EQ(read(huge), 127);
}

// Number kinds convert into each other, text into a number does not. The body is 18 bytes: 15 for
// the name and 3 for the text "a".
TEST(BsonDecode, AMemberOfAnUnrelatedKindFails) {
    CaptureLog log;
    const Bytes bytes = Cat({Hex("1B 12 00 00 00"), Name("listenDistance"), Hex("10 01 61")});
    EXPECT_THROW(Bson::ToObject<TriggerBoxWin::Data>(bytes), BsonCastError);
}

TEST(BsonDecode, EnumerationsAndArraysIntoTheWrongType) {
    {
        CaptureLog log;
        // An enumeration has its own tag, 0F, followed by a four-byte number.
        auto shade = Bson::ToObject<Shade>(Hex("0F 07 00 00 00"));
        EXPECT_EQ(shade, Shade::Bright);
        // A number that names no enumerator still reads as that value.
        EXPECT_EQ(static_cast<int>(Bson::ToObject<Shade>(Hex("0F 2A 00 00 00"))), 42);
        EXPECT_TRUE(log.lines.empty());
    }
    {
        CaptureLog log;
        // Although the payload is a four-byte number, an enumeration is not taken for an int.
        EXPECT_THROW(Bson::ToObject<std::int32_t>(Hex("0F 07 00 00 00")), BsonCastError);
        EXPECT_TRUE(log.Contains("Bson type is Enum, but expect int"));
    }
    {
        CaptureLog log;
        // A list is refused for a record type even when it is empty and holds nothing that could
        // clash.
        EXPECT_THROW(Bson::ToObject<Inner>(Hex("11 00 00 00 00")), BsonCastError);
        EXPECT_TRUE(log.Contains("Bson type is Array, but expect Inner"));
    }
}

TEST(BsonDecode, UnknownMembersAreLoggedAndSkippedWholeAndReadingGoesOn) {
    CaptureLog log;
    // Inner { "zz": [ {..}, 1 ], "a": 6 }: the unknown list is skipped by its length.
    const Bytes nested =
        Cat({Hex("11 0E 00 00 00"), Hex("1B 04 00 00 00"), Name("q"), Hex("01 01"), Hex("07 01 00 00 00")});
    const Bytes body = Cat({Name("zz"), nested, Name("a"), Hex("07 06 00 00 00")});
    // Writes the low length byte alone, so a body built here must stay under 256 bytes; this one
    // has 29.
    Bytes bytes = Cat({Hex("1B"), {static_cast<std::uint8_t>(body.size()), 0, 0, 0}, body});
    Inner inner = Bson::ToObject<Inner>(bytes);
    EXPECT_EQ(inner.a, 6);
    // One line, not two: the skipped list is not decoded, so its inner "q" raises no complaint.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text, "The type Inner doesn't have the property 'zz'");
}

// A map is stored under the same tag as a record, with the keys as names. A repeated key is an
// error, so neither value silently wins.
TEST(BsonDecode, MapsReadTheirEntriesAndRefuseARepeatedKey) {
    const Bytes two = Cat({Hex("1B 0E 00 00 00"), Name("a"), Hex("07 01 00 00 00"), Name("b"), Hex("07 02 00 00 00")});
    auto m = Bson::ToObject<std::map<std::string, std::int32_t>>(two);
    EXPECT_EQ(m, (std::map<std::string, std::int32_t>{{"a", 1}, {"b", 2}}));
    const Bytes twice =
        Cat({Hex("1B 0E 00 00 00"), Name("a"), Hex("07 01 00 00 00"), Name("a"), Hex("07 02 00 00 00")});
    EXPECT_THROW((Bson::ToObject<std::map<std::string, std::int32_t>>(twice)), std::invalid_argument);
}

// Dropping an absent item would shift all items after it, so it keeps its place in either kind of
// list.
TEST(BsonDecode, AbsentItemsAndValues) {
    // An absent item in a list of optionals is kept as absent.
    auto sparse = Bson::ToObject<std::vector<std::optional<std::int32_t>>>(Hex("11 06 00 00 00 00 07 01 00 00 00"));
    ASSERT_EQ(sparse.size(), 2u);
    EXPECT_FALSE(sparse[0]);
    EXPECT_EQ(sparse[1], 1);
    // In a list of plain numbers it is appended as the number's empty value.
    EXPECT_EQ(Bson::ToObject<std::vector<std::int32_t>>(Hex("11 0B 00 00 00 07 05 00 00 00 00 07 06 00 00 00")),
              (std::vector<std::int32_t>{5, 0, 6}));
    // 1C lies above the last tag and counts as absent, just like 00.
    EXPECT_EQ(Bson::ToObject<std::vector<float>>(Hex("11 01 00 00 00 1C")), (std::vector<float>{0}));
    // An absent member value resets the member to its default.
    const Bytes bytes = Cat({Hex("1B 03 00 00 00"), Name("a"), Hex("00")});
    Inner inner = Bson::ToObject<Inner>(bytes);
    EXPECT_EQ(inner.a, 0);
}

TEST(BsonDecode, TextDropsInvalidUtf8) {
    // "a", a stray continuation byte, "b", an over-long "/", a lone surrogate, "c".
    const Bytes bytes = Hex("10 0A 61 80 62 C0 AF ED A0 80 63 E2");
    EXPECT_EQ(Bson::ToObject<std::string>(bytes), "abc");
}

TEST(BsonDecode, DatesComeBackAsUtcWholeMilliseconds) {
    auto d = DateTime::FromParts(1970, 1, 1, 0, 0, 1, 999, DateTimeKind::Utc);
    auto bytes = Bson::ToBson(*d, false);
    DateTime back = Bson::ToObject<DateTime>(*bytes);
    EXPECT_EQ(back, *DateTime::FromParts(1970, 1, 1, 0, 0, 1, 0, DateTimeKind::Utc));
    // The kind is checked by itself, so the result does not depend on whether the comparison above
    // looks at it.
    EXPECT_EQ(back.kind, DateTimeKind::Utc);
    // Far outside the calendar: a clear range error, not an overflow.
    EXPECT_THROW(Bson::ToObject<DateTime>(Hex("0E FF FF FF FF FF FF FF 7F")), std::out_of_range);
}

// A char is stored as one UTF-8 sequence. A broken one such as C3 28 becomes U+FFFD, since a
// single char cannot be dropped as in text.
TEST(BsonDecode, CharsAndDecimals) {
    EXPECT_EQ(Bson::ToObject<char16_t>(Hex("04 E2 82 AC")), u'\u20AC');
    EXPECT_EQ(Bson::ToObject<char16_t>(Hex("04 EF BF BD")), u'\uFFFD');
    EXPECT_EQ(Bson::ToObject<char16_t>(Hex("04 C3 28")), u'\uFFFD');
    // E2 04 is 1250 and the byte 02 near the end is the scale, so the value is 12.50 with its
    // trailing zero kept.
    EXPECT_EQ(Bson::ToObject<Decimal>(Hex("0B E2 04 00 00 00 00 00 00 00 00 00 00 00 00 02 00")).ToString(), "12.50");
    // Scale 29 and stray flag bits are not decimals.
    EXPECT_THROW(Bson::ToObject<Decimal>(Hex("0B 01 00 00 00 00 00 00 00 00 00 00 00 00 00 1D 00")), BsonFormatError);
    EXPECT_THROW(Bson::ToObject<Decimal>(Hex("0B 01 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00")), BsonFormatError);
}

TEST(BsonDecode, LengthsThatLieAreErrors) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // In the third case the data holds the whole Int, five bytes, but the body says three: an item
    // is held to the end of its body, not of the data. FF FF FF FF 0F is 2^32 - 1, more than a
    // signed length can hold.
    const Case cases[] = {
        {"body longer than the data", Hex("11 10 00 00 00 07 01 00 00 00")},
        {"negative body", Hex("1B FF FF FF FF")},
        {"item runs past its body", Hex("11 03 00 00 00 07 01 00 00 00")},
        {"text longer than the data", Hex("10 05 61")},
        {"text length of six bytes", Hex("10 80 80 80 80 80 00")},
        {"text length past 31 bits", Hex("10 FF FF FF FF 0F")},
        {"a name past its record's body", Cat({Hex("1B 02 00 00 00"), Name("abc"), Hex("01 01")})},
    };
    // Every case is read as a list of ints, even those that hold text or a record, so a cast error
    // is accepted beside the range and format errors. The first pass wants some error, the second
    // wants one of these kinds.
    for (const Case& c : cases) {
        EXPECT_ANY_THROW(Bson::ToObject<std::vector<std::int32_t>>(c.bytes)) << c.what;
        try {
            Bson::ToObject(TypeOf<std::vector<std::int32_t>>(), c.bytes);
        } catch (const std::out_of_range&) {
        } catch (const BsonFormatError&) {
        } catch (const BsonCastError&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": unexpected " << e.what();
        }
    }
}

// The same address on the second call shows that the metadata is cached and not built again.
TEST(BsonDecode, CachesAreBuiltOnceAndCleared) {
    const auto* first = &Bson::AddObjectMeta(Everything::Reflect());
    EXPECT_EQ(first, &Bson::AddObjectMeta(Everything::Reflect()));
    EXPECT_EQ(first->Properties.size(), Everything::Reflect().fields.size());
    EXPECT_EQ(first->Properties.at("maybe").Type, &TypeOf<std::optional<Inner>>());
    EXPECT_FALSE(first->IsDict);
    const auto& dict = Bson::AddObjectMeta(TypeOf<std::map<std::string, float>>());
    EXPECT_TRUE(dict.IsDict);
    EXPECT_EQ(dict.ElemType, &TypeOf<float>());
    const auto& list = Bson::AddArrayMeta(TypeOf<std::vector<Vec3>>());
    EXPECT_TRUE(list.IsList);
    EXPECT_FALSE(list.IsArray);
    EXPECT_EQ(list.ItemType, &TypeOf<Vec3>());
    // Asking for the list metadata of a record is no error; the flag says that it is not a list.
    EXPECT_FALSE(Bson::AddArrayMeta(TypeOf<Inner>()).IsList);
    // Drops the cached metadata, so the references taken above must not be used from here on.
    Bson::Clear();
    // Rebuilt after Clear, with the same content.
    const auto& again = Bson::AddObjectMeta(Everything::Reflect());
    EXPECT_EQ(again.Properties.size(), Everything::Reflect().fields.size());
    auto bytes = Bson::ToBson(Full(), false);
    EXPECT_TRUE(Bson::ToObject<Everything>(*bytes) == Full());
}

// Three different numbers, so a base member that is lost or swapped with another would show.
TEST(BsonDecode, DerivedRecordsReadTheirBaseMembers) {
    Derived d;
    d.own = 30;
    d.first = 10;
    d.second = 20;
    auto bytes = Bson::ToBson(d, false);
    Derived back = Bson::ToObject<Derived>(*bytes);
    EXPECT_EQ(back.own, 30);
    EXPECT_EQ(back.first, 10);
    EXPECT_EQ(back.second, 20);
}

// Two absent arrays are equal and one absent array equals nothing else, but hashing an absent one
// is an error.
TEST(BsonByteArrayComparer, EqualityAndHash) {
    Bson::ByteArrayComparer c = Bson::ByteArrayComparer::Default();
    const Bytes a{1, 2, 3}, b{1, 2, 3}, shorter{1, 2}, other{1, 2, 4};
    EXPECT_TRUE(c.Equals(nullptr, nullptr));
    EXPECT_FALSE(c.Equals(&a, nullptr));
    EXPECT_FALSE(c.Equals(nullptr, &a));
    EXPECT_TRUE(c.Equals(&a, &a));
    EXPECT_TRUE(c.Equals(&a, &b));
    EXPECT_FALSE(c.Equals(&a, &shorter));
    EXPECT_FALSE(c.Equals(&a, &other));
    // One sum adds the bytes, the other adds up the first sum after each byte, and the two are
    // xored. For 1, 2, 3 the first runs 1, 3, 6 and the second 1, 4, 10; 6 xor 10 is 12. The
    // second sum makes the order count: 3, 2, 1 gives 8.
    EXPECT_EQ(c.GetHashCode(&a), 12);
    EXPECT_EQ(c.GetHashCode(&a), c.GetHashCode(&b));
    const Bytes empty;
    EXPECT_EQ(c.GetHashCode(&empty), 0);
    // FF FF: a = 255, b = 255; a = 510, b = 765; 510 ^ 765 = 771.
    const Bytes ff{0xFF, 0xFF};
    EXPECT_EQ(c.GetHashCode(&ff), 771);
    try {
        c.GetHashCode(nullptr);
        ADD_FAILURE() << "no error for an absent array";
    } catch (const std::invalid_argument& e) {
        // The message has to name the argument that was absent.
        EXPECT_NE(std::string(e.what()).find("obj"), std::string::npos);
    }
}

}  // namespace

// Byte lists are read in bulk while their items are Byte; any other item in
// the run takes the general path, and a cut item is still an error.
TEST(BsonDecode, ByteListsWithOtherItemsAndCutItems) {
    struct Blob {
        std::vector<std::uint8_t> bytes;
    };
    static const TypeDesc blob = MakeRecord<Blob>("Blob", {HB_FIELD(Blob, bytes)});
    // A Byte, an Int and a Byte. The Int 2 in the middle is converted, so the result is the same
    // as for three Byte items.
    const Bytes mixed = Hex("11 09 00 00 00 03 01 07 02 00 00 00 03 FF");
    // The body is three bytes, so the second item has its tag inside and its value 02 just past
    // the end.
    const Bytes cut = Hex("11 03 00 00 00 03 01 03 02");
    // Wraps the list as the member "bytes" of a record; the 6 is the name's length byte and five
    // letters. Both forms are tested because a list has to read alike at the top and inside a
    // record.
    auto asMember = [](const Bytes& list) {
        const std::uint32_t n = static_cast<std::uint32_t>(list.size() + 6);
        return Cat({Hex("1B"), {static_cast<std::uint8_t>(n), 0, 0, 0}, Name("bytes"), list});
    };
    {
        CaptureLog log;
        EXPECT_EQ(Bson::ToObject<std::vector<std::uint8_t>>(mixed), (std::vector<std::uint8_t>{1, 2, 255}));
        BsonValue v = Bson::ToObject(blob, asMember(mixed));
        EXPECT_EQ(static_cast<const Blob*>(v.data.get())->bytes, (std::vector<std::uint8_t>{1, 2, 255}));
    }
    CaptureLog log;
    EXPECT_THROW(Bson::ToObject<std::vector<std::uint8_t>>(cut), std::out_of_range);
    EXPECT_THROW(Bson::ToObject(blob, asMember(cut)), std::out_of_range);
}
