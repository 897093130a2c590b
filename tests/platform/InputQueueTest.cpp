// Presses through the one input queue: stamped with their event time or
// step, applied in the step they happened in, never lost when two fall into
// one step; recorded and replayed the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/InputRecorder.h"
#include "platform/Replay.h"
#include "platform/World.h"

namespace {
constexpr double h = StepClock::kStep;

// Notes, per step, what the step's input said.
struct Watcher : Component {
    std::vector<std::string>* seen = nullptr;
    void Update() override {
        const Input& in = gameObject().world().input();
        std::string s = std::to_string(gameObject().world().stepNumber()) + ":";
        if (in.GetPointerDown()) s += " down";
        if (in.PointerUpThisFrame()) s += " up";
        for (const char* k : {"Escape", "P", "pad:start"})
            if (in.KeyDown(k)) s += std::string(" ") + k;
        if (s.back() != ':') seen->push_back(s);
    }
};

class InputQueueTest : public ::testing::Test {
protected:
    InputQueueTest() { world.CreateObject("watcher").AddComponent<Watcher>().seen = &seen; }
    World world;
    std::vector<std::string> seen;
};
}  // namespace

TEST_F(InputQueueTest, APressCountsInTheStepItHappenedInWhateverTheFrameRate) {
    // Frames of 1/30 s run two steps each; the press came 3/4 of a step into
    // the second frame's time, so it belongs to that frame's first step (3).
    world.clock().Restart(0);
    world.Frame(2 * h);
    world.input().SetEventTime(2.75 * h);
    world.input().PressPointer({10, 10});
    world.input().SetEventTime(3.5 * h);
    world.input().ReleasePointer({10, 10});
    world.input().SetEventTime(std::nullopt);
    world.Frame(4 * h);
    EXPECT_EQ(seen, (std::vector<std::string>{"3: down", "4: up"}));
}

TEST_F(InputQueueTest, TwoPressesInOneStepAreTwoTapsNotOne) {
    world.input().PressPointerNoPosition();
    world.input().ReleasePointer({});
    world.input().PressPointerNoPosition();
    world.input().ReleasePointer({});
    world.input().PressKey("P");
    world.input().PressKey("P");
    world.Step();
    world.Step();
    world.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"1: down up", "2: down up P", "3: P"}));
}

TEST_F(InputQueueTest, ReplayPressesIncludingNamedKeysArriveOnTheirSteps) {
    std::string error;
    auto r = Replay::Parse(R"({"endFrame": 9, "presses": [
        {"frame": 2}, {"frame": 4, "key": "Escape"}, {"frame": 5, "key": "pad:start", "release": 7},
        {"frame": 6, "release": 6}]})",
                           "r.json", &error);
    ASSERT_TRUE(r) << error;
    for (InputEvent& e : r->Events()) world.input().Queue(std::move(e));
    for (int i = 0; i < 9; ++i) world.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"2: down", "3: up", "4: Escape", "5: pad:start", "6: down up"}));
}

TEST(InputKeys, AKeyIsHeldFromItsPressToItsRelease) {
    World world;
    Input& in = world.input();
    in.PressKey("pad:start");
    world.Step();
    EXPECT_TRUE(in.KeyDown("pad:start"));
    EXPECT_TRUE(in.KeyHeld("pad:start"));
    world.Step();
    EXPECT_FALSE(in.KeyDown("pad:start"));
    EXPECT_TRUE(in.KeyHeld("pad:start"));
    in.ReleaseKey("pad:start");
    world.Step();
    EXPECT_TRUE(in.KeyUp("pad:start"));
    EXPECT_FALSE(in.KeyHeld("pad:start"));
    EXPECT_FALSE(in.KeyDown("Escape"));
}

TEST_F(InputQueueTest, JumpKeysAndThePadsATapAndHoldThePointerWithTheMouse) {
    Input& in = world.input();
    in.SetJumpKeys({"K", "Up"});
    auto step = [&](auto&& queue) {
        seen.clear();
        queue();
        world.Step();
        return seen.empty() ? std::string() : seen.front().substr(seen.front().find(':') + 1);
    };
    // A bound key taps; Space, no longer bound, does not.
    EXPECT_EQ(step([&] { in.PressKey("K"); }), " down");
    EXPECT_TRUE(in.PointerHeld());
    EXPECT_EQ(step([&] { in.ReleaseKey("K"); }), " up");
    EXPECT_EQ(step([&] { in.PressKey("Space"); }), "");
    EXPECT_FALSE(in.PointerHeld());
    in.ReleaseKey("Space");
    // The pad's A always taps, even while the mouse holds the pointer; the
    // pointer is let go once both have let go.
    EXPECT_EQ(step([&] { in.PressPointerNoPosition(); }), " down");
    EXPECT_EQ(step([&] { in.PressKey(Input::kPadJump); }), " down");
    EXPECT_EQ(step([&] { in.ReleasePointer({}); }), "");
    EXPECT_TRUE(in.PointerHeld());
    // A key rebound while held still lets go.
    in.SetJumpKeys({"Space", "Up"});
    EXPECT_EQ(step([&] { in.ReleaseKey(Input::kPadJump); }), " up");
    EXPECT_EQ(step([&] { in.PressKey("K"); }), "");
    in.ReleaseKey("K");
    // A key and the pointer in one step are one tap (older recordings hold both).
    EXPECT_EQ(step([&] {
                  in.PressKey("Up");
                  in.PressPointerNoPosition();
              }),
              " down");
    EXPECT_EQ(step([] {}), "");
    EXPECT_EQ(step([&] {
                  in.ReleaseKey("Up");
                  in.ReleasePointer({});
              }),
              " up");
    // Losing the focus lets go of the keys.
    in.PressKey("Up");
    world.Step();
    EXPECT_TRUE(in.PointerHeld());
    in.LoseFocus();
    world.Step();
    EXPECT_FALSE(in.PointerHeld());
}

TEST_F(InputQueueTest, WhatIsRecordedReplaysAsTheSameSteps) {
    InputRecorder recorder;
    recorder.Attach(world);
    world.clock().Restart(0);
    // Presses at odd moments, on frames of uneven length.
    const double frames[] = {0.013, 0.041, 0.044, 0.090, 0.101, 0.150, 0.170, 0.240};
    const double presses[] = {0.020, 0.043, 0.095, 0.155};
    std::size_t next = 0;
    for (double now : frames) {
        while (next < std::size(presses) && presses[next] <= now) {
            world.input().SetEventTime(presses[next]);
            if (next % 2 == 0) {
                world.input().PressPointer({100, 100});
                world.input().ReleasePointer({100, 100});
            } else {
                world.input().PressKey("Escape");
                world.input().ReleaseKey("Escape");
            }
            ++next;
        }
        world.input().SetEventTime(std::nullopt);
        world.Frame(now);
    }
    recorder.Detach();
    const std::vector<std::string> live = seen;
    ASSERT_EQ(live.size(), 4u);

    Replay r;
    r.presses = recorder.presses();
    r.endFrame = world.time().frameCount;
    std::string error;
    auto back = Replay::Parse(r.ToJson(), "recorded.json", &error);
    ASSERT_TRUE(back) << error;
    World again;
    std::vector<std::string> replayed;
    again.CreateObject("watcher").AddComponent<Watcher>().seen = &replayed;
    for (InputEvent& e : back->Events()) again.input().Queue(std::move(e));
    for (long long i = 0; i < back->endFrame; ++i) again.Step();
    EXPECT_EQ(replayed, live);
}

TEST(ReplayFormat, ReadsTodaysFilesAndRefusesBrokenOnes) {
    std::string error;
    auto old = Replay::Parse(R"({"scene": "Level1", "endFrame": 300, "dt": 0.016666667,
        "presses": [{"frame": 200, "canvas": [0, -230]}, {"frame": 321}]})",
                             "old.json", &error);
    ASSERT_FALSE(old) << "a press after the end frame";
    old = Replay::Parse(R"({"endFrame": 400, "dt": 0.016666667,
        "presses": [{"frame": 200, "canvas": [0, -230]}, {"frame": 321}]})",
                        "old.json", &error);
    ASSERT_TRUE(old) << error;
    EXPECT_EQ(old->presses[0].frame, 200);
    EXPECT_EQ(old->presses[1].releaseFrame(), 322);
    // Written at 30 frames a second: frame 101 starts at step 201.
    auto slow =
        Replay::Parse(R"({"endFrame": 200, "dt": 0.0333333333, "presses": [{"frame": 101}]})", "s.json", &error);
    ASSERT_TRUE(slow) << error;
    EXPECT_EQ(slow->presses[0].frame, 201);
    EXPECT_EQ(slow->endFrame, 400);

    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {R"({"endFrame": 9, "presses": [{"frame": 2}, {"frame": 3}]})", "overlap"},
        {R"({"endFrame": 9, "presses": [{"frame": 2, "release": 5}, {"frame": 4}]})", "released at frame 5"},
        {R"({"endFrame": 9, "presses": [{"frame": 2, "release": 1}]})", "/presses/0/release"},
        {R"({"endFrame": 9, "presses": [{"frame": 2, "key": ""}]})", "/presses/0/key"},
        {R"({"endFrame": 9, "presses": [{"frame": 2, "key": "P", "canvas": [0, 0]}]})", "a key press has no position"},
        {R"({"endFrame": 9, "presses": [{"frame": 2, "hold": 3}]})", "/presses/0/hold: unknown key"},
        // A key's own "/" and "~" are escaped, so the pointer names that key.
        {R"({"endFrame": 9, "presses": [{"frame": 2, "a/b~": 3}]})", "/presses/0/a~1b~0: unknown key"},
        {R"({"endFrame": 9, "x/y": 1})", "/x~1y: unknown key"},
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(Replay::Parse(c.text, "bad.json", &error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << error;
    }
    // Preferences of every type the store keeps, and back out the same.
    auto typed = Replay::Parse(
        R"({"endFrame": 1, "prefs": {"CurrentLevelNum": 2, "MusicVolume": 0.5, "Fullscreen": true, "Name": "ada"}})",
        "p.json", &error);
    ASSERT_TRUE(typed) << error;
    EXPECT_EQ(typed->prefs.at("CurrentLevelNum"), PreferenceStore::Value(2));
    EXPECT_EQ(typed->prefs.at("MusicVolume"), PreferenceStore::Value(0.5f));
    EXPECT_EQ(typed->prefs.at("Fullscreen"), PreferenceStore::Value(true));
    EXPECT_EQ(typed->prefs.at("Name"), PreferenceStore::Value(std::string("ada")));
    auto again = Replay::Parse(typed->ToJson(), "again.json", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->prefs, typed->prefs);
    EXPECT_FALSE(Replay::Parse(R"({"endFrame": 1, "prefs": {"X": null}})", "n.json", &error));
    EXPECT_NE(error.find("/prefs/X"), std::string::npos) << error;
    EXPECT_FALSE(Replay::Parse(R"({"endFrame": 1, "prefs": {"X": 4294967296}})", "n.json", &error));
    EXPECT_NE(error.find("out of 32-bit range"), std::string::npos) << error;

    // Two keys may be down together; one key cannot be pressed while down.
    EXPECT_TRUE(Replay::Parse(R"({"endFrame": 9, "presses": [{"frame": 2, "key": "P"}, {"frame": 2}]})", "k", &error));
}
