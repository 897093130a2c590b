// A run in the window, on real time with its music on the (dummy) sound
// device, recorded and then replayed headless by the game: the same log, the
// same outcome, the same end state.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sstream>

#include "OffscreenGl.h"
#include "app/AppTestFixture.h"
#include "platform/Resources.h"
#include "platform/RunRecording.h"
#include "platform/SceneManager.h"
#include "platform/StateHash.h"
#include "platform/sdl/SdlRunner.h"
#include "support/TempFolder.h"

namespace {
// Plays like a person at the window: clicks the HUD's start button, then taps
// Space a few times, each press pushed as an SDL event at its moment.
struct Player : Component {
    std::atomic<bool>* stop = nullptr;
    long long endStep = 0;
    void Update() override {
        World& w = gameObject().world();
        long long s = w.stepNumber();
        if (s == 230) Click(w.CanvasToWindow({0, -230}));
        for (long long tap : {351, 471, 591})
            if (s == tap || s == tap + 3) Key(s == tap ? SDL_KEYDOWN : SDL_KEYUP);
        if (s >= endStep) *stop = true;
    }
    static void Click(Vec2 at) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(at.x);
            e.button.y = static_cast<int>(at.y);
            SDL_PushEvent(&e);
        }
    }
    static void Key(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&e);
    }
};

std::vector<std::string> RunHeadless(const std::string& args) {
    std::string cmd = std::string(HOPBEAT_BUILD_DIR) + "/hopbeat " + args + " 2>/dev/null";
    std::vector<std::string> out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::string all;
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) all.append(buf, n);
    ::pclose(p);
    std::istringstream lines(all);
    for (std::string l; std::getline(lines, l);) out.push_back(l);
    return out;
}
}  // namespace

class RecordedRunTest : public AppTest {};

TEST_F(RecordedRunTest, AWindowRunReplaysHeadlessWithTheSameLogAndEndState) {
    UseOffscreenDrivers();
    std::filesystem::path root = Resources::ContentRoot();
    Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
    RunRecording recording(world, prefs.Values());
    RunRecording::SetCurrent(&recording);
    std::atomic<bool> stop{false};
    ASSERT_TRUE(world.scenes().LoadSceneNow("Start")) << LogText();
    GameObject& hands = world.CreateObject("player");
    world.DontDestroyOnLoad(hands);
    auto& player = hands.AddComponent<Player>();
    player.stop = &stop;
    player.endStep = 620;
    WindowOptions o;
    o.stop = &stop;
    int code = RunWindowed(world, o);
    RunRecording::SetCurrent(nullptr);
    Resources::SetContentRoot(root);
    if (code == kExitNoDisplay || code == kExitNoOpenGL) GTEST_SKIP() << "no off-screen OpenGL here";
    ASSERT_EQ(code, 0) << LogText();

    Replay session = recording.Session();
    ASSERT_GE(session.presses.size(), 4u) << "the click and the taps were recorded";
    TempFolder dir;
    std::string file = (dir / "session.json").string();
    std::string error;
    ASSERT_TRUE(session.Save(file, &error)) << error;

    // The game's own lines (not the window's or the sound card's).
    std::vector<std::string> live;
    for (const std::string& line : log.Texts())
        if (line.rfind("audio:", 0) != 0) live.push_back(line);
    std::vector<std::string> replayed = RunHeadless("--replay " + file + " --state-hash");
    ASSERT_FALSE(replayed.empty());
    std::string hash = replayed.back();
    replayed.pop_back();
    EXPECT_EQ(replayed, live);
    EXPECT_NE(std::find(live.begin(), live.end(), "--------------------------->OnClickTutorialStartButtonHandler "),
              live.end())
        << "the run was started by the click";
    // The one object the test added is not in the replayed game.
    world.DestroyImmediate(&hands);
    EXPECT_EQ(hash, "state hash: " + StateHashText(HashWorldState(world)));
}
