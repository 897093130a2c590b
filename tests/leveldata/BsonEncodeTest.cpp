// Byte-exact encodings, computed by hand from the format.
#include <gtest/gtest.h>

#include "BsonTestRecords.h"
#include "BsonTestSupport.h"
#include "leveldata/Bson.h"
#include "platform/Log.h"
#include "play/TriggerBoxWin.h"

using namespace bsontest;

namespace {

// Encodes with the cache flag off and shows the result as spaced upper-case hex, so a mismatch
// prints readable bytes. An empty result becomes "(none)", which fails the comparison instead of
// dereferencing nothing.
template <class T>
std::string Enc(const T& v) {
    auto bytes = Bson::ToBson(v, false);
    return bytes ? ToHex(*bytes) : "(none)";
}

TEST(BsonEncode, WinTriggerSettingsAreTheFortyThreeBytesOfTheFormat) {
    TriggerBoxWin::Data data;
    data.listenDistance = 1.0f;
    data.animDistance = 2.0f;
    // 0x26 is 38, the byte length of the body alone: 15 name bytes and 5 value bytes for
    // listenDistance, then 13 and 5 for animDistance. The tag and the four length bytes bring the
    // total to 43.
    const Bytes expected = Cat({Hex("1B 26 00 00 00"), Name("listenDistance"), Hex("0C 00 00 80 3F"),
                                Name("animDistance"), Hex("0C 00 00 00 40")});
    // Checks the hand-built expectation itself, before the encoder is involved.
    ASSERT_EQ(expected.size(), 43u);
    auto bytes = Bson::ToBson(data, false);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(ToHex(*bytes), ToHex(expected));
}

TEST(BsonEncode, ScalarsHaveTheirTagAndLittleEndianPayload) {
    struct Case {
        std::string got, want;
    };
    // A character is stored as UTF-8 with no length in front, and a surrogate without its partner
    // becomes U+FFFD (EF BF BD). A decimal is a 12-byte little-endian integer followed by four
    // flag bytes: 12.50 is 1250 (E2 04) with scale 2 in the third flag byte, so the trailing zero
    // survives, and the top bit of the last byte is the sign.
    const Case cases[] = {
        {Enc(true), "01 01"},
        {Enc(false), "01 00"},
        {Enc(std::int8_t{-2}), "02 FE"},
        {Enc(std::uint8_t{200}), "03 C8"},
        {Enc(u'A'), "04 41"},
        {Enc(u'\u00E9'), "04 C3 A9"},
        {Enc(u'\u20AC'), "04 E2 82 AC"},
        {Enc(static_cast<char16_t>(0xD800)), "04 EF BF BD"},  // a lone surrogate
        {Enc(std::int16_t{-2}), "05 FE FF"},
        {Enc(std::uint16_t{0x1234}), "06 34 12"},
        {Enc(std::int32_t{-1}), "07 FF FF FF FF"},
        {Enc(std::int32_t{0x01020304}), "07 04 03 02 01"},
        {Enc(std::uint32_t{0x80000000u}), "08 00 00 00 80"},
        {Enc(std::int64_t{-2}), "09 FE FF FF FF FF FF FF FF"},
        {Enc(std::uint64_t{0x0102030405060708ull}), "0A 08 07 06 05 04 03 02 01"},
        {Enc(*Decimal::Parse("12.50")), "0B E2 04 00 00 00 00 00 00 00 00 00 00 00 00 02 00"},
        {Enc(*Decimal::Parse("-1")), "0B 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80"},
        {Enc(1.0f), "0C 00 00 80 3F"},
        {Enc(-2.5), "0D 00 00 00 00 00 00 04 C0"},
        {Enc(Shade::Bright), "0F 07 00 00 00"},
        {Enc(std::string()), "10 00"},
        {Enc(std::string("h\xC3\xA9")), "10 03 68 C3 A9"},
        {Enc(Vec2{1, 2}), "12 00 00 80 3F 00 00 00 40"},
        {Enc(Vec3{1, 2, -1}), "13 00 00 80 3F 00 00 00 40 00 00 80 BF"},
        {Enc(Vec4{0, 0, 0, 1}), "14 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3F"},
        {Enc(Color{1, 0, 0, 1}), "15 00 00 80 3F 00 00 00 00 00 00 00 00 00 00 80 3F"},
        {Enc(Color8{1, 2, 3, 4}), "16 01 02 03 04"},
        {Enc(Quat{0, 0, 0, 1}), "17 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3F"},
        {Enc(Box3{{1, 0, 0}, {0, 0, 2}}), "18 00 00 80 3F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 40"},
        {Enc(Rect{0, 1, 2, 0}), "19 00 00 00 00 00 00 80 3F 00 00 00 40 00 00 00 00"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(BsonEncode, TextLengthIsLeb128) {
    // 200 does not fit in seven bits: the low seven (0x48) go first with the continuation bit set,
    // giving C8, and the remaining 1 follows. With the tag that makes three bytes before the text.
    const std::string s(200, 'a');
    auto bytes = Bson::ToBson(s, false);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 3u + 200u);
    EXPECT_EQ(ToHex(Bytes(bytes->begin(), bytes->begin() + 3)), "10 C8 01");
}

TEST(BsonEncode, MatrixIsWrittenColumnByColumn) {
    Mat4 m;
    // Cells are numbered so that a column-by-column walk yields 0 to 15 in order. Row by row, the
    // second float would be 4 instead of 1.
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) m(row, col) = static_cast<float>(col * 4 + row);
    auto bytes = Bson::ToBson(m, false);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 65u);
    EXPECT_EQ((*bytes)[0], 0x1A);
    // Skips the tag, because ReadFloat takes bare payload floats.
    BsonReader reader(std::span<const std::uint8_t>(*bytes).subspan(1));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(reader.ReadFloat(), static_cast<float>(i)) << "float " << i;
}

TEST(BsonEncode, DatesAreWholeSecondsInMilliseconds) {
    // 1.999 s must lose its fraction and become 1000 ms, which is E8 03 in little-endian order.
    auto d = DateTime::FromParts(1970, 1, 1, 0, 0, 1, 999, DateTimeKind::Utc);
    ASSERT_TRUE(d);
    EXPECT_EQ(Enc(*d), "0E E8 03 00 00 00 00 00 00");
    // Before the epoch the fraction is cut toward zero too: -1.5 s is -1000 ms.
    DateTime before{DateTime::kUnixEpochTicks - 15000000, DateTimeKind::NoZone};
    // 15000000 ticks of 100 ns are 1.5 s. Rounding down would give -2000; cutting toward zero
    // gives -1000, whose two's complement starts 18 FC.
    EXPECT_EQ(Enc(before), "0E 18 FC FF FF FF FF FF FF");
}

TEST(BsonEncode, ListsAndMaps) {
    EXPECT_EQ(Enc(std::vector<std::int32_t>{}), "11 00 00 00 00");
    // The four bytes after the tag count body bytes, not items: one Int32 takes 5, its tag and
    // four payload bytes.
    EXPECT_EQ(Enc(std::vector<std::int32_t>{5}), "11 05 00 00 00 07 05 00 00 00");
    // A byte array is a list of Byte values, each with its tag.
    EXPECT_EQ(Enc(std::vector<std::uint8_t>{1, 2}), "11 04 00 00 00 03 01 03 02");
    // Absent items are left out: the list is shorter.
    std::vector<std::optional<std::int32_t>> sparse{std::nullopt, 9, std::nullopt};
    EXPECT_EQ(Enc(sparse), "11 05 00 00 00 07 09 00 00 00");
    std::map<std::string, std::optional<std::int32_t>> allAbsent{{"a", std::nullopt}, {"b", std::nullopt}};
    // A map whose values are all absent is still written, as a record with an empty body.
    EXPECT_EQ(Enc(allAbsent), "1B 00 00 00 00");
    std::map<std::string, std::optional<std::int32_t>> one{{"a", std::nullopt}, {"k", 1}};
    // The key "a" goes together with its absent value. The 7 body bytes are two for the name "k"
    // and five for the tagged Int32.
    EXPECT_EQ(Enc(one), "1B 07 00 00 00 01 6B 07 01 00 00 00");
}

TEST(BsonEncode, BooleanMemberIsItsNameThenTagAndByte) {
    struct Flag {
        bool on = true;
    };
    static const TypeDesc type = MakeRecord<Flag>("Flag", {HB_FIELD(Flag, on)});
    Flag f;
    // The record is read through the pointer at each call, so changing the member between the two
    // calls must change only the last byte.
    auto on = Bson::ToBson(type, &f, false);
    f.on = false;
    auto off = Bson::ToBson(type, &f, false);
    ASSERT_TRUE(on && off);
    EXPECT_EQ(ToHex(*on), "1B 05 00 00 00 02 6F 6E 01 01");
    EXPECT_EQ(ToHex(*off), "1B 05 00 00 00 02 6F 6E 01 00");
}

TEST(BsonEncode, AbsentMembersAreLeftOutAndValueRecordsAlwaysWritten) {
    Inner inner;
    inner.a = 4;
    EXPECT_EQ(Enc(inner), ToHex(Cat({Hex("1B 07 00 00 00"), Name("a"), Hex("07 04 00 00 00")})));
    inner.label = "";
    // A set but empty text is not absent: it adds 8 bytes, six for the name and two for the value,
    // taking the body from 7 to 15.
    EXPECT_EQ(Enc(inner),
              ToHex(Cat({Hex("1B 0F 00 00 00"), Name("a"), Hex("07 04 00 00 00"), Name("label"), Hex("10 00")})));
}

TEST(BsonEncode, OwnMembersComeBeforeTheBaseRecords) {
    Derived d;
    // 0x20 is 32: 9 bytes for own, 11 for first and 12 for second, all in one flat body with no
    // nested record for the base.
    EXPECT_EQ(Enc(d), ToHex(Cat({Hex("1B 20 00 00 00"), Name("own"), Hex("07 03 00 00 00"), Name("first"),
                                 Hex("07 01 00 00 00"), Name("second"), Hex("07 02 00 00 00")})));
    // The list holds own and inherited members together, in the order the encoding above shows.
    const auto& metas = Bson::AddPropertyMetas(Derived::Reflect());
    ASSERT_EQ(metas.size(), 3u);
    EXPECT_EQ(metas[0].name(), "own");
    EXPECT_EQ(metas[2].name(), "second");
    EXPECT_TRUE(metas[0].IsField);
    EXPECT_EQ(metas[0].Type, nullptr);  // the writer's list leaves it empty
}

TEST(BsonEncode, AbsentValuesAndTheCacheFlag) {
    // Must exist before the calls below so that it sees whatever they log.
    CaptureLog log;
    std::optional<Inner> none;
    EXPECT_FALSE(Bson::ToBson(none, false));
    EXPECT_FALSE(Bson::ToBson(Inner::Reflect(), nullptr, true));
    EXPECT_TRUE(log.lines.empty()) << "ToBson of nothing logs nothing";

    // Unlike ToBson, encoding an absent value directly on a writer does log, though it also writes
    // no bytes.
    Bson::Writer writer;
    writer.Encode(none);
    EXPECT_TRUE(writer.Bytes().empty());
    EXPECT_TRUE(log.Contains("Obj is null, encode return."));

    Everything e;
    e.text = "t";
    e.maybe = Inner{1, "x"};
    // The cache flag must not alter the encoding of the same value.
    EXPECT_EQ(Bson::ToBson(e, true), Bson::ToBson(e, false));
}

TEST(BsonEncode, WriterIntoAGivenBufferAndDispose) {
    Bson::Bytes buffer{0xAA};
    {
        Bson::Writer writer(&buffer);
        // Writing appends after the AA already in the buffer: 1 byte, then 5 for the Int32 and 4
        // for the text, 10 in all.
        writer.Write(std::int32_t{1});
        writer.Write("ab");
        EXPECT_EQ(ToHex(writer.Bytes()), "AA 07 01 00 00 00 10 02 61 62");
        writer.Dispose();
        // A second Dispose must be harmless. Afterwards the writer shows no bytes, while the
        // caller's buffer keeps its ten.
        writer.Dispose();
        EXPECT_TRUE(writer.Bytes().empty());
    }
    EXPECT_EQ(buffer.size(), 10u) << "the caller's buffer keeps what was written";
    Bson::Writer into;
    // A null object leaves the writer empty, and the call with a null writer just has to return.
    Bson::ToBson(TypeOf<std::int32_t>(), nullptr, &into);
    Bson::ToBson(std::int32_t{3}, static_cast<Bson::Writer*>(nullptr));
    EXPECT_TRUE(into.Bytes().empty());
}

TEST(BsonEncode, SceneReferencesAreRefused) {
    struct Holder {
        Ref<GameObject> target;
    };
    static const TypeDesc type = MakeRecord<Holder>("Holder", {HB_FIELD(Holder, target)});
    Holder h;
    // The member's type is enough to cause the refusal: target is left as default-constructed.
    EXPECT_THROW(Bson::ToBson(type, &h, false), BsonCastError);
}

}  // namespace
