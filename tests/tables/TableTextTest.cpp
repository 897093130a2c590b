// Record texts that view a model's file: copies never dangle, and the whole
// record reader agrees with the field-by-field readers on every input.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "TableTestSupport.h"
#include "platform/Log.h"
#include "tables/Language_languagetableModel.h"
#include "tables/Levels_tableModel.h"
#include "tables/TableColumn.h"
#include "tables/TableSchema.h"
#include "tables/TableText.h"

namespace {
TEST(TableText, ComparesAndCopiesLikeAString) {
    const std::string level = "Level2";
    TableText text = level;
    EXPECT_EQ(text, "Level2");
    EXPECT_EQ(text, level);
    EXPECT_EQ(level, text);
    EXPECT_EQ(text, std::string_view("Level2"));
    EXPECT_NE(text, "Level");
    EXPECT_NE(text, TableText("Level3"));
    EXPECT_LT(text, TableText("Level3"));
    EXPECT_EQ(text.str(), level);
    EXPECT_EQ(std::string(text), level);
    // A text made from a string holds its own characters, so it doesn't count as viewing.
    EXPECT_FALSE(text.Viewing());

    TableText copy = text;
    EXPECT_EQ(copy, text);
    // Different addresses show that the copy has its own characters. The move below must hand over
    // the very same address, so even a six-character text can't be stored inside the object
    // itself.
    EXPECT_NE(copy.data(), text.data());
    const char* held = copy.data();
    TableText moved = std::move(copy);
    EXPECT_EQ(moved.data(), held) << "a text of its own moves without a copy";
    EXPECT_TRUE(copy.empty());

    // Past what a table file's two length bytes can say, and with a zero byte inside.
    std::string big(70000, 'x');
    // A copy that stopped at the zero byte would hold 123 characters, and a 16-bit length would
    // wrap 70000 round to 4464. The size and content checks catch both.
    big[123] = '\0';
    TableText large = big;
    EXPECT_EQ(large.size(), big.size());
    EXPECT_EQ(large, big);
    TableText largeCopy;
    largeCopy = large;
    EXPECT_EQ(largeCopy.view(), big);
    EXPECT_EQ(TableText(std::string_view(big).substr(0, 1)).size(), 1u);

    // Assigning a text to itself must not release the characters before they are read.
    moved = moved;
    EXPECT_EQ(moved, "Level2");
    // The source here points into the target's own characters, so the assignment must take the new
    // text before it lets go of the old one. Dropping the first letter leaves "evel2".
    moved = std::string_view(moved).substr(1);
    EXPECT_EQ(moved, "evel2");
    moved = "";
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved, TableText());
}

// GoogleTest builds a new fixture for each test, so the content root and the captured log are set
// up afresh and put away again afterwards.
class TableTextModelTest : public ::testing::Test {
protected:
    TempContentRoot content;
    CaptureLog log;
};

TEST_F(TableTextModelTest, ModelRowsViewTheFileAndWhatIsCopiedOutOwnsItsText) {
    // The three notes take different paths: plain ASCII, valid multi-byte UTF-8, and a lone 0xC3,
    // which opens a two-byte sequence but is followed by a space.
    content.WriteTable("Levels_table",
                       TableFile(3, {LevelRow(10000, "the notes of the first row, past a short string", "Level1", 7, 1),
                                     LevelRow(10001, "naïve café", "Level2", 8, 0),
                                     LevelRow(10002, "broken \xC3 text", "Level3", 9, 1)}));
    // These live outside the block so that they outlast the model. One field starts as "before" to
    // show that assignment replaces text that was already there.
    std::optional<Levels_table> copiedRow, movedRow;
    TableText copiedField, movedField, assignedField = "before";
    std::string asString;
    std::weak_ptr<Levels_table> held;
    {
        Levels_tableModel model;
        auto first = model.GetElementById(10000);
        auto second = model.GetElementById(10001);
        auto third = model.GetElementById(10002);
        ASSERT_TRUE(first && second && third);
        // Plain and UTF-8 texts are the file's own bytes; only a repaired one is a copy.
        EXPECT_TRUE(first->notes.Viewing());
        EXPECT_TRUE(second->notes.Viewing());
        EXPECT_FALSE(third->notes.Viewing());
        // The one bad byte becomes the three bytes of U+FFFD, so the repaired text no longer
        // matches the file's bytes and needs storage of its own.
        EXPECT_EQ(third->notes, "broken \xEF\xBF\xBD text");

        copiedRow.emplace(*first);
        copiedField = second->notes;
        assignedField = first->levelName;
        // Moving from a viewing text can't just pass the pointer on, because the target would then
        // point into a file it doesn't keep alive. The checks below expect a text that owns its
        // characters.
        movedField = std::move(second->levelName);
        movedRow.emplace(std::move(*third));
        asString = first->notes.str();
        // A weak pointer watches the row without prolonging its life.
        held = first;
        EXPECT_FALSE(copiedRow->notes.Viewing());
        EXPECT_FALSE(copiedField.Viewing());
        EXPECT_FALSE(movedField.Viewing());
    }
    // This is an assertion because the checks below prove nothing while a row, and with it perhaps
    // the file, is still alive.
    ASSERT_TRUE(held.expired()) << "the model and its rows are gone";
    // The copies do not point into the model's file: read again, they find no data.
    EXPECT_FALSE(copiedRow->raws);
    EXPECT_FALSE(movedRow->raws);
    // With no bytes attached the read throws before it stores anything, so the id and texts
    // checked next are still those that were copied.
    EXPECT_THROW(copiedRow->readImpl(), std::out_of_range);
    EXPECT_EQ(copiedRow->id, 10000);
    EXPECT_EQ(copiedRow->notes, "the notes of the first row, past a short string");
    EXPECT_EQ(copiedRow->levelName, "Level1");
    EXPECT_EQ(copiedField, "naïve café");
    EXPECT_EQ(assignedField, "Level1");
    EXPECT_EQ(movedField, "Level2");
    EXPECT_EQ(movedRow->notes, "broken \xEF\xBF\xBD text");
    EXPECT_EQ(movedRow->levelName, "Level3");
    EXPECT_EQ(asString, "the notes of the first row, past a short string");

    // A copied row read again keeps texts of its own, whatever bytes it reads.
    auto bytes = std::make_shared<const Bytes>(LevelRow(5, "reread notes that are long", "L5", 0, 0));
    // The record starts at offset 0 and includes its length field, so the returned number equals
    // the full size of the bytes.
    ASSERT_EQ(copiedRow->readFromBytes(bytes, 0), static_cast<int>(bytes->size()));
    bytes.reset();
    // The test's pointer is already gone, so this drops the row's own hold on the file. A text
    // that still viewed the bytes would dangle from here on.
    copiedRow->raws.reset();
    EXPECT_EQ(copiedRow->notes, "reread notes that are long");
    EXPECT_FALSE(copiedRow->notes.Viewing());
}

// The model frees its rows without visiting them while none can own
// anything; whatever a row is given after the read must still be freed with
// it (the file here; the texts under ASan's leak check).
TEST_F(TableTextModelTest, WhatARowIsGivenAfterTheReadIsFreedWithIt) {
    content.WriteTable("Levels_table",
                       TableFile(3, {LevelRow(1, "one", "Level1", 0, 1), LevelRow(2, "two", "Level2", 0, 1),
                                     LevelRow(3, "three", "Level3", 0, 1)}));
    using Give = std::function<void(Levels_table&, const std::shared_ptr<const Bytes>&)>;
    // Each case gives one row something it did not have after the read. The two text cases ignore
    // the file, so for them the watch below expires in any event and a leak would show up in the
    // leak check instead.
    const std::vector<std::pair<const char*, Give>> cases = {
        {"a text assigned", [](Levels_table& row, const auto&) { row.notes = "a text of its own, long for the heap"; }},
        {"a text moved in",
         [](Levels_table& row, const auto&) {
             TableText text = "moved in from elsewhere";
             row.levelName = std::move(text);
         }},
        {"a file assigned", [](Levels_table& row, const auto& file) { row.raws = file; }},
        {"a file swapped in",
         [](Levels_table& row, const auto& file) {
             TableBytes other = file;
             row.raws.swap(other);
         }},
        {"the row read again", [](Levels_table& row, const auto& file) { row.readFromBytes(file, 4); }},
        {"a whole row assigned",
         [](Levels_table& row, const auto& file) {
             // The temporary row is gone when the lambda returns, so what the assigned row
             // received has to stand without it.
             Levels_table other;
             other.readFromBytes(file, 4);
             row = other;
         }},
    };
    for (const auto& [name, give] : cases) {
        SCOPED_TRACE(name);
        auto file =
            std::make_shared<const Bytes>(TableFile(1, {LevelRow(9, "given notes, long enough", "Given", 1, 1)}));
        const std::weak_ptr<const Bytes> watch = file;
        {
            Levels_tableModel model;
            // Row 2 is the middle one of three, so the rows on both sides stay just as they were
            // read.
            auto row = model.GetElementById(2);
            ASSERT_TRUE(row);
            give(*row, file);
            // With the test's own pointer dropped, the file lives on only through what the row was
            // given. The watch therefore expires only if that is released along with the row and
            // the model.
            file.reset();
        }
        EXPECT_TRUE(watch.expired());
    }
}

TEST_F(TableTextModelTest, ARowHeldPastItsModelKeepsItsTexts) {
    // The table is built by a lambda that is called on the spot. It writes the id and then
    // thirteen texts in record order, so "プレイ" is the sixth text and "플레이" the last.
    content.WriteTable("Language_languagetable", [] {
        Bytes fields = I32(7);
        for (const char* t : {"n", "Play", "Jugar", "开始", "開始", "プレイ", "Jouer", "Spielen", "Gioca", "Spelen",
                              "Играть", "العب", "플레이"})
            Append(fields, Str(t));
        Bytes row = I16(static_cast<std::int16_t>(fields.size() + 2));
        Append(row, fields);
        return TableFile(1, {row});
    }());
    std::shared_ptr<Language_languagetable> row;
    {
        Language_languagetableModel model;
        row = model.GetElementById(7);
    }
    ASSERT_NE(row, nullptr);
    // The text still views the file although the model is gone, so holding the row has to keep the
    // file's bytes alive as well.
    EXPECT_TRUE(row->japanese.Viewing());
    EXPECT_EQ(row->japanese, "プレイ");
    EXPECT_EQ(row->korean, "플레이");
    // Valid multi-byte text must be read without a word in the log.
    EXPECT_TRUE(log.lines.empty());
}

// A record of every field type read both ways: as a whole (as every record
// class reads) and column by column through its schema.
class EveryTypeRow : public LocalBean {
public:
    std::string GetFilename() const override { return "EveryType"; }
    std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<EveryTypeRow>(); }
    bool readImpl() override {
        // The tuple is unpacked into the arguments of one call, which reads the whole record in a
        // single go. The schema is built from the same tuple, so both ways share their field order
        // and names.
        std::apply([this](const auto&... f) { ReadTableFields(*this, f...); }, kFields);
        return true;
    }
    static const TableSchema& Schema() {
        static const TableSchema schema{"EveryType", MakeTableColumns(kFields), "id",
                                        [] { return std::make_unique<EveryTypeRow>(); }};
        return schema;
    }

    // A new member is read only once it is also listed in kFields. The text fields mix TableText
    // and std::string, so both kinds are compared.
    std::int32_t id = 0;
    TableText first;
    std::int16_t small = 0;
    std::int64_t big = 0;
    bool flag = false;
    float single = 0;
    double dbl = 0;
    Date when{};
    std::string second;
    TableText last;

    // The order here is the order of the bytes in a record. It also sets the indexes used in the
    // last test: 1 is first, 4 is flag and 8 is second.
    static constexpr std::tuple kFields{
        TableField<&EveryTypeRow::id>{"id"},         TableField<&EveryTypeRow::first>{"first"},
        TableField<&EveryTypeRow::small>{"small"},   TableField<&EveryTypeRow::big>{"big"},
        TableField<&EveryTypeRow::flag>{"flag"},     TableField<&EveryTypeRow::single>{"single"},
        TableField<&EveryTypeRow::dbl>{"dbl"},       TableField<&EveryTypeRow::when>{"when"},
        TableField<&EveryTypeRow::second>{"second"}, TableField<&EveryTypeRow::last>{"last"},
    };
};

// What one read leaves behind, including a failed one, so that two ways of reading can be compared
// piece by piece.
struct Outcome {
    std::string failure;
    int position = 0;
    std::vector<TableValue> values;
    std::vector<std::string> log;
};

Outcome Read(const Bytes& bytes, bool whole) {
    Outcome out;
    CaptureLog log;
    EveryTypeRow row;
    // The row gets its own copy of the bytes, so one read can't affect the next.
    row.raws = std::make_shared<const Bytes>(bytes);
    try {
        if (whole)
            row.readImpl();
        else
            EveryTypeRow::Schema().ReadFields(row);
    } catch (const std::out_of_range& e) {
        // Only running out of data is an expected failure. Any other exception leaves this
        // function and fails the test.
        out.failure = e.what();
    }
    // Position and values are taken after a failure too, which shows how far the read got and what
    // it had stored by then.
    out.position = row.position;
    for (const TableColumn& c : EveryTypeRow::Schema().columns) out.values.push_back(c.get(row));
    out.log = log.Texts();
    return out;
}

TEST(TableRecordReader, AWholeRecordReadsAsItsFieldsOneByOne) {
    // Builds the fields in kFields order with no record length in front. The texts and the date
    // arrive already encoded, so a case can pass in a malformed one.
    const auto record = [](const Bytes& first, const Bytes& when, const Bytes& second, std::int16_t flag = 1) {
        Bytes out = I32(-3);
        Append(out, first);
        Append(out, I16(-2));
        Append(out, BigEndian(0x0102030405060708u, 8));
        Append(out, I16(flag));
        Append(out, BigEndian(0x3F800000u, 4));
        Append(out, BigEndian(0x4000000000000000u, 8));
        Append(out, when);
        Append(out, second);
        Append(out, Str("the last text of the record"));
        return out;
    };
    const Bytes day = BigEndian(86400000u, 8);
    const Bytes pastYear9999 = BigEndian(0x7FFFFFFFFFFFFFFFu, 8);
    // The length 6 covers its own two bytes and four more. 0xFF can't occur in UTF-8, and the
    // closing 0xC3 lacks its second byte.
    const Bytes badUtf8 = {0x00, 0x06, 'a', 0xFF, 'b', 0xC3};
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"sound", record(Str("plain text that is long enough"), day, Str("café"))},
        {"short texts", record(Str("ab"), day, Str(""))},
        {"a flag of 0x0100, false", record(Str("abcd"), day, Str("efgh"), 0x0100)},
        {"a length below 2", record(I16(1), day, Str("x"))},
        {"a negative length", record(I16(-5), day, Str("x"))},
        {"text that is not UTF-8", record(badUtf8, day, badUtf8)},
        {"a date past 9999", record(Str("a"), pastYear9999, Str("b"))},
        {"a text longer than the file", record(Str("a"), day, I16(30000))},
    };
    for (const auto& [name, full] : cases) {
        // Every cut of the record too: each field in turn runs out of data.
        for (std::size_t length = 0; length <= full.size(); ++length) {
            SCOPED_TRACE(std::string(name) + ", cut at " + std::to_string(length));
            const Bytes bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
            // Both reads get the same bytes, so any difference comes from the way of reading.
            const Outcome whole = Read(bytes, true), byField = Read(bytes, false);
            EXPECT_EQ(whole.failure, byField.failure);
            EXPECT_EQ(whole.position, byField.position);
            EXPECT_EQ(whole.values, byField.values);
            EXPECT_EQ(whole.log, byField.log);
        }
    }
    // Agreement alone would also hold if both ways were wrong alike, so the uncut sound record is
    // checked against known values.
    const Outcome sound = Read(cases[0].second, true);
    EXPECT_EQ(sound.failure, "");
    EXPECT_EQ(sound.position, static_cast<int>(cases[0].second.size()));
    EXPECT_EQ(std::get<std::string>(sound.values[1]), "plain text that is long enough");
    EXPECT_EQ(std::get<std::string>(sound.values[8]), "café");
    EXPECT_TRUE(sound.log.empty());
    // The flag's bytes are 01 00, a number other than zero, yet the field must read as false.
    EXPECT_FALSE(std::get<bool>(Read(cases[2].second, true).values[4]));
    EXPECT_NE(Read(cases[6].second, true).failure.find("lies outside 0001-01-01 to 9999-12-31"), std::string::npos);
}
}  // namespace
