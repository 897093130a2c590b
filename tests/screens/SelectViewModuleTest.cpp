/*
 * Checks the level select screen against the made-up level table: which rows it lists, how the
 * list is rebuilt, and where its two kinds of button lead. Entering the select state opens the
 * view, which makes one entry per matching row. Tapping an entry passes its level id to the
 * loading state, while its edit button passes a scene path to the editor link and leaves the state
 * alone. The module and the loading state are held by the fixture so tests can look inside them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/DataModuleManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/EditorLink.h"
#include "screens/LevelDataModule.h"
#include "screens/LoadingSelectToGameState.h"
#include "screens/LoadingViewModule.h"
#include "screens/ScreensTest.h"
#include "screens/SelectState.h"
#include "screens/SelectViewModule.h"
#include "tables/Levels_table.h"

namespace {
class SelectViewModuleTest : public ScreensTest {
protected:
    SelectViewModuleTest() {
        LoadShippedPool();
        views.RegisterViewModule(std::make_shared<ViewModuleData>(select, nullptr));
        views.RegisterViewModule(std::make_shared<ViewModuleData>(std::make_shared<LoadingViewModule>(), nullptr));
        states.RegisterState(std::make_shared<SelectState>());
        states.RegisterState(loading);
        // The level data module gets registered along with the screens, before a state is entered.
        DataModuleManager::Instance().RegisterViewModule(std::make_shared<LevelDataModule>());
    }
    // Reads the labels from the entries' text components, so the comparison covers what is shown.
    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        for (const auto& node : select->nodes()) out.push_back(node.m_text->text);
        return out;
    }

    ViewModuleManager& views = ViewModuleManager::Instance();
    StateManager& states = StateManager::Instance();
    std::shared_ptr<SelectViewModule> select = std::make_shared<SelectViewModule>();
    std::shared_ptr<LoadingSelectToGameState> loading = std::make_shared<LoadingSelectToGameState>();
};
}  // namespace

TEST_F(SelectViewModuleTest, TheListShowsRowsMarkedOneInFileOrderStackedDownwards) {
    states.ActiveState(StateNames::SelectState);
    // Rows 9000, 10001 and 10002 are the ones with 1 in their last column; the rows with 0 or 2
    // must not appear.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"id = 9000 , levelName = Old", "id = 10001 , levelName = LevelB",
                                                  "id = 10002 , levelName = LevelC"}));
    GameObject* content = Root(ViewNames::SelectViewModule)->Find("Content");
    ASSERT_NE(content, nullptr);
    // Starts above any real position, so the first entry passes and each later one must lie lower
    // than the one before.
    float previousY = 1e9f;
    for (const auto& node : select->nodes()) {
        GameObject* entry = node.m_sceneObject.Get();
        EXPECT_EQ(entry->parent(), content);
        EXPECT_TRUE(entry->activeSelf());
        EXPECT_EQ(entry->localScale(), Vec3::One());
        EXPECT_LT(entry->localPosition().y, previousY);
        previousY = entry->localPosition().y;
        EXPECT_EQ(node.m_button->onClick.ListenerCount(), 1u);
    }
}

// Weak handles to the first entries and root are taken before closing. They turn false once the
// objects are destroyed, which proves that the second list is not the old one reused.
TEST_F(SelectViewModuleTest, EachOpeningBuildsTheListAnewFromAFreshCopy) {
    states.ActiveState(StateNames::SelectState);
    std::vector<Ref<GameObject>> first;
    for (const auto& node : select->nodes()) first.push_back(node.m_sceneObject);
    Ref<GameObject> firstRoot(Root(ViewNames::SelectViewModule));
    views.CloseView(ViewNames::SelectViewModule);
    // The step lets destruction that waits for the end of a frame take place before the handles
    // are checked.
    world.Step(0.1);
    for (const auto& entry : first) EXPECT_FALSE(entry);
    EXPECT_FALSE(firstRoot);

    views.OpenView(ViewNames::SelectViewModule, {}, UILayers::First);
    EXPECT_EQ(select->nodes().size(), 3u);
    EXPECT_EQ(Root(ViewNames::SelectViewModule)->Find("Content")->childCount(), 4);  // the template and three entries
}

TEST_F(SelectViewModuleTest, ATappedEntryLoadsTheLevelItShows) {
    states.ActiveState(StateNames::SelectState);
    log.Clear();
    // Index 1 is the second listed row; the id is checked first so the tap below is known to mean
    // LevelB.
    ASSERT_EQ(select->nodes()[1].m_table->id, 10001);
    select->nodes()[1].m_button->onClick.Invoke();

    EXPECT_EQ(log.Texts()[0], "OnClickButtonHandle");
    EXPECT_EQ(states.CurrentState(), loading.get());
    EXPECT_EQ(loading->levelID(), 10001);
    ASSERT_TRUE(loading->sceneLoading());
    EXPECT_EQ(loading->sceneLoading()->sceneName, "LevelB");
    // The curtain went up before the select view closed.
    EXPECT_TRUE(views.IsOpened(ViewNames::LoadingViewModule));
    EXPECT_FALSE(views.IsOpened(ViewNames::SelectViewModule));

    // The choice is used once: the next entry plays the stored level again.
    states.ActiveState(StateNames::LoadingSelectToGameState);
    // Getting 10000 instead of 10001 shows that the tapped id did not survive into a second entry.
    EXPECT_EQ(loading->levelID(), 10000);
}

TEST_F(SelectViewModuleTest, AnEntrysEditButtonOpensItsSceneInTheEditorWhenThereIsOne) {
    // Without an editor the buttons are not shown.
    states.ActiveState(StateNames::SelectState);
    for (const auto& node : select->nodes()) {
        GameObject* edit = node.m_sceneObject->Find("Edit");
        ASSERT_NE(edit, nullptr);
        EXPECT_FALSE(edit->activeSelf());
    }
    // The view is closed and reopened because the edit buttons are checked on a list built after
    // the opener is set.
    views.CloseView(ViewNames::SelectViewModule);
    world.Step(0.1);

    std::vector<std::string> opened;
    // The opener is shared by the whole process and holds a reference to a local vector, so it is
    // taken out again below before the vector goes.
    EditorLink::SetOpener([&](const std::string& scene) { opened.push_back(scene); });
    views.OpenView(ViewNames::SelectViewModule, {}, UILayers::First);
    ASSERT_EQ(select->nodes().size(), 3u);
    GameObject* edit = select->nodes()[1].m_sceneObject->Find("Edit");
    ASSERT_TRUE(edit->activeSelf());
    log.Clear();
    edit->GetComponent<Button>()->onClick.Invoke();
    EditorLink::SetOpener(nullptr);
    // The path is relative to the content root and has no ".json" ending.
    EXPECT_EQ(opened, std::vector<std::string>{"Scenes/LevelB"});
    // Editing is not playing: no level is loaded and the list stays.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{});
    EXPECT_EQ(states.CurrentState()->GetName(), StateNames::SelectState);
    EXPECT_TRUE(views.IsOpened(ViewNames::SelectViewModule));
    EXPECT_EQ(select->nodes()[1].m_text->text, "id = 10001 , levelName = LevelB");
}
