/*
 * Runs the level checker on a small level that passes, on copies of it broken in one way each, and
 * on the shipped scenes. Check writes the JSON to a file and returns the checker's messages. The
 * broken copies come from the kBroken table: each row edits the JSON and names the pointer, text
 * and severity that one of the messages must carry. Elements are addressed by JSON pointers from
 * El, both for editing and for the expected place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "leveltools/LevelCheck.h"
#include "platform/Resources.h"
#include "support/TempFolder.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {
// Parsed anew on each call, so a test can alter its copy without touching another's.
json SmallLevel() {
    return json::parse(TempFolder::ReadText(std::string(HOPBEAT_SOURCE_DIR) + "/tests/leveltools/SmallLevel.json"));
}

// Elements of the small level: 0 tile to z 20.3, 1 gap fail, 2 tile from
// z 22.3, 3 enemy at z 31, 4 win, 5 fail floor.
const std::string kElements = "/objects/6/children/1/children";
// El(3) gives /objects/6/children/1/children/3, the enemy. The indexes follow the order in
// SmallLevel.json, so inserting an element there shifts the rows below.
std::string El(int i) { return kElements + "/" + std::to_string(i); }

class LevelCheckTest : public ::testing::Test {
protected:
    // The fixture is constructed for each test, so the root is set again even if an earlier test
    // changed it.
    LevelCheckTest() { Resources::SetContentRoot(HOPBEAT_CONTENT_DIR); }

    // Writes to the same Level.json each time, replacing the level of an earlier call in the same
    // test.
    LevelMessages Check(const json& level, CheckOptions o = {}) {
        fs::path file = folder / "Level.json";
        TempFolder::WriteText(file, level.dump(1));
        return CheckLevel(file.string(), o);
    }

    TempFolder folder;
};

std::string All(const LevelMessages& ms) {
    std::string s;
    for (const auto& m : ms) s += m.Format() + "\n";
    return s;
}

TEST_F(LevelCheckTest, TheSmallLevelIsClean) {
    LevelMessages ms = Check(SmallLevel());
    EXPECT_TRUE(ms.empty()) << All(ms);
}

// One row of the table. text need only be part of the message, while pointer must match exactly.
// Rows that expect a warning say so; the rest rely on the default of Error.
struct BrokenCase {
    const char* name;
    std::function<void(json&)> breakIt;
    std::string pointer;
    const char* text;
    LevelMessage::Severity severity = LevelMessage::Severity::Error;
};

// GoogleTest finds this through the argument's namespace and prints the row's name instead of its
// raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// LevelCheckTest already derives from Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LevelCheckFaultTest : public LevelCheckTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(LevelCheckFaultTest, IsRefusedAtThePlaceOfTheFault) {
    const BrokenCase& c = GetParam();
    json level = SmallLevel();
    c.breakIt(level);
    LevelMessages ms = Check(level);
    // Place, text and severity must meet in a single message. Further messages are allowed, since
    // one edit can upset several checks.
    bool found = false;
    for (const LevelMessage& m : ms)
        if (m.pointer == c.pointer && m.text.find(c.text) != std::string::npos && m.severity == c.severity)
            found = true;
    EXPECT_TRUE(found) << "wanted " << c.pointer << " \"" << c.text << "\", got:\n" << All(ms);
    if (c.severity == LevelMessage::Severity::Error) {
        EXPECT_TRUE(HasErrors(ms));
    }
    for (const LevelMessage& m : ms) EXPECT_EQ(m.file, (folder / "Level.json").string());
}

// Makes a tile spanning z0 to z1 from its centre and length, with the grid cell that fits its
// position. Tile(30.3, 44) has its centre at 37.15, a length of 13.7 and m_y 47; put in place of
// element 2, it widens the gap from 20.3 to 30.3. The cast drops the fraction, which picks the
// right cell only while the centre plus 10 is not negative.
json Tile(double z0, double z1) {
    double zc = (z0 + z1) / 2;
    return {{"template", "Brush/Tile/TileTop"},
            {"position", {0, 0, zc}},
            {"scale", {1, 1, z1 - z0}},
            {"overrides", {{"TileDefault", {{"m_grid", "#grid1"}, {"point", {{"m_x", 10}, {"m_y", int(zc + 10)}}}}}}}};
}

// The rows call El while globals are being initialised, so kElements must stay defined above this
// table in the same source file.
const BrokenCase kBroken[] = {
    {"DanglingReference", [](json& l) { l[json::json_pointer(El(0) + "/overrides/TileDefault/m_grid")] = "#nogrid"; },
     El(0) + "/overrides/TileDefault/m_grid", "dangling reference"},
    {"MissingTemplate", [](json& l) { l[json::json_pointer(El(3) + "/template")] = "Brush/Enemy/NoSuchEnemy"; },
     El(3) + "/template", "template"},
    {"EndNotBeyondStart",
     [](json& l) {
         l["objects"][4]["position"] = {0, 0, 0};
     },
     "/objects/4/position", "must lie beyond the start"},
    {"NoMapReference", [](json& l) { l["objects"][0]["components"][0].erase("m_mapController"); },
     "/objects/0/components/0", "names no MapController"},
    {"OffGrid",
     [](json& l) {
         l[json::json_pointer(El(3) + "/position")] = {0, 9, 31};
     },
     El(3) + "/position", "lies on no grid"},
    {"WrongCell", [](json& l) { l[json::json_pointer(El(0) + "/overrides/TileDefault/point/m_y")] = 3; },
     El(0) + "/overrides/TileDefault/point", "but the position lies in cell Point(10,18)"},
    {"CellOutOfBounds", [](json& l) { l[json::json_pointer(El(0) + "/overrides/TileDefault/point/m_x")] = 50; },
     El(0) + "/overrides/TileDefault/point", "is outside its grid"},
    {"UnknownBrush", [](json& l) { l[json::json_pointer(El(3) + "/overrides/EnemyDefault/m_id")] = 77; },
     El(3) + "/overrides/EnemyDefault/m_id", "names no brush"},
    {"BrushOfAnotherTemplate", [](json& l) { l[json::json_pointer(El(0) + "/overrides/TileDefault/m_id")] = 2; },
     El(0) + "/overrides/TileDefault/m_id", "is \"Brush/Tile/TileLeft\", but the element is made from"},
    {"SharedCollider",
     [](json& l) {
         // An element nested in another: the tile's subtree holds the enemy's collider.
         l[json::json_pointer(El(0) + "/children")] = json::array(
             {{{"template", "Brush/Enemy/EnemyDefault"},
               {"overrides", {{"EnemyDefault", {{"m_grid", "#grid1"}, {"point", {{"m_x", 10}, {"m_y", 18}}}}}}}}});
     },
     El(0) + "/children/0", "belongs to element"},
    {"GridWithoutCells", [](json& l) { l["objects"][6]["children"][0]["components"][0]["m_x"] = 0; },
     "/objects/6/children/0/components/0/m_x", "at least one cell"},
    {"GapTooWide", [](json& l) { l[json::json_pointer(El(2))] = Tile(30.3, 44); }, El(0), "wider than a double jump",
     LevelMessage::Severity::Warning},
    {"PadLandsInGap",
     [](json& l) {
         // The small level has elements 0 to 5, so the appended pad becomes element 6. It stands
         // at z 15, cell 25, and throws the role 6 along to z 21, between the gap's edges at 20.3
         // and 22.3.
         l[json::json_pointer(kElements)].push_back({{"name", "Pad"},
                                                     {"layer", 11},
                                                     {"position", {0, 0.5, 15}},
                                                     {"components",
                                                      {{{"type", "TriggerBoxJump"},
                                                        {"m_grid", "#grid1"},
                                                        {"point", {{"m_x", 10}, {"m_y", 25}}},
                                                        {"m_data", {{"jumpData", {{"height", 2}, {"distance", 6}}}}}},
                                                       {{"type", "BoxCollider"}}}}});
     },
     El(6), "lands at z 21.00, inside the gap z 20.30", LevelMessage::Severity::Warning},
};

// Row names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Faults, LevelCheckFaultTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelCheckTest, TapsThatCannotFallOnTheBeatAreLinted) {
    // Beats a quarter second later: the gap's and the enemy's take-off
    // windows hold none of them.
    CheckOptions o;
    // At 120 bpm beats are 0.5 s apart, so this puts them midway between the old ones.
    o.offset = 0.25;
    LevelMessages ms = Check(SmallLevel(), o);
    EXPECT_FALSE(HasErrors(ms)) << All(ms);
    // Exactly two messages, the gap before the enemy; the lines below index them in that order.
    ASSERT_EQ(ms.size(), 2u) << All(ms);
    EXPECT_EQ(ms[0].pointer, El(0));
    // The dash between the two numbers is not a plain hyphen and has to match the checker's text
    // byte for byte.
    EXPECT_NE(ms[0].text.find("the gap z 20.30–22.30"), std::string::npos) << ms[0].text;
    EXPECT_NE(ms[0].text.find("ms from the nearest beat at 120 bpm"), std::string::npos) << ms[0].text;
    EXPECT_EQ(ms[1].pointer, El(3));
    // A wider tolerance lets them through.
    o.beatToleranceMs = 300;
    // With beats 500 ms apart, no moment is more than 250 ms from the nearest one, so 300 ms
    // accepts any tap.
    EXPECT_TRUE(Check(SmallLevel(), o).empty());
}

TEST_F(LevelCheckTest, EveryShippedLevelPassesWithoutWarnings) {
    int levels = 0;
    for (auto& entry : fs::directory_iterator(fs::path(HOPBEAT_CONTENT_DIR) / "Scenes")) {
        std::string text = TempFolder::ReadText(entry.path());
        if (text.find("\"GridGroup\"") == std::string::npos) continue;  // not a level
        ++levels;
        LevelMessages ms = CheckLevel(entry.path().string());
        // Empty means no warnings either, which is stricter than HasErrors.
        EXPECT_TRUE(ms.empty()) << All(ms);
    }
    // Keeps the test from passing when the folder holds no levels or the marker text above no
    // longer matches.
    EXPECT_GE(levels, 3);
}
}  // namespace
