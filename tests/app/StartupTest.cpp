/*
 * Boots the application against the shipped content and checks what exists right after startup.
 * The fixture swaps the process-wide content root and preference store for its own and puts both
 * back afterwards, so no stored value carries over between tests. One test calls the bootstrap
 * directly and inspects the registries. The others load the Start scene and read the log, whose
 * line order shows the order of the startup steps.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/AppTestFixture.h"
#include "app/EnumText.h"
#include "app/GameApp.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"

namespace {
// The shipped content and a fresh preference file, as on a first start.
class StartupTest : public AppTest {
protected:
    // The old content root is captured in the initialiser list, before the body replaces it. The
    // process id in the folder name keeps test processes running side by side apart.
    StartupTest()
        : m_previousRoot(Resources::ContentRoot()),
          m_folder(std::filesystem::temp_directory_path() / ("hopbeat-startup-" + std::to_string(::getpid()))) {
        Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
        // The folder is cleared first because an earlier process may have had the same id and left
        // a preference file behind.
        std::filesystem::remove_all(m_folder);
        m_store = std::make_unique<PreferenceStore>(m_folder / "prefs.json");
        PreferenceStore::SetCurrent(m_store.get());
    }
    ~StartupTest() override {
        // The current store is switched back before m_store is freed, so the global pointer does
        // not dangle in between.
        PreferenceStore::SetCurrent(&prefs);
        m_store.reset();
        std::filesystem::remove_all(m_folder);
        Resources::SetContentRoot(m_previousRoot);
    }
    PreferenceStore& store() { return *m_store; }

private:
    std::filesystem::path m_previousRoot;
    std::filesystem::path m_folder;
    std::unique_ptr<PreferenceStore> m_store;
};
}  // namespace

TEST_F(StartupTest, TheBootstrapRegistersEveryModuleViewAndStateWithNothingOpen) {
    GameApp::Instance().StarUp();
    EXPECT_EQ(DataModuleManager::Instance().ModuleCount(), 2u);
    EXPECT_EQ(StateManager::Instance().StateCount(), 5u);
    ViewModuleManager& views = ViewModuleManager::Instance();
    // The four screens' views, then the overlay, pause menu and settings around
    // a run, and the language choice.
    ASSERT_EQ(views.ViewCount(), 8u);
    for (ViewNames name : {ViewNames::LoginViewModule, ViewNames::SelectViewModule, ViewNames::LoadingViewModule,
                           ViewNames::GameViewModule, ViewNames::RunViewModule, ViewNames::PauseViewModule,
                           ViewNames::SettingsViewModule, ViewNames::LanguageViewModule}) {
        auto data = views.GetViewModuleData(name);
        ASSERT_NE(data, nullptr) << EnumText(name);
        EXPECT_FALSE(data->m_sceneObject) << EnumText(name);
        EXPECT_FALSE(data->m_isOpened) << EnumText(name);
    }
    // Five states are registered by now, yet none has been entered.
    EXPECT_EQ(StateManager::Instance().CurrentState(), nullptr);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"PlayerDataModule -----> RegisterEvents"}));
}

TEST_F(StartupTest, TheStartSceneGoesStraightIntoLoadingTheLevelBehindTheCurtain) {
    ASSERT_TRUE(world.scenes().LoadSceneNow("Start")) << LogText();
    ASSERT_GE(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].text, "PlayerDataModule -----> RegisterEvents");
    EXPECT_EQ(log.lines[1].text, "LoadingSelectToGameState: onEnter");
    // Three frames are 0.05 seconds in all, and the loading state is still current after them, so
    // the checks below see the curtain open.
    for (int frame = 0; frame < 3; ++frame) world.Step(1.0 / 60);

    StateManager& states = StateManager::Instance();
    ASSERT_NE(states.CurrentState(), nullptr);
    EXPECT_EQ(states.CurrentState()->GetName(), StateNames::LoadingSelectToGameState);
    ViewModuleManager& views = ViewModuleManager::Instance();
    EXPECT_TRUE(views.IsOpened(ViewNames::LoadingViewModule));
    GameObject* curtain = views.GetViewModuleData(ViewNames::LoadingViewModule)->m_sceneObject.Get();
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->parent(), views.GetSceneObjectByUILayers(UILayers::Second));
    EXPECT_TRUE(curtain->activeInHierarchy());
    // The launcher carries the pool through level loads.
    EXPECT_EQ(curtain->scene(), kSurvivorScene);
}

TEST_F(StartupTest, AStoredLevelNumberPutsTheLevelLineBeforeTheLoadingState) {
    // Stored before the scene loads, because startup already acts on it ahead of the loading
    // state.
    store().SetInt("CurrentLevelNum", 1);
    ASSERT_TRUE(world.scenes().LoadSceneNow("Start")) << LogText();
    ASSERT_GE(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0].text, "PlayerDataModule -----> RegisterEvents");
    // rfind with position 0 matches only at the start, which makes this a prefix test; the table
    // count that follows is left open.
    EXPECT_EQ(log.lines[1].text.rfind("CurrentLevelNum=1 , levelTables.Count=", 0), 0u) << log.lines[1].text;
    EXPECT_EQ(log.lines[2].text, "LoadingSelectToGameState: onEnter");
}
