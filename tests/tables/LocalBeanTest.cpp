/*
 * Tests how LocalBean turns table bytes into fields and whole records. Each reader takes its bytes
 * from `raws` at `position` and moves that cursor past them, so the tests check the cursor as well
 * as the value. ProbeBean lets a test place the cursor by hand, while Levels_table shows the
 * readers working in sequence through readFromBytes(). Two kinds of failure are kept apart:
 * missing bytes and dates out of range throw std::out_of_range, while a bad string length gives an
 * empty string and a log line.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "TableTestSupport.h"
#include "platform/Log.h"
#include "tables/Levels_table.h"
#include "tables/LocalBean.h"

namespace {
using namespace std::chrono;

// A record with no fields of its own: the readers are driven by hand.
class ProbeBean : public LocalBean {
public:
    // This name turns up in the log line of a failed string read, which the string tests look for.
    std::string GetFilename() const override { return "Probe"; }
    std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<ProbeBean>(); }
    // Reads nothing and returns what the test set, so an incomplete record can be played without
    // any special bytes.
    bool readImpl() override { return complete; }
    // Puts a copy of the bytes under shared ownership, so a test may pass a temporary.
    void Point(const Bytes& bytes, int at = 0) {
        raws = std::make_shared<const Bytes>(bytes);
        position = at;
    }
    bool complete = true;
};

// Results are compared as double so one table serves every number reader. That loses nothing here:
// even 2^40 + 1 is below 2^53, up to which a double holds each integer exactly.
struct NumberCase {
    const char* name;
    Bytes bytes;
    std::function<double(ProbeBean&)> read;
    double expected;
    int advance;
};

TEST(LocalBeanReaders, NumbersAreBigEndian) {
    // The bytes 00 00 01 00 make 256 when the highest byte comes first; the other order would give
    // 65536. A bool takes two bytes and is true for 00 01 alone: 00 02, 01 00 and 01 01 are all
    // false.
    const NumberCase cases[] = {
        {"int -2", {0xFF, 0xFF, 0xFF, 0xFE}, [](ProbeBean& b) { return b.readInt(); }, -2, 4},
        {"int 256", {0x00, 0x00, 0x01, 0x00}, [](ProbeBean& b) { return b.readInt(); }, 256, 4},
        {"int min", {0x80, 0x00, 0x00, 0x00}, [](ProbeBean& b) { return b.readInt(); }, -2147483648.0, 4},
        {"short -1", {0xFF, 0xFF}, [](ProbeBean& b) { return b.readShort(); }, -1, 2},
        {"short 258", {0x01, 0x02}, [](ProbeBean& b) { return b.readShort(); }, 258, 2},
        {"short min", {0x80, 0x00}, [](ProbeBean& b) { return b.readShort(); }, -32768, 2},
        {"long 2^40+1",
         {0, 0, 1, 0, 0, 0, 0, 1},
         [](ProbeBean& b) { return static_cast<double>(b.readLong()); },
         1099511627777.0,
         8},
        {"long -2",
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE},
         [](ProbeBean& b) { return static_cast<double>(b.readLong()); },
         -2,
         8},
        {"float 1", {0x3F, 0x80, 0x00, 0x00}, [](ProbeBean& b) { return b.readFloat(); }, 1.0, 4},
        {"float -2.5", {0xC0, 0x20, 0x00, 0x00}, [](ProbeBean& b) { return b.readFloat(); }, -2.5, 4},
        {"double 1", {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, [](ProbeBean& b) { return b.readDouble(); }, 1.0, 8},
        {"double pi",
         {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18},
         [](ProbeBean& b) { return b.readDouble(); },
         3.141592653589793,
         8},
        {"bool 00 01", {0x00, 0x01}, [](ProbeBean& b) { return b.readBool(); }, 1, 2},
        {"bool 00 02", {0x00, 0x02}, [](ProbeBean& b) { return b.readBool(); }, 0, 2},
        {"bool 01 00", {0x01, 0x00}, [](ProbeBean& b) { return b.readBool(); }, 0, 2},
        {"bool 01 01", {0x01, 0x01}, [](ProbeBean& b) { return b.readBool(); }, 0, 2},
        {"bool 00 00", {0x00, 0x00}, [](ProbeBean& b) { return b.readBool(); }, 0, 2},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeBean bean;
        Bytes bytes = {0xAA};  // the value sits one byte in, with one byte after it
        Append(bytes, c.bytes);
        bytes.push_back(0xBB);
        // Starting at 1 also puts the multi-byte values at an odd offset, and a read that is off
        // by one would pick up AA or BB.
        bean.Point(bytes, 1);
        EXPECT_EQ(c.read(bean), c.expected);
        EXPECT_EQ(bean.position, 1 + c.advance);
    }
}

TEST(LocalBeanReaders, EveryReaderRefusesBytesThatAreNotThere) {
    // Each reader is paired with the fewest bytes it needs. For a string that is its two-byte
    // length field.
    const std::pair<int, std::function<void(ProbeBean&)>> readers[] = {
        {2, [](ProbeBean& b) { b.readShort(); }}, {4, [](ProbeBean& b) { b.readInt(); }},
        {8, [](ProbeBean& b) { b.readLong(); }},  {2, [](ProbeBean& b) { b.readBool(); }},
        {4, [](ProbeBean& b) { b.readFloat(); }}, {8, [](ProbeBean& b) { b.readDouble(); }},
        {8, [](ProbeBean& b) { b.readDate(); }},  {2, [](ProbeBean& b) { b.readLocalString(); }},
    };
    CaptureLog log;  // the string reader logs its own failures
    for (const auto& [size, read] : readers) {
        SCOPED_TRACE(size);
        const Bytes data(10, 0x00);
        // For a four-byte reader the first position is 7, which leaves three bytes. Then come the
        // end, one past it, and two negative positions, the last of which would upset a careless
        // range calculation.
        for (int at : {10 - size + 1, 10, 11, -1, std::numeric_limits<int>::min()}) {
            ProbeBean bean;
            bean.Point(data, at);
            EXPECT_THROW(read(bean), std::out_of_range) << "at " << at;
            // A refused read leaves the cursor where it was, even when it was out of range to
            // begin with.
            EXPECT_EQ(bean.position, at);
        }
        // For the string reader the last two zero bytes are a length of 0, which is logged rather
        // than thrown, and the cursor still ends at 10.
        ProbeBean exact;  // the last bytes of the data can be read
        exact.Point(data, 10 - size);
        EXPECT_NO_THROW(read(exact));
        EXPECT_EQ(exact.position, 10);
    }
    ProbeBean none;  // never pointed at any data
    EXPECT_THROW(none.readShort(), std::out_of_range);
}

// `advance` is where the cursor must stand afterwards, and `logged` says whether the read must
// leave a log line.
struct StringCase {
    const char* name;
    Bytes bytes;
    std::string expected;
    int advance;
    bool logged;
};

TEST(LocalBeanReaders, StringsCountTheirLengthField) {
    // The length includes its own two bytes, so 00 05 announces three bytes of text. A length
    // below 2 leaves the cursor just behind the field, at 2. The length 00 0A asks for eight bytes
    // where two are left, and the cursor goes to the end, at 4. Malformed UTF-8 is no failure: the
    // bad part becomes U+FFFD (EF BF BD) and nothing is logged.
    const StringCase cases[] = {
        {"empty", {0x00, 0x02}, "", 2, false},
        {"abc", {0x00, 0x05, 'a', 'b', 'c'}, "abc", 5, false},
        {"length 0", {0x00, 0x00, 'a', 'b'}, "", 2, true},
        {"length 1", {0x00, 0x01, 'a', 'b'}, "", 2, true},
        {"negative length", {0xFF, 0xFF, 'a', 'b'}, "", 2, true},
        {"runs past the end", {0x00, 0x0A, 'a', 'b'}, "", 4, true},
        {"multi-byte text", {0x00, 0x06, 0xC3, 0xA9, 0xC3, 0xA8}, "\xC3\xA9\xC3\xA8", 6, false},
        {"sequence cut by the string's end", {0x00, 0x06, 0xC3, 0xA9, 0xE2, 0x82}, "\xC3\xA9\xEF\xBF\xBD", 6, false},
        {"two-byte sequence cut short", {0x00, 0x04, 0xC3, 0x28}, "\xEF\xBF\xBD(", 4, false},
        {"stray continuation byte",
         {0x00, 0x05, 'a', 0x80, 'b'},
         "a\xEF\xBF\xBD"
         "b",
         5,
         false},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureLog log;
        ProbeBean bean;
        bean.Point(c.bytes);
        EXPECT_EQ(bean.readLocalString(), c.expected);
        EXPECT_EQ(bean.position, c.advance);
        if (c.logged) {
            // An ASSERT, because the next lines index the list and must not run when it is empty.
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].level, LogLevel::Info);
            EXPECT_TRUE(log.lines[0].text.starts_with("get string ecode error Probe: ")) << log.lines[0].text;
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

// Text is checked eight bytes at a time: a byte that is not ASCII must be seen
// wherever it sits, in a whole word or in the bytes after the last one.
TEST(LocalBeanReaders, LongStringsAreCheckedAtEveryByte) {
    const std::string ascii = "The quick brown fox jumps";  // 25 bytes: three words and a tail
    // Puts a lone continuation byte at each of the 25 positions in turn; position 24 is the one
    // behind the three whole words.
    for (std::size_t at = 0; at < ascii.size(); ++at) {
        SCOPED_TRACE(at);
        CaptureLog log;
        std::string stray = ascii;
        stray[at] = '\x80';
        ProbeBean bean;
        bean.Point(Str(stray));
        std::string expected = ascii;
        expected.replace(at, 1, "\xEF\xBF\xBD");
        EXPECT_EQ(bean.readLocalString(), expected);
        // The replacement makes the result two bytes longer than the source, but the cursor counts
        // source bytes: 25 + 2 = 27.
        EXPECT_EQ(bean.position, static_cast<int>(ascii.size() + 2));
        EXPECT_TRUE(log.lines.empty());
    }
    for (const std::string& text : {ascii, "Caf\xC3\xA9 au lait, cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" + ascii}) {
        ProbeBean bean;
        bean.Point(Str(text));
        EXPECT_EQ(bean.readLocalString(), text) << "sound text is taken as it stands";
        EXPECT_EQ(bean.position, static_cast<int>(text.size() + 2));
    }
}

TEST(LocalBeanReaders, CommonStringIsTheLocalString) {
    ProbeBean bean;
    // Two strings back to back: the first takes four bytes, length field included, so the second
    // is found only if the cursor stops at 4.
    bean.Point({0x00, 0x04, 'h', 'i', 0x00, 0x03, 'x'});
    EXPECT_EQ(bean.readCommonString(), "hi");
    EXPECT_EQ(bean.readCommonString(), "x");
    EXPECT_EQ(LocalBean::toCommonString("key"), "key");
}

TEST(LocalBeanReaders, ReadBytesAdvancesOneByteAtATime) {
    ProbeBean bean;
    bean.Point({1, 2, 3, 4, 5}, 1);
    std::uint8_t buf[8] = {};
    // A count of zero or less is not an error; it copies nothing and leaves the cursor alone.
    bean.readBytes(buf, 0);
    bean.readBytes(buf, -3);
    EXPECT_EQ(bean.position, 1);
    // From position 1 this takes the bytes 2, 3 and 4.
    bean.readBytes(buf, 3);
    EXPECT_EQ(bean.position, 4);
    EXPECT_EQ(buf[0], 2);
    EXPECT_EQ(buf[2], 4);
    // Runs out after one byte: that byte is copied and the cursor stops at the end.
    EXPECT_THROW(bean.readBytes(buf, 3), std::out_of_range);
    EXPECT_EQ(bean.position, 5);
    EXPECT_EQ(buf[0], 5);
    // A buffer too small for the count is refused before anything is read.
    bean.position = 0;
    EXPECT_THROW(bean.readBytes(std::span<std::uint8_t>(buf, 2), 3), std::out_of_range);
    EXPECT_EQ(bean.position, 0);
}

TEST(LocalBeanReaders, DatesAreMillisecondsAfter1970) {
    struct DateCase {
        Bytes bytes;
        sys_days day;
        milliseconds extra;
    };
    // The millisecond count is signed: -1 is the last millisecond of 1969, that is 31 December
    // plus 86399999 ms. The casts to unsigned keep the two's complement bits for BigEndian(). The
    // last two cases are the first and the last accepted millisecond.
    const DateCase cases[] = {
        {BigEndian(0, 8), sys_days{1970y / 1 / 1}, 0ms},
        {BigEndian(86400000, 8), sys_days{1970y / 1 / 2}, 0ms},
        {BigEndian(static_cast<std::uint64_t>(-1), 8), sys_days{1969y / 12 / 31}, 86399999ms},
        {BigEndian(static_cast<std::uint64_t>(-62135596800000), 8), sys_days{1y / 1 / 1}, 0ms},
        {BigEndian(253402300799999, 8), sys_days{9999y / 12 / 31}, 86399999ms},
    };
    for (const DateCase& c : cases) {
        ProbeBean bean;
        bean.Point(c.bytes);
        const LocalBean::Date d = bean.readDate();
        EXPECT_EQ(d, LocalBean::Date(c.day) + c.extra);
        EXPECT_EQ(bean.position, 8);
        // The tick count of the date: ms * ticks per ms + ticks up to 1970.
        const std::int64_t ticks = d.time_since_epoch().count() * LocalBean::time_factor + LocalBean::t19700101;
        EXPECT_GE(ticks, 0);
        EXPECT_LE(ticks, LocalBean::maxTicks);
    }
    // Outside 0001-01-01 .. 9999-12-31 (and where the tick count would overflow).
    for (std::int64_t m : {std::int64_t{-62135596800001}, std::int64_t{253402300800000},
                           std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
        ProbeBean bean;
        bean.Point(BigEndian(static_cast<std::uint64_t>(m), 8));
        // The first two values are the accepted limits of the loop above, each moved outwards by
        // one millisecond.
        EXPECT_THROW(bean.readDate(), std::out_of_range) << m;
    }
}

TEST(LocalBeanRecords, ARecordEndingAtTheEndOfDataIsComplete) {
    const Bytes row = LevelRow(10001, "n", "Level2", 7, 1);
    // The four-byte record count comes first, as in a table file, so the record starts at offset
    // 4.
    Bytes data = I32(1);
    Append(data, row);
    auto raws = std::make_shared<const Bytes>(data);
    Levels_table bean;
    // The return value is the position behind the record in the whole data, not the record's size;
    // it is where a next record would start.
    EXPECT_EQ(bean.readFromBytes(raws, 4), static_cast<int>(data.size()));
    EXPECT_EQ(bean.getLength(), static_cast<int>(row.size()));
    EXPECT_EQ(bean.id, 10001);
    EXPECT_EQ(bean.notes, "n");
    EXPECT_EQ(bean.levelName, "Level2");
    EXPECT_EQ(bean.titleName, 7);
    EXPECT_EQ(bean.isShow, 1);
    EXPECT_EQ(bean.raws.get(), raws.get()) << "the record refers to the file's bytes";

    // Takes away the last byte of `isShow`, so the final integer has three bytes left and its
    // reader throws.
    Bytes cut(data.begin(), data.end() - 1);
    Levels_table shortBean;
    EXPECT_THROW(shortBean.readFromBytes(std::make_shared<const Bytes>(cut), 4), std::out_of_range);
}

TEST(LocalBeanRecords, LengthFieldIsKeptButNotUsed) {
    Bytes data = LevelRow(5, "", "L", 0, 0);
    data[0] = 0xFF;  // length -1: records are read back to back regardless
    data[1] = 0xFF;
    Levels_table bean;
    // The end comes from the fields actually read, which is why a length of -1 does no harm.
    EXPECT_EQ(bean.readFromBytes(std::make_shared<const Bytes>(data), 0), static_cast<int>(data.size()));
    EXPECT_EQ(bean.getLength(), -1);
    EXPECT_EQ(bean.id, 5);
}

TEST(LocalBeanRecords, IncompleteRecordReadsAsMinusOne) {
    ProbeBean bean;
    bean.complete = false;
    // The two bytes are the record's length field. It has been read before readImpl() returns
    // false, so the cursor stands at 2 although the result is -1.
    EXPECT_EQ(bean.readFromBytes(std::make_shared<const Bytes>(Bytes{0, 2}), 0), -1);
    EXPECT_EQ(bean.position, 2);
}

TEST(LocalBeanRecords, StringFailureLeavesTheCursorForTheNextField) {
    // notes claims 0 bytes of length: empty, logged, and the following fields are
    // read from just behind its length field.
    Bytes fields = I32(42);
    // A valid empty string would have length 2. With 0, only these two bytes are consumed, and
    // `levelName` starts right behind them.
    Append(fields, I16(0));
    Append(fields, Str("Level1"));
    Append(fields, I32(3));
    Append(fields, I32(1));
    Bytes data = I16(static_cast<std::int16_t>(fields.size() + 2));
    Append(data, fields);
    CaptureLog log;
    Levels_table bean;
    // Nothing in the return value shows the bad string: the record counts as fully read, and the
    // log line is the only trace.
    EXPECT_EQ(bean.readFromBytes(std::make_shared<const Bytes>(data), 0), static_cast<int>(data.size()));
    EXPECT_EQ(bean.notes, "");
    EXPECT_EQ(bean.levelName, "Level1");
    EXPECT_EQ(bean.isShow, 1);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].text.starts_with("get string ecode error Levels_table: "));
}
}  // namespace
