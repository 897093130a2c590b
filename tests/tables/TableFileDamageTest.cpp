// The real table files, cut at every length and filled with garbage, load
// without a crash and with the expected records and log lines.
#include <gtest/gtest.h>

#include <random>

#include "TableTestSupport.h"
#include "platform/Log.h"
#include "tables/Language_languagetableModel.h"
#include "tables/Levels_tableModel.h"
#include "tables/TableBuilder.h"
#include "tables/TableDumper.h"
#include "tables/TableSchema.h"

namespace {
const std::filesystem::path kSources = std::filesystem::path(HOPBEAT_CONTENT_DIR) / "tables";

// Builds from the CSV instead of loading a built file, so the damage tests need no earlier build
// step. The CSV must be named after the schema's recordName.
Bytes BuildFromContent(const TableSchema& schema) {
    const std::filesystem::path csv = kSources / (schema.recordName + ".csv");
    return TableBuilder::Build(ReadText(csv), schema, csv.string());
}

// Where each record and each of its string texts lie in a sound file.
struct RecordLayout {
    int start = 0;
    // One past the record's last byte, which is also where the next record starts.
    int end = 0;
    std::vector<std::pair<int, int>> stringTexts;  // [first text byte, end)
    // When true, a cut in the last string leaves no later field that could fail, so the record
    // survives.
    bool endsWithString = false;
    // In schema column order; the rows loaded from cut files are compared with these.
    std::vector<TableValue> values;
};

// Reads the records field by field instead of through readFromBytes, because the position before
// and after each string is needed. It does no bounds checks of its own, so it is meant for sound
// files with at least the four count bytes.
std::vector<RecordLayout> Layout(const Bytes& file, const TableSchema& schema) {
    auto raws = std::make_shared<const Bytes>(file);
    const int count = (file[0] << 24) | (file[1] << 16) | (file[2] << 8) | file[3];
    std::vector<RecordLayout> out;
    int pos = 4;
    for (int i = 0; i < count; ++i) {
        RecordLayout r;
        r.start = pos;
        std::unique_ptr<LocalBean> bean = schema.make();
        bean->raws = raws;
        bean->position = pos;
        // Reading the length also moves the position on to the first field. The record's end is
        // taken from the fields, not from this number.
        bean->messageLength = bean->readShort();
        for (const TableColumn& c : schema.columns) {
            const int before = bean->position;
            c.read(*bean);
            // The text starts after the two length bytes. If the first record were id 1, empty
            // notes and "Login", it would start at 4, its notes text would be the empty range 12
            // to 12, and the levelName text would run from 14 up to 19.
            if (c.type == TableFieldType::String) r.stringTexts.push_back({before + 2, bean->position});
            r.values.push_back(c.get(*bean));
        }
        r.endsWithString = schema.columns.back().type == TableFieldType::String;
        pos = r.end = bean->position;
        out.push_back(std::move(r));
    }
    EXPECT_EQ(pos, static_cast<int>(file.size())) << "the layout covers the file";
    return out;
}

// Loads the table once for each possible file length, from empty to whole, and works out from the
// layout which rows and log lines that length must give. Model has to read the table that the
// schema describes, since its rows are passed to the schema's columns.
template <typename Model>
void CutAtEveryLength(const TableSchema& schema) {
    const Bytes full = BuildFromContent(schema);
    const std::vector<RecordLayout> layout = Layout(full, schema);
    ASSERT_GE(layout.size(), 2u);
    const std::string path = "ExcelData/" + schema.recordName;
    TempContentRoot content;
    for (std::size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(full.size()));
        const int cut = static_cast<int>(length);
        content.WriteTable(schema.recordName, Bytes(full.begin(), full.begin() + cut));
        // A new capture for each length, made before the model loads, so the counts below cover
        // this one load.
        CaptureLog log;
        const Model model;
        const auto& rows = model.GetAllElements();

        if (length == 0) {
            EXPECT_TRUE(rows.empty());
            EXPECT_EQ(log.Texts(), std::vector<std::string>{"Config file:" + path + " not Find"});
            continue;
        }
        // Counts the records that end at or before the cut; these must load in full.
        std::size_t complete = 0;
        while (complete < layout.size() && layout[complete].end <= cut) ++complete;
        // A cut inside a string's text costs that string only; when it is the
        // record's last field the record is still kept.
        bool stringCut = false;
        if (complete < layout.size())
            for (auto [from, to] : layout[complete].stringTexts) stringCut |= cut >= from && cut < to;
        // A cut in the last string's text damages that string but leaves the record in the list. A
        // cut in its two length bytes comes before the text range, so there the record is lost.
        const bool damagedKept =
            stringCut && layout[complete].endsWithString && cut >= layout[complete].stringTexts.back().first;
        // One read failure is expected whenever something is still missing: part of the count, a
        // later field or a later record. The exception is a kept damaged record that is also the
        // last one, because nothing is left to read after it. With "Login" at 14 to 19, a cut at
        // 16 gives a string line and a failure line, and a cut at 13 gives the failure line alone.
        const bool readFails =
            length < 4 || (complete < layout.size() && !(damagedKept && complete + 1 == layout.size()));

        ASSERT_EQ(rows.size(), complete + (damagedKept ? 1 : 0));
        for (std::size_t i = 0; i < complete; ++i)
            for (std::size_t c = 0; c < schema.columns.size(); ++c)
                EXPECT_EQ(schema.columns[c].get(*rows[i]), layout[i].values[c]) << "record " << i << " column " << c;
        // Lines without the string prefix count as failures, so an unexpected message breaks the
        // count.
        std::size_t stringLines = 0, failureLines = 0;
        for (const LogLine& l : log.lines) {
            EXPECT_EQ(l.level, LogLevel::Info) << l.text;
            if (l.text.starts_with("get string ecode error "))
                ++stringLines;
            else
                ++failureLines;
        }
        EXPECT_EQ(stringLines, stringCut ? 1u : 0u);
        EXPECT_EQ(failureLines, readFails ? 1u : 0u);
        if (!log.lines.empty() && readFails) {
            // The failure comes after any string line, because reading goes on past a damaged
            // string until a later field or record fails.
            EXPECT_NE(log.lines.back().text.find(schema.recordName), std::string::npos) << "names the table";
        }
    }
}

TEST(TableFileDamage, LevelTableCutAtEveryLength) { CutAtEveryLength<Levels_tableModel>(Levels_table::Schema()); }

TEST(TableFileDamage, LanguageTableCutAtEveryLength) {
    CutAtEveryLength<Language_languagetableModel>(Language_languagetable::Schema());
}

TEST(TableFileDamage, GarbageAndHugeCountsLoadWithoutACrash) {
    TempContentRoot content;
    // The fixed seed gives the same files on each run, so a failing round can be repeated.
    std::mt19937 random(20240229);
    const Bytes real = BuildFromContent(Levels_table::Schema());
    for (int round = 0; round < 300; ++round) {
        Bytes file;
        if (round % 3 == 0) {
            file.resize(random() % 200);
            for (auto& b : file) b = static_cast<std::uint8_t>(random());
        } else {
            // A real file with a few bytes overwritten: lengths and counts go wild.
            file = real;
            // Overwrites one to five bytes; the same place may be hit twice.
            for (int k = 0; k < 1 + round % 5; ++k) file[random() % file.size()] = static_cast<std::uint8_t>(random());
        }
        content.WriteTable("Levels_table", file);
        CaptureLog log;
        const Levels_tableModel model;
        // Every record takes at least its two length bytes.
        EXPECT_LE(model.GetAllElements().size(), file.size() / 2);
        // An empty file, possible in the rounds of pure garbage, is reported as not found; other
        // damage must stay at info level.
        for (const LogLine& l : log.lines)
            EXPECT_TRUE(l.level == LogLevel::Info || l.text == "Config file:ExcelData/Levels_table not Find") << l.text;
    }
    // A count far beyond the records: the records there are, one info line.
    Bytes huge = real;
    // Makes the count 0x7FFFFFFF, the greatest positive 32-bit integer. Loading must stop at the
    // end of the data, not reserve or loop for that many records.
    huge[0] = 0x7F;
    huge[1] = huge[2] = huge[3] = 0xFF;
    content.WriteTable("Levels_table", huge);
    CaptureLog log;
    const Levels_tableModel model;
    EXPECT_EQ(model.GetAllElements().size(), Layout(real, Levels_table::Schema()).size());
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(ContentTables, BuiltFilesMatchTheirSources) {
    for (const TableSchema* schema : TableSchema::All()) {
        const std::filesystem::path built =
            std::filesystem::path(HOPBEAT_CONTENT_DIR) / "ExcelData" / schema->recordName;
        // The skip returns from the whole test, so the tables after this one are not compared in
        // that run.
        if (!std::filesystem::exists(built)) GTEST_SKIP() << built << " is not built yet";
        EXPECT_EQ(ReadAll(built), BuildFromContent(*schema)) << built << " is older than its CSV";
    }
}

TEST(ContentTables, LevelTableHoldsWhatTheAppNeeds) {
    TempContentRoot content;
    content.WriteTable("Levels_table", BuildFromContent(Levels_table::Schema()));
    CaptureLog log;
    const Levels_tableModel model;
    ASSERT_NE(model.GetElementById(1), nullptr);
    EXPECT_EQ(model.GetElementById(1)->levelName, "Login");
    ASSERT_NE(model.GetElementById(10000), nullptr);
    EXPECT_EQ(model.GetElementById(10000)->levelName, "Level1");
    // The progression, in id order, plays the other levels in turn after the first.
    std::vector<std::pair<int, std::string>> cycle;
    std::vector<std::string> shown;
    for (const auto& row : model.GetAllElements()) {
        // Row 10000 is the first level and stays out of the cycle. Sorting by id makes the check
        // independent of file order, and the last entry leads back to Level1.
        if (row->id > 10000) cycle.push_back({row->id, row->levelName.str()});
        if (row->isShow == 1) shown.push_back(row->levelName.str());
    }
    std::sort(cycle.begin(), cycle.end());
    std::vector<std::string> order;
    for (auto& [id, name] : cycle) order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"Level2", "Level3", "Level4", "Level5", "Level6", "Level7", "Level8",
                                               "Level1"}));
    // Not sorted: the rows marked as shown must already stand in this order in the file, with
    // Level1 marked once although the cycle names it again.
    EXPECT_EQ(shown, (std::vector<std::string>{"Level1", "Level2", "Level3", "Level4", "Level5", "Level6", "Level7",
                                               "Level8"}));
    EXPECT_TRUE(log.lines.empty());
}

TEST(ContentTables, DumpOfEachTableIsItsSource) {
    for (const TableSchema* schema : TableSchema::All()) {
        SCOPED_TRACE(schema->recordName);
        const Bytes built = BuildFromContent(*schema);
        const TableDumper::Result dump = TableDumper::Dump(built, *schema, schema->recordName);
        EXPECT_TRUE(dump.problems.empty());
        // Holds the CSV sources to the dumper's own spelling. A source with padded numbers,
        // needless quotes or another column order would build the same bytes but fail here.
        EXPECT_EQ(dump.csv, ReadText(kSources / (schema->recordName + ".csv")));
        EXPECT_EQ(TableBuilder::Build(dump.csv, *schema, "dump"), built);
    }
}
}  // namespace
