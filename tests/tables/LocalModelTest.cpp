/*
 * Tests how LocalModel reads a table file into a list of records and a lookup by key, and how long
 * those records live. Each test writes a table through the fixture, builds a model over it and
 * compares list, lookups and captured log lines. Ordinary models read in their constructor;
 * LevelsProbeModel leaves that out, so its tests call ReadFromFile(), and then ArrangeElements()
 * before they use the map. The list keeps file order and duplicates, while the map keeps the last
 * record of a key. The closing tests cover the managers, which make each model once, on request.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "TableTestSupport.h"
#include "platform/Log.h"
#include "tables/Language_languagetableModel.h"
#include "tables/Levels_tableModel.h"
#include "tables/LocalDataManager.h"
#include "tables/LocalModel.h"
#include "tables/LocalModelManager.h"

namespace {
// The level table's model without the read in its constructor, so a test can
// call ReadFromFile() itself and see its result.
class LevelsProbeModel : public LocalModel<Levels_table, int> {
public:
    // A record object doubles as the builder that makes further records, so an empty one is enough
    // here.
    std::unique_ptr<BeanBuilder> GetBuilder() const override { return std::make_unique<Levels_table>(); }
    int GetBeanKey(const Levels_table& bean) const override { return bean.id; }
    // Counts distinct keys, so with duplicate ids it is smaller than the list.
    std::size_t MapSize() const { return beansMap.size(); }
};

// A record that reports itself incomplete when its id is negative.
class PickyRow : public LocalBean {
public:
    std::string GetFilename() const override { return "Picky"; }
    std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<PickyRow>(); }
    bool readImpl() override {
        // The id is stored before the record reports itself incomplete, so a test can still
        // recognise the rejected row by it.
        id = readInt();
        return id >= 0;
    }
    std::int32_t id = 0;
};

class PickyModel : public LocalModel<PickyRow, int> {
public:
    // The call belongs in this constructor: while a base constructor runs, virtual calls do not
    // reach the overrides of GetBuilder() and GetBeanKey() below.
    PickyModel() { initialise(); }
    std::unique_ptr<BeanBuilder> GetBuilder() const override { return std::make_unique<PickyRow>(); }
    int GetBeanKey(const PickyRow& bean) const override { return bean.id; }
};

// A factory that makes a class derived from the model's record class: those
// records are made one by one, not side by side.
class NamedPickyRow : public PickyRow {
public:
    // Has to be overridden again, or the inherited version would make plain PickyRow objects
    // without a name.
    std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<NamedPickyRow>(); }
    bool readImpl() override {
        // A negative id ends the record here, so `name` stays empty even when the file has one.
        if (!PickyRow::readImpl()) return false;
        readLocalText(name);
        return true;
    }
    TableText name;
};

class NamedPickyModel : public LocalModel<PickyRow, int> {
public:
    NamedPickyModel() { initialise(); }
    // The model is typed on PickyRow but its builder makes the derived class, so records of one
    // type sit behind pointers to the other.
    std::unique_ptr<BeanBuilder> GetBuilder() const override { return std::make_unique<NamedPickyRow>(); }
    int GetBeanKey(const PickyRow& bean) const override { return bean.id; }
};

Bytes NamedPickyRecord(std::int32_t id, const std::string& name) {
    // Two bytes of length field and four of id make the 6; Str() adds its own length field. For
    // the name `stop` that is 6 + 6 = 12.
    Bytes out = I16(static_cast<std::int16_t>(6 + Str(name).size()));
    Append(out, I32(id));
    Append(out, Str(name));
    return out;
}

Bytes PickyRecord(std::int32_t id) {
    Bytes out = I16(6);
    Append(out, I32(id));
    return out;
}

// Keeps list order and duplicates, so a comparison checks both.
std::vector<int> Ids(const TableRows<Levels_table>& rows) {
    std::vector<int> ids;
    for (const auto& r : rows) ids.push_back(r->id);
    return ids;
}

// The log is captured in each test because several failures show up there and not in a return
// value.
class LocalModelTest : public ::testing::Test {
protected:
    TempContentRoot content;
    CaptureLog log;
};

TEST_F(LocalModelTest, EmptyTableFindsNothing) {
    content.WriteTable("Levels_table", I32(0));
    Levels_tableModel model;
    EXPECT_TRUE(model.GetAllElements().empty());
    // A count of zero is a valid table. The warnings below come from the lookups, one for each key
    // that is not found.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(model.GetElementById(10000), nullptr);
    EXPECT_EQ(model.GetElementById(-7), nullptr);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
    EXPECT_EQ(log.lines[0].text, "Levels_tableModelImpl find element Error key = 10000");
    EXPECT_EQ(log.lines[1].text, "Levels_tableModelImpl find element Error key = -7");
}

TEST_F(LocalModelTest, DuplicateIdsAreAllKeptAndTheLastWinsLookups) {
    content.WriteTable("Levels_table",
                       TableFile(4, {LevelRow(10001, "first", "A", 0, 1), LevelRow(10000, "", "Z", 0, 1),
                                     LevelRow(10001, "second", "B", 0, 1), LevelRow(9000, "", "Y", 0, 0)}));
    Levels_tableModel model;
    const auto& all = model.GetAllElements();
    // The list is in file order, neither sorted by id nor freed of duplicates.
    EXPECT_EQ(Ids(all), (std::vector<int>{10001, 10000, 10001, 9000}));
    auto found = model.GetElementById(10001);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->levelName, "B");
    EXPECT_EQ(found.get(), all[2].get()) << "the map holds the listed record, not a copy";
    EXPECT_EQ(model.GetElementById(10000)->levelName, "Z");
    EXPECT_TRUE(log.lines.empty());
    // The reference taken before the lookups must still name the same list, so looking up may not
    // build a new one.
    EXPECT_EQ(&model.GetAllElements(), &all) << "the live list";
}

TEST_F(LocalModelTest, ShortFileKeepsTheRecordsReadBeforeTheFailure) {
    content.WriteTable("Levels_table",
                       TableFile(3, {LevelRow(10000, "", "Level1", 0, 1), LevelRow(10001, "", "Level2", 0, 1)}));
    LevelsProbeModel model;
    // The count says three but only two rows follow. Reading the third runs out of bytes, which
    // makes the result false without dropping the first two.
    EXPECT_FALSE(model.ReadFromFile());
    model.ArrangeElements();
    EXPECT_EQ(Ids(model.GetAllElement()), (std::vector<int>{10000, 10001}));
    EXPECT_EQ(model.MapSize(), 2u);
    ASSERT_EQ(log.lines.size(), 1u);
    // A file that ends early is logged as Info, while a file that is not found is an Error.
    EXPECT_EQ(log.lines[0].level, LogLevel::Info);
    EXPECT_NE(log.lines[0].text.find("Levels_table"), std::string::npos) << log.lines[0].text;
}

TEST_F(LocalModelTest, ReadToTheEndIsTrueAndTrailingBytesAreIgnored) {
    Bytes file = TableFile(1, {LevelRow(10000, "", "Level1", 0, 1)});
    file.push_back(0x12);
    file.push_back(0x34);
    content.WriteTable("Levels_table", file);
    LevelsProbeModel model;
    // The record count decides where reading stops, so the two bytes behind the only row are never
    // taken for a record.
    EXPECT_TRUE(model.ReadFromFile());
    EXPECT_EQ(model.GetAllElement().size(), 1u);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(LocalModelTest, NegativeCountReadsNothing) {
    content.WriteTable("Levels_table", TableFile(-5, {LevelRow(10000, "", "Level1", 0, 1)}));
    LevelsProbeModel model;
    // A negative count behaves like zero: the read succeeds, and the row that is there is not
    // looked at.
    EXPECT_TRUE(model.ReadFromFile());
    EXPECT_TRUE(model.GetAllElement().empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(LocalModelTest, MissingOrEmptyFileIsNotFound) {
    // The order matters: the pass without a file has to come first, because the second one leaves
    // an empty file behind.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "empty file" : "no file");
        // The fixture's log is shared by both passes, so it is emptied to let each one expect
        // exactly one line.
        log.Clear();
        if (present) content.WriteTable("Levels_table", Bytes{});
        LevelsProbeModel model;
        EXPECT_FALSE(model.ReadFromFile());
        EXPECT_TRUE(model.GetAllElement().empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::Error);
        EXPECT_EQ(log.lines[0].text, "Config file:ExcelData/Levels_table not Find");
    }
}

TEST_F(LocalModelTest, FileShorterThanItsCountIsAnInfoLine) {
    // One and three bytes are both short of the four-byte count. An entirely empty file is a
    // different case and is reported as not found.
    for (Bytes file : {Bytes{0x00}, Bytes{0x00, 0x00, 0x00}}) {
        log.Clear();
        content.WriteTable("Levels_table", file);
        LevelsProbeModel model;
        EXPECT_FALSE(model.ReadFromFile());
        EXPECT_TRUE(model.GetAllElement().empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, LogLevel::Info);
        EXPECT_EQ(log.lines[0].text, "ExcelData/Levels_table: the record count needs 4 bytes, " +
                                         std::to_string(file.size()) + " bytes in all");
    }
}

TEST_F(LocalModelTest, CountIsBigEndian) {
    LevelsProbeModel model;
    // 00 00 01 02 is 1 * 256 + 2 = 258. The fifth byte lies behind the count and must not affect
    // it.
    EXPECT_EQ(model.GetElementCount(Bytes{0x00, 0x00, 0x01, 0x02, 0xFF}), 258);
    EXPECT_EQ(model.GetElementCount(Bytes{0xFF, 0xFF, 0xFF, 0xFF}), -1);
    EXPECT_EQ(LevelsProbeModel::GetDbFileName("Levels_table"), "ExcelData/Levels_table");
}

TEST_F(LocalModelTest, BadStringLengthEmptiesTheFieldAndReadingGoesOn) {
    Bytes fields = I32(10001);
    // Only the two bytes of the length field are consumed, so `levelName` is read from the right
    // place and the next row is found as well.
    Append(fields, I16(1));  // notes: a length below 2
    Append(fields, Str("Level2"));
    Append(fields, I32(4));
    Append(fields, I32(1));
    Bytes row = I16(static_cast<std::int16_t>(fields.size() + 2));
    Append(row, fields);
    content.WriteTable("Levels_table", TableFile(2, {row, LevelRow(10002, "", "Level3", 0, 1)}));
    Levels_tableModel model;
    ASSERT_EQ(model.GetAllElements().size(), 2u);
    EXPECT_EQ(model.GetElementById(10001)->notes, "");
    EXPECT_EQ(model.GetElementById(10001)->levelName, "Level2");
    EXPECT_EQ(model.GetElementById(10001)->titleName, 4);
    EXPECT_EQ(model.GetElementById(10002)->levelName, "Level3");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].text.starts_with("get string ecode error "));
}

TEST_F(LocalModelTest, IncompleteRecordIsKeptAndEndsTheRead) {
    content.WriteTable("Picky", TableFile(3, {PickyRecord(1), PickyRecord(-2), PickyRecord(3)}));
    PickyModel model;
    // Three records are announced, but the second reports itself incomplete: it stays in the list
    // and the third is never read.
    ASSERT_EQ(model.GetAllElement().size(), 2u);
    EXPECT_EQ(model.GetAllElement()[1]->id, -2);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines[0].text, "read resource file failed :: ExcelData/Picky");
    // The incomplete record is also entered in the map, so code that looks up keys can be handed
    // one.
    EXPECT_NE(model.GetElementById(-2), nullptr);
}

TEST_F(LocalModelTest, RecordsOfADerivedClassAreListedKeptAndLookedUp) {
    content.WriteTable("Picky", TableFile(4, {NamedPickyRecord(3, "third"), NamedPickyRecord(1, "first"),
                                              NamedPickyRecord(3, "again"), NamedPickyRecord(-1, "stop")}));
    // Declared outside the block so that the record is still held after the model has been
    // destroyed.
    std::shared_ptr<PickyRow> kept;
    {
        NamedPickyModel model;
        const auto& all = model.GetAllElement();
        ASSERT_EQ(all.size(), 4u);
        std::vector<std::string> names;
        // A cast to a reference throws std::bad_cast if a row is not a NamedPickyRow, so this also
        // proves that the factory's class was kept.
        for (const auto& row : all) names.push_back(dynamic_cast<const NamedPickyRow&>(*row).name.str());
        // The incomplete record is kept, its name unread.
        EXPECT_EQ(names, (std::vector<std::string>{"third", "first", "again", ""}));
        // Key 3 occurs in rows 0 and 2, and the later one wins.
        kept = model.GetElementById(3);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept.get(), all[2].get());
        EXPECT_EQ(log.Texts(), std::vector<std::string>{"read resource file failed :: ExcelData/Picky"});
    }
    // The name must still be readable without the model, so the record has to keep alive whatever
    // its text refers to.
    EXPECT_EQ(dynamic_cast<const NamedPickyRow&>(*kept).name, "again");
}

TEST_F(LocalModelTest, ASecondReadAppendsAndKeepsTheFirstReadsRows) {
    content.WriteTable("Levels_table", TableFile(1, {LevelRow(10000, "first read", "Level1", 0, 1)}));
    std::shared_ptr<Levels_table> first;
    {
        LevelsProbeModel model;
        ASSERT_TRUE(model.ReadFromFile());
        // Held across the second read, to show that a growing list neither moves nor replaces the
        // rows it already has.
        first = model.GetAllElement()[0];
        content.WriteTable("Levels_table", TableFile(1, {LevelRow(10001, "second read", "Level2", 0, 1)}));
        ASSERT_TRUE(model.ReadFromFile());
        model.ArrangeElements();
        const auto& all = model.GetAllElement();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0].get(), first.get());
        EXPECT_EQ(all[1]->notes, "second read");
        // The lookup still finds the first file's row although that file has since been
        // overwritten.
        EXPECT_EQ(model.GetElementById(10000)->notes, "first read");
    }
    EXPECT_EQ(first->notes, "first read");
}

TEST_F(LocalModelTest, LanguageRowsReadEveryColumnInOrder) {
    // One text for `notes` and one for each of the twelve languages. All differ, so two swapped
    // columns cannot go unnoticed.
    const char* texts[] = {"note", "en", "es", "zh-Hans", "zh-Hant", "ja", "fr", "de", "it", "nl", "ru", "ar", "ko"};
    Bytes fields = I32(1003);
    for (const char* t : texts) Append(fields, Str(t));
    Bytes row = I16(static_cast<std::int16_t>(fields.size() + 2));
    Append(row, fields);
    content.WriteTable("Language_languagetable", TableFile(1, {row}));
    Language_languagetableModel model;
    auto r = model.GetElementById(1003);
    ASSERT_NE(r, nullptr);
    // The views are listed in the order of `texts` and point into the record, which `r` keeps
    // alive.
    const std::string_view got[] = {r->notes,    r->english, r->spanish, r->chinesesimplified, r->chinesetraditional,
                                    r->japanese, r->french,  r->german,  r->italian,           r->dutch,
                                    r->russian,  r->arabic,  r->korean};
    for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(got[i], texts[i]) << i;
    EXPECT_EQ(model.GetElementById(1), nullptr);
    EXPECT_TRUE(log.Contains("Language_languagetableModelImpl find element Error key = 1"));
}

TEST_F(LocalModelTest, RowsHandedOutOutliveTheirModel) {
    content.WriteTable("Levels_table", TableFile(2, {LevelRow(10000, "the first of the generated rows", "Level1", 7, 1),
                                                     LevelRow(10001, "", "Level2", 8, 0)}));
    std::shared_ptr<Levels_table> found, listed, walked;
    // An optional, so that the copied list can be destroyed on its own before the single rows are
    // checked again.
    std::optional<TableRows<Levels_table>> copiedList;
    {
        Levels_tableModel model;
        found = model.GetElementById(10000);
        listed = model.GetAllElements().at(1);
        // Each round overwrites the pointer, so it ends on the last row, the same one as `listed`.
        for (const auto& row : model.GetAllElements()) walked = row;
        copiedList = model.GetAllElements();
        EXPECT_THROW(model.GetAllElements().at(2), std::out_of_range);
    }
    ASSERT_EQ(copiedList->size(), 2u);
    EXPECT_EQ((*copiedList)[0]->notes, "the first of the generated rows");
    EXPECT_EQ(copiedList->back()->levelName, "Level2");
    EXPECT_EQ(copiedList->front().get(), found.get());
    // From here on neither the model nor a list exists; only the row pointers keep the records
    // alive.
    copiedList.reset();
    ASSERT_NE(walked, nullptr);
    EXPECT_EQ(walked.get(), listed.get());
    EXPECT_EQ(walked->levelName, "Level2");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->notes, "the first of the generated rows");
    EXPECT_EQ(found->titleName, 7);
    EXPECT_EQ(listed->levelName, "Level2");
    // The record's bytes live as long as the record.
    ASSERT_NE(found->raws, nullptr);
    // The size is that of the whole file, the count's 4 bytes plus both rows. Holding one record
    // therefore keeps the bytes of the entire table in memory.
    EXPECT_EQ(found->raws->size(), 4u + LevelRow(10000, "the first of the generated rows", "Level1", 7, 1).size() +
                                       LevelRow(10001, "", "Level2", 8, 0).size());
}

// More rows than one block of records holds, keys out of order and repeated.
TEST_F(LocalModelTest, BigTablesKeepFileOrderAndTheLastRecordOfAKey) {
    // 7919 shares no factor with 50000, so the first 50000 rows use each key once in scattered
    // order, and the other 20000 repeat keys: row 50000 has key 0 again, like row 0.
    constexpr int kRows = 70000, kKeys = 50000;
    std::vector<Bytes> rows;
    rows.reserve(kRows);
    std::vector<int> lastRowOfKey(kKeys, -1);
    for (int i = 0; i < kRows; ++i) {
        const int key = static_cast<int>((static_cast<long long>(i) * 7919) % kKeys);
        // Later rows overwrite earlier ones, which leaves the row that a lookup must find. The row
        // number also goes into `titleName`, so each record tells where it stood in the file.
        lastRowOfKey[static_cast<std::size_t>(key)] = i;
        rows.push_back(LevelRow(key, "", "L" + std::to_string(i), i, 1));
    }
    content.WriteTable("Levels_table", TableFile(kRows, rows));
    LevelsProbeModel model;
    ASSERT_TRUE(model.ReadFromFile());
    model.ArrangeElements();
    const auto& all = model.GetAllElement();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kRows));
    int outOfOrder = 0, wrongLookups = 0;
    // Mismatches are counted rather than checked one by one, so a broken order gives one failure
    // and not tens of thousands.
    for (int i = 0; i < kRows; ++i) outOfOrder += all[static_cast<std::size_t>(i)]->titleName != i;
    for (int key = 0; key < kKeys; ++key) {
        auto row = model.GetElementById(key);
        // The null test comes first because the rest dereferences the row. The final comparison
        // uses `titleName` as the list index and wants the very same object there, not an equal
        // copy.
        wrongLookups += !row || row->titleName != lastRowOfKey[static_cast<std::size_t>(key)] ||
                        row.get() != all[static_cast<std::size_t>(row->titleName)].get();
    }
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(wrongLookups, 0);
    EXPECT_EQ(model.MapSize(), static_cast<std::size_t>(kKeys));
    EXPECT_TRUE(log.lines.empty());
    // The keys run from 0 to 49999, so these two are the nearest misses on either side.
    EXPECT_EQ(model.GetElementById(kKeys), nullptr);
    EXPECT_EQ(model.GetElementById(-1), nullptr);
    EXPECT_EQ(log.lines.size(), 2u);
}

// The model reads a plain row in one walk of its own; every row, plain or
// not, must come out as the field readers make it from the same bytes.
TEST_F(LocalModelTest, RowsReadInBulkMatchTheFieldReaders) {
    const std::string utf8 = "caf\xC3\xA9 au lait, tr\xC3\xA8s chaud";  // 26 bytes
    const std::string broken = std::string("sixteen or more \xFF") + "bytes";
    std::vector<Bytes> rows;
    int id = 1;
    // The lengths sit on and next to 4, 8, 16 and 32, where code that copies in blocks changes its
    // path. The 300 needs both bytes of the length field: 302 is 01 2E.
    for (std::size_t n : {0u, 1u, 3u, 4u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 300u})
        rows.push_back(LevelRow(id++, std::string(n, 'a' + static_cast<char>(n % 26)), "Level1", 7, 1));
    rows.push_back(LevelRow(id++, utf8, std::string(40, 'z'), -3, 1));
    // The bad byte comes right after the first sixteen, so a check that stops after one block of
    // that size would miss it.
    rows.push_back(LevelRow(id++, broken, utf8, 0, 0));
    Bytes shortLength = I16(14);  // notes of length 1: below 2
    for (const Bytes& part : {I32(id++), I16(1), Str("after"), I32(5), I32(1)}) Append(shortLength, part);
    rows.push_back(shortLength);
    // The fields of this row end exactly where the file ends, so nothing behind them can hide a
    // read that goes too far.
    rows.push_back(LevelRow(id++, "the last row", "", 9, 1));
    const Bytes file = TableFile(static_cast<std::int32_t>(rows.size()), rows);
    content.WriteTable("Levels_table", file);

    Levels_tableModel model;
    const auto& read = model.GetAllElements();
    ASSERT_EQ(read.size(), rows.size());
    // A separate copy of the same bytes for the reference reader, which shares nothing with the
    // model.
    const auto shared = std::make_shared<const Bytes>(file);
    int pos = 4;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        Levels_table alone;
        // Each call returns where the next record starts, so the rows are walked back to back from
        // offset 4.
        pos = alone.readFromBytes(shared, pos);
        const auto& row = *read[i];
        // A row read in bulk must also leave its cursor at the offset in the file where the field
        // readers would stop.
        EXPECT_EQ(row.position, pos);
        EXPECT_EQ(row.getLength(), alone.getLength());
        EXPECT_EQ(row.id, alone.id);
        EXPECT_EQ(row.notes, alone.notes);
        EXPECT_EQ(row.levelName, alone.levelName);
        EXPECT_EQ(row.titleName, alone.titleName);
        EXPECT_EQ(row.isShow, alone.isShow);
    }
    // Shows that the reference walk used up the file exactly, so the rows compared are the rows
    // written.
    EXPECT_EQ(pos, static_cast<int>(file.size()));
    // Fixed expectations, because the loop would not notice if both ways of reading were wrong in
    // the same way. The first thirteen rows are the length cases, so index 13 is the UTF-8 row, 14
    // the broken one and 15 the one with the short length.
    EXPECT_EQ(read[13]->notes, utf8);
    EXPECT_EQ(read[14]->notes,
              "sixteen or more \xEF\xBF\xBD"
              "bytes");
    EXPECT_EQ(read[15]->notes, "");
    EXPECT_EQ(read[15]->levelName, "after");
}

TEST_F(LocalModelTest, ManagerReadsEachTableOnceOnFirstRequest) {
    content.WriteTable("Levels_table", TableFile(1, {LevelRow(10000, "", "Level1", 0, 1)}));
    LocalModelManager manager;
    // This first request makes the model and reads the file, so the table has to be written before
    // it.
    Levels_tableModel& first = manager.GetLevels_tableModelInstance();
    EXPECT_EQ(first.GetAllElements().size(), 1u);
    // A changed file is not read again: the model is made once.
    content.WriteTable("Levels_table",
                       TableFile(2, {LevelRow(10000, "", "Other", 0, 1), LevelRow(10001, "", "More", 0, 1)}));
    Levels_tableModel& second = manager.GetLevels_tableModelInstance();
    EXPECT_EQ(&first, &second);
    // Still one row although the file now holds two.
    ASSERT_EQ(second.GetAllElements().size(), 1u);
    EXPECT_EQ(second.GetElementById(10000)->levelName, "Level1");
    // The language table has not been asked for, so its missing file went unnoticed.
    EXPECT_TRUE(log.lines.empty());
    Language_languagetableModel& language = manager.GetLanguage_languagetableModelInstance();
    EXPECT_TRUE(language.GetAllElements().empty());
    // Asking for the language model is what triggers the read. Its missing file leaves one error
    // line and an empty model, not an exception.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"Config file:ExcelData/Language_languagetable not Find"});
    // A model whose file was missing is kept like any other, so a second request returns the same
    // object.
    EXPECT_EQ(&language, &manager.GetLanguage_languagetableModelInstance());
}

TEST(LocalDataManagerTest, OneInstanceWithOneModelManager) {
    LocalDataManager& a = LocalDataManager::Instance();
    LocalDataManager& b = LocalDataManager::Instance();
    // Addresses are compared because equal contents would not prove that there is a single
    // instance.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(&a.GetLocalModelManager(), &b.GetLocalModelManager());
}
}  // namespace
