/*
 * Checks that CSV text turns into the binary table layout, that the layout reads back to the same
 * values, and that bad input is refused with its place in the source. The first test reads built
 * bytes through row objects, then dumps them to CSV and builds again, which holds builder, readers
 * and dumper to one format. Small level tables serve the tests of duplicates, files and dumps,
 * while a test-only record covers field types the level table lacks. Refused sources arrive as
 * TableError; damage met by a dump arrives as text in its result, next to the rows that could be
 * read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TableTestSupport.h"
#include "platform/Log.h"
#include "tables/Levels_table.h"
#include "tables/TableBuilder.h"
#include "tables/TableDumper.h"
#include "tables/TableError.h"
#include "tables/TableSchema.h"

namespace {
using namespace std::chrono;

// A record with one column of every field type.
class AllTypesRow : public LocalBean {
public:
    std::string GetFilename() const override { return "AllTypes"; }
    std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<AllTypesRow>(); }
    bool readImpl() override {
        // The row has no read calls of its own: the column list below decides which members are
        // filled. A member left out of that list keeps its default value after a read.
        Schema().ReadFields(*this);
        return true;
    }
    static const TableSchema& Schema() {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid. The list order is the byte order inside a record, whatever order a CSV names its
        // columns in. An entry gives just a member and a name, so the member's type decides the
        // encoding: making small 32 bits wide would change the file layout.
        static const TableSchema schema{
            "AllTypes",
            {
                MakeTableColumn<&AllTypesRow::id>("id"),
                MakeTableColumn<&AllTypesRow::small>("small"),
                MakeTableColumn<&AllTypesRow::big>("big"),
                MakeTableColumn<&AllTypesRow::flag>("flag"),
                MakeTableColumn<&AllTypesRow::single>("single"),
                MakeTableColumn<&AllTypesRow::dbl>("dbl"),
                MakeTableColumn<&AllTypesRow::when>("when"),
                MakeTableColumn<&AllTypesRow::text>("text"),
            },
            "id",
            [] { return std::make_unique<AllTypesRow>(); },
        };
        return schema;
    }
    std::int32_t id = 0;
    std::int16_t small = 0;
    std::int64_t big = 0;
    bool flag = false;
    float single = 0;
    double dbl = 0;
    Date when{};
    std::string text;
};

const TableSchema& Levels() { return Levels_table::Schema(); }

// Each readFromBytes call starts where the previous one returned, so one wrong field size shifts
// what follows and shows up in the values or in the final position. Callers must pass at least the
// four count bytes, which are read without a size check.
std::vector<std::shared_ptr<AllTypesRow>> ReadAllTypes(const Bytes& file) {
    auto raws = std::make_shared<const Bytes>(file);
    // The count is big-endian: bytes 0, 0, 0, 4 give 4.
    const int count = (file[0] << 24) | (file[1] << 16) | (file[2] << 8) | file[3];
    std::vector<std::shared_ptr<AllTypesRow>> rows;
    int pos = 4;
    for (int i = 0; i < count; ++i) {
        auto row = std::make_shared<AllTypesRow>();
        pos = row->readFromBytes(raws, pos);
        rows.push_back(row);
    }
    // Catches trailing bytes that the value checks in the test would not notice. This has to be
    // EXPECT, because the ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(pos, static_cast<int>(file.size()));
    return rows;
}

TEST(TableBuilder, EncodesEveryTypeAsTheReadersExpect) {
    // The first row holds the smallest integers and a date without a time, the second the largest
    // integers and doubled quotes. The third has padded and signed numbers, milliseconds and a
    // line break inside quotes, the fourth the T form of a date and an empty last field.
    // 3.4028235e38 is the greatest finite float, and 0001-01-01 is the first date accepted, since
    // 0000-12-31 is refused further down.
    const std::string csv =
        "id,small,big,flag,single,dbl,when,text\n"
        "1,-32768,-9223372036854775808,true,1.5,0.1,1970-01-01,plain\n"
        "2,32767,9223372036854775807,FALSE,-0.25,1e300,1970-01-02 00:00:00,\"with, comma and \"\"quotes\"\"\"\n"
        "3, 7 ,+12,1,3.4028235e38,-2.5e-300,2024-02-29 13:45:06.789,\"two\nlines\"\n"
        "4,0,0,0,0,0,0001-01-01T00:00:00,\n";
    const Bytes file = TableBuilder::Build(csv, AllTypesRow::Schema(), "all.csv");
    const auto rows = ReadAllTypes(file);
    // Stops the test on a wrong count, because the indexing below would run outside the vector.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->small, -32768);
    EXPECT_EQ(rows[0]->big, std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(rows[0]->flag);
    EXPECT_EQ(rows[0]->single, 1.5f);
    // Compared without a tolerance: the double must come through text and bytes with exactly the
    // value the compiler gives 0.1.
    EXPECT_EQ(rows[0]->dbl, 0.1);
    EXPECT_EQ(rows[0]->when, LocalBean::Date{});
    EXPECT_EQ(rows[0]->text, "plain");
    EXPECT_EQ(rows[1]->small, 32767);
    EXPECT_EQ(rows[1]->big, std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE(rows[1]->flag);
    EXPECT_EQ(rows[1]->dbl, 1e300);
    EXPECT_EQ(rows[1]->when, LocalBean::Date(sys_days{1970y / 1 / 2}));
    EXPECT_EQ(rows[1]->text, "with, comma and \"quotes\"");
    EXPECT_EQ(rows[2]->small, 7);
    EXPECT_EQ(rows[2]->big, 12);
    EXPECT_EQ(rows[2]->single, 3.4028235e38f);
    EXPECT_EQ(rows[2]->when, LocalBean::Date(sys_days{2024y / 2 / 29}) + 13h + 45min + 6s + 789ms);
    EXPECT_EQ(rows[2]->text, "two\nlines");
    EXPECT_EQ(rows[3]->when, LocalBean::Date(sys_days{1y / 1 / 1}));
    EXPECT_EQ(rows[3]->text, "");

    // The layout itself: count, then a length that counts itself, then the fields.
    const Bytes levels = TableBuilder::Build("id,notes,levelName,titleName,isShow\n7,n,ab,2,1\n", Levels(), "l.csv");
    // One record. Its length 21 is 2 for the length itself, 4 for id, 3 for notes, 4 for levelName
    // and 4 for each of the two closing integers. A string length counts its own two bytes as
    // well, so "n" is stored with 3 and "ab" with 4.
    const Bytes expected = {0, 0, 0, 1, 0, 21, 0, 0, 0, 7, 0, 3, 'n', 0, 4, 'a', 'b', 0, 0, 0, 2, 0, 0, 0, 1};
    EXPECT_EQ(levels, expected);

    // The dump reads back what was built, and building the dump gives the same bytes.
    const TableDumper::Result dump = TableDumper::Dump(file, AllTypesRow::Schema(), "all");
    EXPECT_TRUE(dump.problems.empty());
    // The dump has one fixed spelling, so it differs from the source above: 1 and FALSE become
    // true and false, " 7 " and "+12" lose padding and sign, and dates get a space and a time.
    // Milliseconds appear where they are not zero.
    EXPECT_EQ(dump.csv,
              "id,small,big,flag,single,dbl,when,text\n"
              "1,-32768,-9223372036854775808,true,1.5,0.1,1970-01-01 00:00:00,plain\n"
              "2,32767,9223372036854775807,false,-0.25,1e+300,1970-01-02 00:00:00,\"with, comma and \"\"quotes\"\"\"\n"
              "3,7,12,true,3.4028235e+38,-2.5e-300,2024-02-29 13:45:06.789,\"two\nlines\"\n"
              "4,0,0,false,0,0,0001-01-01 00:00:00,\n");
    // Equal bytes also prove that the printed floats carry enough digits to come back unchanged.
    // The source name passed to Build serves messages, so a different one leaves the bytes alone.
    EXPECT_EQ(TableBuilder::Build(dump.csv, AllTypesRow::Schema(), "dump.csv"), file);
}

// One bad source for the level schema; the name labels the case in the test output when it fails.
struct Refusal {
    const char* name;
    std::string csv;
    std::string message;  // the start of the error text
};

// A message starts with file:line:column, both numbers counted from 1. The column is the position
// of the value in its row, not of a character, and it is left out where a whole row or header is
// at fault.
TEST(TableBuilder, RefusesBadSourcesNamingFileLineAndColumn) {
    const std::string header = "id,notes,levelName,titleName,isShow\n";
    const Refusal cases[] = {
        {"wrong column name", "id,notes,levelname,titleName,isShow\n1,a,b,2,1\n",
         "t.csv:1:3: \"levelname\" is not a column of Levels_table (did you mean \"levelName\"?)"},
        {"unknown extra column", "id,notes,levelName,titleName,isShow,extra\n",
         "t.csv:1:6: \"extra\" is not a column of Levels_table; its columns are id, notes, levelName, titleName, "
         "isShow"},
        {"missing column", "id,notes,levelName,titleName\n1,a,b,2\n",
         "t.csv:1: missing column \"isShow\" of Levels_table"},
        {"column named twice", "id,id,notes,levelName,titleName,isShow\n",
         "t.csv:1:2: column \"id\" is named twice (also in column 1)"},
        {"not an integer", header + "1,a,b,2,1\n2,a,b,2,abc\n", "t.csv:3:5: isShow: \"abc\" is not a 32-bit integer"},
        {"integer too big", header + "2147483648,a,b,2,1\n",
         "t.csv:2:1: id: \"2147483648\" does not fit a 32-bit integer (-2147483648 to 2147483647)"},
        {"empty integer", header + "1,a,b,,1\n", "t.csv:2:4: titleName: \"\" is not a 32-bit integer"},
        {"fraction for an integer", header + "1.5,a,b,2,1\n", "t.csv:2:1: id: \"1.5\" is not a 32-bit integer"},
        {"sign twice", header + "+-1,a,b,2,1\n", "t.csv:2:1: id: \"+-1\" is not a 32-bit integer"},
        {"too few values", header + "1,a,b,2\n", "t.csv:2:5: no value for column \"isShow\""},
        {"too many values", header + "1,a,b,2,1,9\n", "t.csv:2:6: a value beyond the last column"},
        {"line counted past a quoted line break", header + "1,\"two\nlines\",b,2,1\n2,a,b,x,1\n",
         "t.csv:4:4: titleName: \"x\""},
        {"quote never closed", header + "1,\"open,b,2,1\n2,a,b,2,1\n", "t.csv:2:2: the quoted value is not closed"},
        {"quote inside a value", header + "1,a\"b,c,2,1\n", "t.csv:2:2: a quote inside an unquoted value"},
        {"text after a closing quote", header + "1,\"a\"b,c,2,1\n",
         "t.csv:2:2: only a comma or a line break may follow a closing quote"},
        {"invalid UTF-8", header + "1,a,b\xC3\x28,2,1\n", "t.csv:2:3: invalid UTF-8 at byte 2 of the value"},
        {"no header", "", "t.csv:1: no header row"},
        {"string too long", header + "1,a," + std::string(32766, 'x') + ",2,1\n",
         "t.csv:2:3: levelName: \"" + std::string(40, 'x') +
             "...\" is 32766 bytes long, more than a string can hold (32765)"},
        {"record too long", header + "1," + std::string(20000, 'x') + "," + std::string(20000, 'y') + ",2,1\n",
         "t.csv:2: the row takes 40018 bytes, more than a record can hold (32767)"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TableBuilder::Build(c.csv, Levels(), "t.csv");
            // Records the failure without leaving the loop, so one source that builds by mistake
            // does not hide the cases after it.
            ADD_FAILURE() << "built";
        } catch (const TableError& e) {
            // Comparing just the start lets a case stop before the tail of a message, as the "x"
            // case does.
            EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
        }
    }
}

TEST(TableBuilder, RefusesValuesThatDoNotFitTheirType) {
    const std::string header = "id,small,big,flag,single,dbl,when,text\n";
    // Values just past what is accepted: 9223372036854775808 is one above the greatest 64-bit
    // integer, 1e39 is too big for a float though a double could hold it, 2023 has no 29 February,
    // hours end at 23, and month and day need two digits. The closing comma leaves text empty,
    // which is valid, so the one bad value causes the refusal.
    const std::pair<std::string, std::string> cases[] = {
        {"1,40000,0,0,0,0,1970-01-01,", "a.csv:2:2: small: \"40000\" does not fit a 16-bit integer (-32768 to 32767)"},
        {"1,0,9223372036854775808,0,0,0,1970-01-01,", "a.csv:2:3: big: \"9223372036854775808\" does not fit a 64-bit"},
        {"1,0,0,yes,0,0,1970-01-01,", "a.csv:2:4: flag: \"yes\" is not a boolean"},
        {"1,0,0,0,1e39,0,1970-01-01,", "a.csv:2:5: single: \"1e39\" does not fit a single float"},
        {"1,0,0,0,nan,0,1970-01-01,", "a.csv:2:5: single: \"nan\" is not a finite single float"},
        {"1,0,0,0,0,1e400,1970-01-01,", "a.csv:2:6: dbl: \"1e400\" does not fit a double float"},
        {"1,0,0,0,0,0x10,1970-01-01,", "a.csv:2:6: dbl: \"0x10\" is not a finite double float"},
        {"1,0,0,0,0,0,2023-02-29,", "a.csv:2:7: when: \"2023-02-29\" is not a date"},
        {"1,0,0,0,0,0,1970-01-01 24:00:00,", "a.csv:2:7: when: \"1970-01-01 24:00:00\" is not a date"},
        {"1,0,0,0,0,0,0000-12-31,", "a.csv:2:7: when: \"0000-12-31\" is not a date"},
        {"1,0,0,0,0,0,1970-1-1,", "a.csv:2:7: when: \"1970-1-1\" is not a date"},
    };
    for (const auto& [row, message] : cases) {
        try {
            TableBuilder::Build(header + row + "\n", AllTypesRow::Schema(), "a.csv");
            ADD_FAILURE() << row << " built";
        } catch (const TableError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(message)) << e.what();
        }
    }
}

TEST(TableBuilder, AcceptsWhatSpreadsheetsWrite) {
    const Bytes canonical =
        TableBuilder::Build("id,notes,levelName,titleName,isShow\n1,a,b,2,1\n3,c,d,4,0\n", Levels(), "t.csv");
    // The variants hold the same two records, so they must give the same bytes: columns are
    // matched by header name, blank lines make no record, and spaces around a number are dropped.
    // In the first literal the escape \xBF ends at the i of id, which is no hex digit; a header
    // starting with a letter from a to f would be swallowed by it.
    const std::string variants[] = {
        // byte order mark and CRLF line ends
        "\xEF\xBB\xBFid,notes,levelName,titleName,isShow\r\n1,a,b,2,1\r\n3,c,d,4,0\r\n",
        // columns in another order, no final line break
        "isShow,levelName,id,titleName,notes\n1,b,1,2,a\n0,d,3,4,c",
        // blank lines, padded and quoted numbers
        "id,notes,levelName,titleName,isShow\n\n 1 ,a,b,\"2\",1\n\n3,\"c\",d,4, 0\n\n",
    };
    for (const std::string& v : variants) EXPECT_EQ(TableBuilder::Build(v, Levels(), "t.csv"), canonical) << v;
    // Spaces inside a string are the string's own.
    const Bytes spaced = TableBuilder::Build("id,notes,levelName,titleName,isShow\n1, a ,b,2,1\n", Levels(), "t.csv");
    EXPECT_EQ(TableDumper::Dump(spaced, Levels(), "t").csv, "id,notes,levelName,titleName,isShow\n1, a ,b,2,1\n");
}

TEST(TableBuilder, DuplicateKeysAreKeptWithAWarning) {
    // Has to exist before Build runs, or the warning would not be collected.
    CaptureLog log;
    const Bytes file = TableBuilder::Build(
        "id,notes,levelName,titleName,isShow\n10001,,A,0,1\n10000,,Z,0,1\n10001,,B,0,1\n", Levels(), "t.csv");
    // The low byte of the count. Three means that neither row with id 10001 was dropped or merged.
    EXPECT_EQ(file[3], 3);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
    EXPECT_EQ(log.lines[0].text,
              "t.csv:4: id 10001 is already used on line 2; both rows are kept and this one wins in lookups");
}

class TableBuildFile : public ::testing::Test {
protected:
    // Must stay the first member: csv and out are built from it, and members are initialised in
    // the order they are declared.
    TempFolder folder;
    std::filesystem::path csv = folder.Path() / "Levels_table.csv";
    // The ExcelData folder does not exist when a test starts, so BuildFile has to create it.
    std::filesystem::path out = folder.Path() / "ExcelData" / "Levels_table";

    // Lists folders as well as files, so a leftover temporary file shows up as an extra name. The
    // names are sorted because directory iteration has no fixed order.
    std::vector<std::string> FolderContents() const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::recursive_directory_iterator(folder.Path()))
            names.push_back(std::filesystem::relative(e.path(), folder.Path()).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(TableBuildFile, WritesTheBuiltBytes) {
    const std::string text = "id,notes,levelName,titleName,isShow\n10000,,Level1,0,1\n";
    WriteAll(csv, text);
    TableBuilder::BuildFile(csv, out, Levels());
    EXPECT_EQ(ReadAll(out), TableBuilder::Build(text, Levels(), "x"));
    EXPECT_EQ(FolderContents(), (std::vector<std::string>{"ExcelData", "ExcelData/Levels_table", "Levels_table.csv"}));
}

TEST_F(TableBuildFile, RefusedSourceWritesNothing) {
    WriteAll(csv, std::string("id,notes,levelName,titleName,isShow\n10000,,Level1,0,1\n10001,,Level2,zero,1\n"));
    // No output yet: none is made.
    try {
        TableBuilder::BuildFile(csv, out, Levels());
        ADD_FAILURE() << "built";
    } catch (const TableError& e) {
        EXPECT_EQ(std::string(e.what()), csv.string() + ":3:4: titleName: \"zero\" is not a 32-bit integer");
    }
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"Levels_table.csv"});
    // An earlier output stays as it was, and no temporary file is left.
    WriteAll(out, std::string("old"));
    EXPECT_THROW(TableBuilder::BuildFile(csv, out, Levels()), TableError);
    EXPECT_EQ(ReadText(out), "old");
    EXPECT_EQ(FolderContents(), (std::vector<std::string>{"ExcelData", "ExcelData/Levels_table", "Levels_table.csv"}));
}

TEST_F(TableBuildFile, UnreadableSourceIsAnError) {
    // A path that does not exist and a folder given as the source must both end in TableError,
    // before any output is made.
    EXPECT_THROW(TableBuilder::BuildFile(folder.Path() / "missing.csv", out, Levels()), TableError);
    EXPECT_THROW(TableBuilder::BuildFile(folder.Path(), out, Levels()), TableError);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(TableDumper, ReportsWhatIsWrongWithAFileAndShowsWhatWasRead) {
    const Bytes good = TableFile(2, {LevelRow(1, "", "Login", 0, 0), LevelRow(10000, "", "Level1", 0, 1)});
    const std::string header = "id,notes,levelName,titleName,isShow\n";
    {
        const TableDumper::Result r = TableDumper::Dump(good, Levels(), "f");
        EXPECT_EQ(r.csv, header + "1,,Login,0,0\n10000,,Level1,0,1\n");
        EXPECT_TRUE(r.problems.empty());
    }
    {
        // Leaves one of the four bytes of the last isShow. Record 2 is then incomplete and missing
        // from the csv, while record 1 is still shown.
        const Bytes cut(good.begin(), good.end() - 3);
        const TableDumper::Result r = TableDumper::Dump(cut, Levels(), "f");
        EXPECT_EQ(r.csv, header + "1,,Login,0,0\n");
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_TRUE(r.problems[0].starts_with("f: record 2 of 2: Levels_table: read past the end of data"))
            << r.problems[0];
    }
    {
        Bytes extra = good;
        extra.push_back(0);
        const TableDumper::Result r = TableDumper::Dump(extra, Levels(), "f");
        EXPECT_EQ(r.problems, std::vector<std::string>{"f: 1 bytes after the last record are not read"});
    }
    {
        Bytes badString = good;
        // Offset 11 skips the count (4), the record length (2), the id (4) and the high byte of
        // the string length. An empty string is stored with length 2, so 0 is less than the length
        // bytes themselves take.
        badString[4 + 2 + 4 + 1] = 0;  // the first record's notes: length 0
        CaptureLog log;
        const TableDumper::Result r = TableDumper::Dump(badString, Levels(), "f");
        ASSERT_FALSE(r.problems.empty());
        EXPECT_TRUE(r.problems[0].starts_with("f: record 1: Levels_table: string length 0")) << r.problems[0];
        // The logged line is the same text without the "f: record 1: " prefix, behind the reader's
        // own opening words. The spelling "ecode" is part of what is compared.
        EXPECT_TRUE(log.Contains("get string ecode error " + r.problems[0].substr(std::string("f: record 1: ").size())))
            << "the line still reaches the log";
    }
    {
        // The game shows bytes that are not UTF-8 as U+FFFD, so the dump would
        // build to other bytes: that is said, naming the record and column.
        const Bytes latin1 = TableFile(1, {LevelRow(1, "caf\xe9", "Login", 0, 0)});
        const TableDumper::Result r = TableDumper::Dump(latin1, Levels(), "f");
        // EF BF BD is U+FFFD written in UTF-8. It replaces the single byte E9, which cannot stand
        // alone in UTF-8.
        EXPECT_EQ(r.csv, header + "1,caf\xEF\xBF\xBD,Login,0,0\n");
        EXPECT_EQ(r.problems,
                  std::vector<std::string>{"f: record 1: notes holds bytes that are not UTF-8 (shown as U+FFFD)"});
    }
    {
        Bytes wrongLength = good;
        // Offset 5 is the low byte of that length. The record takes 2 + 4 + 2 + 7 + 4 + 4 = 23
        // bytes, and flipping 0x40 makes it claim 87.
        wrongLength[4 + 1] ^= 0x40;  // the first record's stored length
        const TableDumper::Result r = TableDumper::Dump(wrongLength, Levels(), "f");
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_TRUE(r.problems[0].starts_with("f: record 1 says it is ")) << r.problems[0];
    }
    EXPECT_EQ(TableDumper::Dump(Bytes{0, 0}, Levels(), "f").problems,
              std::vector<std::string>{"f: the record count needs 4 bytes, 2 bytes in all"});
}

TEST(TableDumper, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(TableDumper::Quote("plain text"), "plain text");
    // A comma, a quote or a line break makes the dumper wrap the value, and quotes inside it are
    // doubled. The line break itself is kept as it is, carriage return included.
    EXPECT_EQ(TableDumper::Quote("a,b"), "\"a,b\"");
    EXPECT_EQ(TableDumper::Quote("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(TableDumper::Quote("two\r\nlines"), "\"two\r\nlines\"");
}
}  // namespace
