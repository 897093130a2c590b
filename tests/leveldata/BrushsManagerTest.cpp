/*
 * Checks the registry that maps an element kind and brush id to a template path and an element
 * class, and the step that turns such a brush into an element in a world. The expected rows are
 * written out by hand and compared with the shipped table, then used again to build every brush
 * from its template. Damaged and missing tables are fed in separately to see what is kept and what
 * is logged. The content root is state shared by the whole process, so the tests that change it
 * put the earlier one back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "play/BaseElement.h"
#include "play/BrushsManager.h"
#include "play/TileDefault.h"
#include "play/TriggerBoxWin.h"
#include "support/TempFolder.h"

namespace {

// One expected brush. kind is the number of a TileObjectType, and an id is unique within its kind
// only: id 1 occurs under all four.
struct Row {
    int kind;
    int id;
    const char* path;
    const char* typeClass;
};
// Trigger ids 2 and 3 are gaps, and LookupsThatFindNothing relies on them staying empty.
const Row kRows[] = {
    {0, 1, "Brush/Tile/TileTop", "TileDefault"},
    {0, 2, "Brush/Tile/TileLeft", "TileDefault"},
    {0, 3, "Brush/Tile/TileBottom", "TileDefault"},
    {0, 4, "Brush/Tile/TileRight", "TileDefault"},
    {0, 5, "Brush/Tile/TileTopNoMesh", "TileDefault"},
    {0, 6, "Brush/Tile/TileLeftNoMesh", "TileDefault"},
    {0, 7, "Brush/Tile/TileBottomNoMesh", "TileDefault"},
    {0, 8, "Brush/Tile/TileRightNoMesh", "TileDefault"},
    {0, 9, "Brush/Tile/TileTopNoCollider", "TileDefault"},
    {0, 10, "Brush/Tile/TileLeftNoCollider", "TileDefault"},
    {0, 11, "Brush/Tile/TileBottomNoCollider", "TileDefault"},
    {0, 12, "Brush/Tile/TileRightNoCollider", "TileDefault"},
    {0, 13, "Brush/Tile/TileTop_beveled01", "TileDefault"},
    {0, 14, "Brush/Tile/TileTopNoEnemy", "TileDefault"},
    {1, 1, "Brush/Enemy/EnemyDefault", "EnemyDefault"},
    {1, 2, "Brush/Enemy/EnemyTile", "EnemyDefault"},
    {2, 1, "Brush/Midground/MidgroundDefault", "MidgroundDefault"},
    {3, 1, "Brush/TriggerBox/TriggerBoxDefault", "TriggerBoxDefault"},
    {3, 4, "Brush/TriggerBox/TriggerBoxPlayAnim01", "TriggerBoxPlayAnimation"},
    {3, 5, "Brush/TriggerBox/TriggerBoxMove", "TriggerBoxMove"},
    {3, 6, "Brush/TriggerBox/TriggerBoxRotation", "TriggerBoxRotation"},
    {3, 7, "Brush/TriggerBox/TriggerBoxWin", "TriggerBoxWin"},
    {3, 8, "Brush/TriggerBox/TriggerBoxFail", "TriggerBoxFail"},
    {3, 9, "Brush/TriggerBox/TriggerBoxPaw", "TriggerBoxPaw"},
};

// The registry reads the shipped brush table.
class BrushsManagerTest : public ::testing::Test {
protected:
    // The initializer list saves the old root before the body replaces it; the other way round the
    // destructor would restore the wrong folder.
    BrushsManagerTest() : m_previous(Resources::ContentRoot()) { Resources::SetContentRoot(HOPBEAT_CONTENT_DIR); }
    ~BrushsManagerTest() override { Resources::SetContentRoot(m_previous); }

private:
    std::filesystem::path m_previous;
};

// The equal total together with a hit for every listed row rules out extra brushes as well as
// missing ones: 14 tiles, 2 enemies, 1 midground and 7 triggers make 24.
TEST_F(BrushsManagerTest, HoldsExactlyTheTwentyFourBrushes) {
    CaptureLog log;
    std::size_t total = 0;
    for (int kind = 0; kind < 4; ++kind) total += BrushsManager::GetBrushDatasByType(TileObjectType(kind)).size();
    EXPECT_EQ(total, std::size(kRows));
    for (const Row& r : kRows) {
        const BrushData* b = BrushsManager::GetBrushDataByTypeAddBrushID(TileObjectType(r.kind), r.id);
        ASSERT_NE(b, nullptr) << r.path;
        EXPECT_EQ(b->m_id, r.id);
        EXPECT_EQ(b->m_resourcesPath, r.path);
        ASSERT_NE(b->m_typeClass, nullptr);
        EXPECT_EQ(b->m_typeClass->name, r.typeClass);
        // CreateElement needs a class it can construct when the template brings no element of its
        // own.
        EXPECT_TRUE(b->m_typeClass->create) << r.typeClass << " cannot be created";
    }
    // The message is built only when the expectation fails, so there is a first line to read by
    // then.
    EXPECT_TRUE(log.lines.empty()) << log.lines[0].text;
}

TEST_F(BrushsManagerTest, LookupsThatFindNothing) {
    // An unused id and a kind outside 0 to 3 both give null, so a caller has one case to test for.
    EXPECT_EQ(BrushsManager::GetBrushDataByTypeAddBrushID(TileObjectType::Trigger, 2), nullptr);
    EXPECT_EQ(BrushsManager::GetBrushDataByTypeAddBrushID(TileObjectType::Trigger, 3), nullptr);
    EXPECT_EQ(BrushsManager::GetBrushDataByTypeAddBrushID(TileObjectType::Tile, 0), nullptr);
    EXPECT_EQ(BrushsManager::GetBrushDataByTypeAddBrushID(TileObjectType(4), 1), nullptr);
    // For an unknown kind the result is an empty map, not an error, and a loop over it simply does
    // nothing.
    EXPECT_TRUE(BrushsManager::GetBrushDatasByType(TileObjectType(4)).empty());
    EXPECT_TRUE(BrushsManager::GetBrushDatasByType(TileObjectType(-1)).empty());
    // The known kinds hand out the registry's own map, the same on every call.
    EXPECT_EQ(&BrushsManager::GetBrushDatasByType(TileObjectType::Enemy),
              &BrushsManager::GetBrushDatasByType(TileObjectType::Enemy));
    const BrushData* win = BrushsManager::GetBrushDataByTypeAddBrushID(TileObjectType::Trigger, 7);
    ASSERT_NE(win, nullptr);
    // Compares the address: the table's class name has to lead to the same descriptor that Reflect
    // returns, not to a copy with that name.
    EXPECT_EQ(win->m_typeClass, &TriggerBoxWin::Reflect());
}

TEST_F(BrushsManagerTest, BrushText) {
    const BrushData* first = BrushsManager::GetBrushDataByTypeAddBrushID(TileObjectType::Tile, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ToString(), "BrushData(1,Brush/Tile/TileTop,TileDefault)");
    // A brush can also be built by hand; its text needs neither the registry nor an existing
    // template.
    EXPECT_EQ(BrushData(12, "Brush/X", &TriggerBoxWin::Reflect()).ToString(), "BrushData(12,Brush/X,TriggerBoxWin)");
}

// A damaged row costs that brush only, with an error naming the file and row.
TEST(BrushTable, RowsThatAreNoBrushAreLeftOutWithAnError) {
    CaptureLog log;
    // ReadTable takes the JSON text itself, so no content folder is involved, and the file name
    // serves for the messages.
    BrushsManager::BrushTable table = BrushsManager::ReadTable(R"({
        "Tile": [{"id": 1, "template": "Brush/Tile/TileTop", "class": "TileDefault"},
                 {"id": 1, "template": "Brush/Tile/TileLeft", "class": "TileDefault"},
                 {"id": 2, "template": "Brush/Tile/TileLeft", "class": "NoSuchClass"},
                 {"id": 3, "template": "Brush/Tile/TileLeft", "class": "Camera"},
                 {"id": "4", "template": "Brush/Tile/TileLeft", "class": "TileDefault"},
                 {"id": 5, "class": "TileDefault"},
                 {"id": 4294967297, "template": "Brush/Tile/TileLeft", "class": "TileDefault"}],
        "Trigger": [{"id": 7, "template": "Brush/TriggerBox/TriggerBoxWin", "class": "TriggerBoxWin"}],
        "Walls": []
    })",
                                                               "Brush/Test.json");
    // Of the seven Tile rows just the first survives. The last id, 4294967297, is 2^32 + 1 and
    // would become 1 if it were cut to 32 bits, so the range is tested on the wide number. Bad
    // rows do not stop the Trigger list from being read.
    ASSERT_EQ(table.m_tileBrushs.size(), 1u);
    EXPECT_EQ(table.m_tileBrushs.at(1).m_resourcesPath, "Brush/Tile/TileTop") << "the first of a taken id stays";
    EXPECT_EQ(table.m_triggerBoxBrushs.at(7).m_typeClass, &TriggerBoxWin::Reflect());
    EXPECT_TRUE(table.m_enemyBrushs.empty());
    std::vector<std::string> errors;
    for (const auto& line : log.lines) errors.push_back(line.text);
    // The number in brackets is the row's position in its list, counted from 0, not its id.
    const std::string head = "brush table \"Brush/Test.json\", Tile[";
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  head + "1]: id 1 is taken in Tile; this row is left out",
                  head + "2]: \"NoSuchClass\" is no element class",
                  head + "3]: \"Camera\" is no element class",
                  head + "4]: a brush needs an integer \"id\", a \"template\" path and a \"class\" name",
                  head + "5]: a brush needs an integer \"id\", a \"template\" path and a \"class\" name",
                  head + "6]: id 4294967297 is outside the 32-bit range",
                  "brush table \"Brush/Test.json\": \"Walls\" is not a list under an element kind (Tile, Enemy, "
                  "Midground, Trigger)",
              }));
}

TEST(BrushTable, AMissingOrBrokenTableLeavesNoBrushAndSaysWhy) {
    TempFolder folder;
    const std::filesystem::path previous = Resources::ContentRoot();
    {
        // The inner block ends this capture before the second one starts, so each holds the lines
        // of its own case.
        CaptureLog log;
        // The folder is empty, so the first lookup tries to read the table and fails.
        Resources::SetContentRoot(folder.Path());
        EXPECT_TRUE(BrushsManager::GetBrushDatasByType(TileObjectType::Tile).empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].text, "brush table \"Brush/Brushs.json\" is missing from the content folder " +
                                         folder.Path().string() + ": no brush can be placed");
        // A failed read is remembered like a good one; without that, every lookup of every kind
        // would log the same error again.
        EXPECT_TRUE(BrushsManager::GetBrushDatasByType(TileObjectType::Enemy).empty());
        EXPECT_EQ(log.lines.size(), 1u) << "read once per content folder";
    }
    CaptureLog log;
    // Text that does not parse gets the same message as JSON that is no object.
    BrushsManager::ReadTable("[1, 2", "Brush/Brushs.json");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text,
              "brush table \"Brush/Brushs.json\" is not a JSON object of brush lists: no brush can be placed");
    // Later tests read through the same root, and the temporary folder does not outlast this test.
    Resources::SetContentRoot(previous);
}

// Gives CreateElement two tiny templates in a temporary content folder, so its handling of a
// template with and without an element is tested apart from the shipped content.
class CreateElementTest : public ::testing::Test {
protected:
    CreateElementTest() : previous(Resources::ContentRoot()) {
        Resources::SetContentRoot(folder.Path());
        std::filesystem::create_directories(folder / "Brush");
        // A template whose element is a tile, and one with no element at all.
        TempFolder::WriteText(folder / "Brush/Carrying.json",
                              R"({"object": {"name": "Carrying", "position": [1, 2, 3],
                                  "components": [{"type": "TileDefault", "m_id": 99}]}})");
        TempFolder::WriteText(folder / "Brush/Bare.json", R"({"object": {"name": "Bare"}})");
    }
    // The destructor body runs before the members are destroyed, so the root is put back before
    // the temporary folder object goes.
    ~CreateElementTest() override { Resources::SetContentRoot(previous); }
    TempFolder folder;
    std::filesystem::path previous;
    World world;
};

// The template says TileDefault with id 99, the brush TriggerBoxWin with id 7. The template wins
// on the class and the brush on the id, and no second element is added. The copy has no parent and
// keeps the template's position.
TEST_F(CreateElementTest, KeepsTheTemplatesOwnElementAndNumbersIt) {
    BrushData brush(7, "Brush/Carrying", &TriggerBoxWin::Reflect());
    BaseElement* e = BrushsManager::CreateElement(&brush);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(dynamic_cast<TileDefault*>(e), nullptr) << "the template's element stays, whatever the brush's class";
    EXPECT_EQ(e->gameObject().GetComponents<BaseElement>().size(), 1u);
    EXPECT_EQ(e->m_id, 7);
    EXPECT_EQ(e->gameObject().parent(), nullptr);
    EXPECT_EQ(e->transform().position(), (Vec3{1, 2, 3}));
}

// With no element in the template, the brush's class decides which one is added, and the new
// element gets the brush's id as well.
TEST_F(CreateElementTest, AddsTheBrushsClassToATemplateWithoutOne) {
    BrushData brush(5, "Brush/Bare", &TriggerBoxWin::Reflect());
    BaseElement* e = BrushsManager::CreateElement(&brush);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(dynamic_cast<TriggerBoxWin*>(e), nullptr);
    EXPECT_EQ(e->m_id, 5);
    EXPECT_EQ(e->name(), "Bare");
}

TEST_F(CreateElementTest, NothingForANullBrushOrAMissingTemplate) {
    // Called before the log is captured, so the check at the end speaks of the missing template
    // alone.
    EXPECT_EQ(BrushsManager::CreateElement(nullptr), nullptr);
    CaptureLog log;
    BrushData missing(1, "Brush/Nowhere", &TileDefault::Reflect());
    EXPECT_EQ(BrushsManager::CreateElement(&missing), nullptr);
    EXPECT_FALSE(log.lines.empty()) << "the loader says why";
}

// Every brush of the registry has its template in the shipped content, and a
// copy carries an element of the brush's class.
TEST(BrushTemplates, EveryBrushMakesItsElement) {
    const std::filesystem::path previous = Resources::ContentRoot();
    Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
    World world;
    for (const Row& r : kRows) {
        const BrushData* b = BrushsManager::GetBrushDataByTypeAddBrushID(TileObjectType(r.kind), r.id);
        ASSERT_NE(b, nullptr);
        // A fresh log for each brush, so a failure message quotes the error of that brush and not
        // of an earlier one.
        CaptureLog log;
        BaseElement* e = BrushsManager::CreateElement(b);
        ASSERT_NE(e, nullptr) << r.path << ": " << (log.lines.empty() ? "" : log.lines[0].text);
        // IsA also accepts a class derived from the brush's class. The null check comes first
        // because the descriptor is dereferenced.
        EXPECT_TRUE(e->Type() && e->Type()->IsA(*b->m_typeClass)) << r.path;
        EXPECT_EQ(e->m_id, r.id) << r.path;
        // The element's own idea of its kind must match the kind it is registered under.
        EXPECT_EQ(static_cast<int>(e->GetTileObjectType()), r.kind) << r.path;
    }
    Resources::SetContentRoot(previous);
}

}  // namespace
