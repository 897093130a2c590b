// A level from the player's own music, through the real start scene: the
// level select's "Your music" list shows the songs folder, a tapped song's
// level is made, played and won, and a song that cannot be read is said on
// the curtain and leaves the game running.
#include <gtest/gtest.h>

#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "levelgen/GameSongLevels.h"
#include "levelgen/SongFixtures.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "play/PlayTest.h"
#include "screens/LevelRecords.h"
#include "screens/LoadingViewModule.h"
#include "screens/RunShell.h"
#include "screens/SelectViewModule.h"
#include "support/TempFolder.h"

namespace {
class SongLevelFlowTest : public PlayTest {
protected:
    SongLevelFlowTest() : songs(folder.Path()) {
        WriteWav(folder / "Drums.wav", song.Render(), song.rate);
        TempFolder::WriteText(folder / "Broken.ogg", "OggS but no song");
        ISongLevels::Install(&songs);
    }
    ~SongLevelFlowTest() override {
        ISongLevels::Install(nullptr);
        Resources::Mount("Song", {});
        Resources::Mount("Scenes/Songs", {});
    }
    StateNames Current() const { return StateManager::Instance().CurrentState()->GetName(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    // From start-up to the level select's "Your music" list.
    SelectViewModule& OpenSongList() {
        world.scenes().SetWaitForBackgroundLoads(true);
        EXPECT_TRUE(world.scenes().LoadSceneNow("Start")) << LogText();
        for (int i = 0; i < 600 && !RunShell::Instance->StartShown(); ++i) world.Step(kDt);
        Click({-510, -344});  // "Levels", bottom left of the start screen
        EXPECT_EQ(Current(), StateNames::SelectState) << LogText();
        auto select = ViewModuleManager::Instance().GetViewModule<SelectViewModule>(ViewNames::SelectViewModule);
        Click({420, -340});  // "Your music", bottom right
        EXPECT_TRUE(select->showingSongs());
        return *select;
    }
    const SelectViewModule::Node* Entry(const SelectViewModule& select, const std::string& title) {
        for (const auto& node : select.nodes())
            if (node.m_text && node.m_text->text == title) return &node;
        return nullptr;
    }
    std::string BestText(const SelectViewModule::Node& node) {
        return node.m_sceneObject->Find("Best")->GetComponent<Text>()->text;
    }

    TempFolder folder;
    DrumSong song{128.0, 0.37, 40.0};
    GameSongLevels songs;
};

TEST_F(SongLevelFlowTest, ASongInTheFolderIsListedMadeIntoALevelAndWon) {
    SelectViewModule& select = OpenSongList();
    ASSERT_EQ(select.nodes().size(), 2u);
    const SelectViewModule::Node* drums = Entry(select, "Drums");
    ASSERT_NE(drums, nullptr);
    EXPECT_EQ(BestText(*drums), "new");
    // Made, not authored: no editor button on a song.
    ASSERT_NE(drums->m_sceneObject->Find("Edit"), nullptr);
    EXPECT_FALSE(drums->m_sceneObject->Find("Edit")->activeSelf());

    drums->m_button->onClick.Invoke();
    for (int i = 0; i < 600 && !RunShell::Instance->StartShown(); ++i) world.Step(kDt);
    ASSERT_TRUE(RunShell::Instance->StartShown()) << LogText();
    const std::string scene = world.scenes().activeSceneName();
    EXPECT_EQ(scene, songs.SceneNameOf((folder / "Drums.wav").string(), ISongLevels::Difficulty::Normal));

    // The same song and seed make the same level, so its taps are known.
    std::string error;
    auto analysis = AnalyseSong(folder / "Drums.wav", error);
    ASSERT_TRUE(analysis) << error;
    levelgen::SongLevelOptions options;
    levelgen::SongLevel level = levelgen::GenerateSongLevel(*analysis, options);
    world.input().PressKey("Return");
    world.Step(kDt);
    world.input().ReleaseKey("Return");
    const int start = level.planned.plan.startPressFrame;
    std::vector<long long> taps = level.layout.tapFrames;
    std::sort(taps.begin(), taps.end());
    long long step = start;
    for (long long tap : taps) {
        for (; step + 1 < tap; ++step) world.Step(kDt);
        world.input().PressPointerNoPosition();
        world.Step(kDt);
        world.input().ReleasePointer({});
        ++step;
        ASSERT_NE(Controller().m_state, GameController::State::Fail) << "at step " << step << "\n" << LogText();
    }
    for (int i = 0; i < 900 && Controller().m_state == GameController::State::Run; ++i) world.Step(kDt);
    EXPECT_EQ(Controller().m_state, GameController::State::Win) << LogText();
    EXPECT_EQ(LevelRecords::Current().Wins(scene), 1);
    // A song's win goes back to the list, not on through the progression.
    for (int i = 0; i < 900 && Current() != StateNames::SelectState; ++i) world.Step(kDt);
    EXPECT_EQ(Current(), StateNames::SelectState);
    EXPECT_EQ(prefs.GetInt("CurrentLevelNum", 0), 0);
}

TEST_F(SongLevelFlowTest, ABrokenSongIsSaidOnTheCurtainAndTheListComesBack) {
    SelectViewModule& select = OpenSongList();
    const SelectViewModule::Node* broken = Entry(select, "Broken");
    ASSERT_NE(broken, nullptr);
    broken->m_button->onClick.Invoke();
    world.Step(kDt);
    world.Step(kDt);
    auto curtain = ViewModuleManager::Instance().GetViewModule<LoadingViewModule>(ViewNames::LoadingViewModule);
    EXPECT_EQ(curtain->message().rfind("Broken cannot be played: cannot be decoded", 0), 0u) << curtain->message();
    EXPECT_TRUE(LogHas("LoadingSelectToGameState: the song cannot be played: " + (folder / "Broken.ogg").string()));
    for (int i = 0; i < 400 && Current() != StateNames::SelectState; ++i) world.Step(kDt);
    EXPECT_EQ(Current(), StateNames::SelectState);
    Steps(60);
    EXPECT_EQ(curtain->message(), "");
}

TEST_F(SongLevelFlowTest, AnEmptyFolderSaysWhereSongsGo) {
    std::filesystem::remove(folder / "Drums.wav");
    std::filesystem::remove(folder / "Broken.ogg");
    SelectViewModule& select = OpenSongList();
    EXPECT_TRUE(select.nodes().empty());
    Text* hint = nullptr;
    for (Text* t : world.FindObjectsOfType<Text>(true))
        if (t->gameObject().name() == "SongsHint") hint = t;
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->gameObject().activeInHierarchy());
    EXPECT_NE(hint->text.find(folder.Path().string()), std::string::npos) << hint->text;
}
}  // namespace

namespace {
// The difficulty button beside the song list: it goes round easy, normal and
// hard, is kept with the preferences, and a song's level is made at it.
TEST_F(SongLevelFlowTest, TheChosenDifficultyMakesItsOwnLevel) {
    SelectViewModule& select = OpenSongList();
    auto difficultyText = [&] {
        for (Text* t : world.FindObjectsOfType<Text>(true))
            if (t->gameObject().parent() && t->gameObject().parent()->name() == "Difficulty")
                return t->gameObject().activeInHierarchy() ? t->text : std::string("(hidden)");
        return std::string("(none)");
    };
    EXPECT_EQ(difficultyText(), "Difficulty: Normal");
    Click({-420, -340});
    EXPECT_EQ(difficultyText(), "Difficulty: Hard");
    EXPECT_EQ(prefs.GetInt("Songs.Difficulty", -1), 2);
    Click({-420, -340});
    EXPECT_EQ(difficultyText(), "Difficulty: Easy");
    EXPECT_EQ(prefs.GetInt("Songs.Difficulty", -1), 0);

    const std::string file = (folder / "Drums.wav").string();
    const std::string easy = songs.SceneNameOf(file, ISongLevels::Difficulty::Easy);
    EXPECT_NE(easy, songs.SceneNameOf(file, ISongLevels::Difficulty::Normal));
    const SelectViewModule::Node* drums = Entry(select, "Drums");
    ASSERT_NE(drums, nullptr);
    drums->m_button->onClick.Invoke();
    for (int i = 0; i < 600 && !RunShell::Instance->StartShown(); ++i) world.Step(kDt);
    ASSERT_TRUE(RunShell::Instance->StartShown()) << LogText();
    EXPECT_EQ(world.scenes().activeSceneName(), easy);
}

// The levels' list has no difficulty: the button shows with the songs only.
TEST_F(SongLevelFlowTest, TheDifficultyButtonShowsWithTheSongsOnly) {
    SelectViewModule& select = OpenSongList();
    GameObject* button = nullptr;
    for (Button* b : world.FindObjectsOfType<Button>(true))
        if (b->gameObject().name() == "Difficulty") button = &b->gameObject();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->activeInHierarchy());
    Click({420, -340});  // back to the levels
    EXPECT_FALSE(select.showingSongs());
    EXPECT_FALSE(button->activeInHierarchy());
}

// Without the pointer: Tab or the pad's Y switches the lists, Left/Right
// step the songs' difficulty (and do nothing on the levels' list).
TEST_F(SongLevelFlowTest, TheListsAndTheDifficultyFromTheKeysAndThePad) {
    SelectViewModule& select = OpenSongList();
    auto key = [&](std::string_view name) {
        world.input().PressKey(name);
        world.Step(kDt);
        world.input().ReleaseKey(name);
        world.Step(kDt);
    };
    key("Right");
    EXPECT_EQ(prefs.GetInt("Songs.Difficulty", -1), 2);
    key("Left");
    key("Left");
    EXPECT_EQ(prefs.GetInt("Songs.Difficulty", -1), 0);
    key("Tab");
    EXPECT_FALSE(select.showingSongs());
    key("Right");
    EXPECT_EQ(prefs.GetInt("Songs.Difficulty", -1), 0);
    key("pad:y");
    EXPECT_TRUE(select.showingSongs());
}
}  // namespace

namespace {
// More songs than fit: eight at a time, scrolled by the wheel, Page Up/Down
// and by walking the list with the keys.
TEST_F(SongLevelFlowTest, ALongSongListScrolls) {
    for (int i = 0; i < 10; ++i)
        std::filesystem::copy_file(folder / "Drums.wav", folder / ("Take " + std::to_string(10 + i) + ".wav"));
    SelectViewModule& select = OpenSongList();
    const auto& nodes = select.nodes();
    ASSERT_EQ(nodes.size(), 12u);
    auto shown = [&] {
        std::vector<int> at;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].m_sceneObject->activeInHierarchy()) at.push_back(int(i));
        return at;
    };
    auto key = [&](std::string_view name) {
        world.input().PressKey(name);
        world.Step(kDt);
        world.input().ReleaseKey(name);
        world.Step(kDt);
    };
    const std::vector<int> top{0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(shown(), top);
    const float firstY = nodes[0].m_sceneObject->localPosition().y;

    world.input().TurnWheel(-1);
    Steps(2);
    EXPECT_EQ(select.firstShown(), 1);
    EXPECT_FALSE(nodes[0].m_sceneObject->activeInHierarchy());
    EXPECT_FLOAT_EQ(nodes[1].m_sceneObject->localPosition().y, firstY) << "the first shown takes the top place";
    key("PageDown");
    EXPECT_EQ(select.firstShown(), 4) << "no further than the last page";
    EXPECT_EQ(shown(), (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11}));
    key("PageUp");
    EXPECT_EQ(shown(), top);

    // Walking down past the last shown entry brings it into view.
    for (int i = 0; i < 9; ++i) key("Down");
    EXPECT_TRUE(nodes[9].m_sceneObject->activeInHierarchy());
    EXPECT_EQ(select.firstShown(), 2);
}
}  // namespace
