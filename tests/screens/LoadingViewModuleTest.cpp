/*
 * Drives the loading curtain, two image halves that slide together and apart, through hand-made
 * frames and checks their positions, colours and callbacks. The type given on opening picks the
 * starting pose; a later Play starts the run, and view manager updates carry it forward. The
 * updates pass 0 as scaled time and 0.2 s as real time, so a run that advances at all does so on
 * real time. The view must be open before a test looks up a half.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/ViewModuleManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "screens/LoadingViewModule.h"
#include "screens/ScreensTest.h"

namespace {
using LoadingType = LoadingViewModule::LoadingType;

class LoadingViewModuleTest : public ScreensTest {
protected:
    LoadingViewModuleTest() {
        LoadShippedPool();
        views.RegisterViewModule(std::make_shared<ViewModuleData>(curtain, nullptr));
    }
    void Open(LoadingType type) { views.OpenView(ViewNames::LoadingViewModule, type, UILayers::Second); }
    // Root is null before the first opening and is dereferenced here, so Open has to come first.
    GameObject& Half(const char* name) { return *Root(ViewNames::LoadingViewModule)->Find(name); }
    float UpY() { return Half("Up").localPosition().y; }
    float Alpha(const char* name) { return Half(name).GetComponent<Image>()->color.a; }

    ViewModuleManager& views = ViewModuleManager::Instance();
    std::shared_ptr<LoadingViewModule> curtain = std::make_shared<LoadingViewModule>();
    int finished = 0;
};
}  // namespace

// The halves cover 400 units at 800 units a second, which is 160 a frame: 400, 240, 80, then 0,
// where the last step is cut short. The callback belongs to that third frame, and the fourth shows
// that it does not come again.
TEST_F(LoadingViewModuleTest, AClosingRunMovesTheHalvesInAndCallsBackOnceInItsLastFrame) {
    Open(LoadingType::Closed);
    EXPECT_EQ(UpY(), 400);
    EXPECT_EQ(Half("Down").localPosition().y, -400);
    curtain->Play(
        LoadingType::Closed, [this] { ++finished; }, false);
    const float expectedUp[] = {240, 80, 0, 0};
    const int expectedCalls[] = {0, 0, 1, 1};
    for (int frame = 0; frame < 4; ++frame) {
        views.OnUpdate(0, 0.2f);
        EXPECT_NEAR(UpY(), expectedUp[frame], 1e-3) << "frame " << frame + 1;
        EXPECT_NEAR(Half("Down").localPosition().y, -expectedUp[frame], 1e-3) << "frame " << frame + 1;
        EXPECT_EQ(finished, expectedCalls[frame]) << "frame " << frame + 1;
    }
    EXPECT_EQ(curtain->loadingType(), LoadingType::Closed);
}

TEST_F(LoadingViewModuleTest, FadingFollowsTheRunUnclampedAndBothHalvesTakeTheUpperColour) {
    Open(LoadingType::Closed);
    // Green on the lower half alone makes it visible that its colour is overwritten by the upper
    // one's.
    Half("Down").GetComponent<Image>()->color = Color{0, 1, 0, 1};
    curtain->Play(LoadingType::Closed, nullptr, true);
    views.OnUpdate(0, 0.2f);
    // Closing alpha fits 0.5 plus the seconds run: 0.7 after one frame and 1.1 after three, past 1
    // because nothing clamps it.
    EXPECT_NEAR(Alpha("Up"), 0.7f, 1e-5);
    views.OnUpdate(0, 0.2f);
    views.OnUpdate(0, 0.2f);
    EXPECT_NEAR(Alpha("Up"), 1.1f, 1e-5);
    const Color up = Half("Up").GetComponent<Image>()->color;
    EXPECT_EQ(Half("Down").GetComponent<Image>()->color, up);

    curtain->Play(LoadingType::Opened, nullptr, true);
    views.OnUpdate(0, 0.2f);
    // Opening alpha counts down from 1, so 0.2 s leaves 0.8, while the upper half has moved 160
    // units out.
    EXPECT_NEAR(Alpha("Up"), 0.8f, 1e-5);
    EXPECT_NEAR(UpY(), 160, 1e-3);
}

TEST_F(LoadingViewModuleTest, OpeningShowsTheStartingPoseWithoutStartingARun) {
    Open(LoadingType::Opened);
    EXPECT_EQ(Half("Up").localPosition(), Vec3::Zero());
    EXPECT_EQ(Half("Down").localPosition(), Vec3::Zero());
    // One second in all, twice what a full run takes, so a run started by opening would show.
    for (int i = 0; i < 5; ++i) views.OnUpdate(0.2f, 0.2f);
    EXPECT_EQ(Half("Up").localPosition(), Vec3::Zero());
    EXPECT_EQ(curtain->loadingType(), LoadingType::Null);
    EXPECT_EQ(Root(ViewNames::LoadingViewModule)->parent(), views.GetSceneObjectByUILayers(UILayers::Second));
}

TEST_F(LoadingViewModuleTest, ClosingTheViewMidRunDropsTheCallback) {
    Open(LoadingType::Closed);
    curtain->Play(
        LoadingType::Closed, [this] { ++finished; }, false);
    views.OnUpdate(0, 0.2f);
    views.CloseView(ViewNames::LoadingViewModule);
    EXPECT_EQ(curtain->loadingType(), LoadingType::Null);
    // The module is updated directly, so the result does not depend on whether the manager still
    // updates a closed view.
    for (int i = 0; i < 5; ++i) curtain->OnUpdate(0, 0.2f);
    EXPECT_EQ(finished, 0);
}

TEST_F(LoadingViewModuleTest, PlayingNullOnlySetsTheFadingFlag) {
    Open(LoadingType::Closed);
    curtain->Play(
        LoadingType::Null, [this] { ++finished; }, true);
    views.OnUpdate(0, 0.2f);
    EXPECT_EQ(UpY(), 400);
    EXPECT_EQ(Alpha("Up"), 1);
    // A trigger restarts a closing run with that flag and no stored callback.
    curtain->OnClosedTrigger();
    for (int i = 0; i < 3; ++i) views.OnUpdate(0, 0.2f);
    EXPECT_NEAR(Alpha("Up"), 1.1f, 1e-5);
    EXPECT_EQ(finished, 0);
}

// The first callback calls Play from inside itself. If the module cleared its stored callback
// after calling it, the new one would be lost and the count would stay at 1 instead of reaching 1
// + 10 = 11.
TEST_F(LoadingViewModuleTest, ACallbackThatArmsTheNextRunKeepsIt) {
    Open(LoadingType::Closed);
    curtain->Play(
        LoadingType::Closed,
        [this] {
            ++finished;
            curtain->Play(
                LoadingType::Closed, [this] { finished += 10; }, false);
        },
        false);
    for (int i = 0; i < 3; ++i) views.OnUpdate(0, 0.2f);
    EXPECT_EQ(finished, 1);
    for (int i = 0; i < 3; ++i) views.OnUpdate(0, 0.2f);
    EXPECT_EQ(finished, 11);
}

TEST_F(LoadingViewModuleTest, TheShippedHalvesCoverTheScreenClosedAndLeaveItOpen) {
    Open(LoadingType::Opened);
    // A wide window: the canvas keeps its height and shows more width.
    world.input().SetWindowSize({2560, 800});
    const Rect up = Half("Up").GetComponent<RectTransform>()->CanvasRect();
    const Rect down = Half("Down").GetComponent<RectTransform>()->CanvasRect();
    // Closed, the halves must reach 1280 to each side, half the window's width, and meet at y = 0
    // with 400 above and below.
    EXPECT_LE(up.x, -1280);
    EXPECT_GE(up.x + up.width, 1280);
    EXPECT_LE(up.y, 0);
    EXPECT_GE(up.y + up.height, 400);
    EXPECT_LE(down.y, -400);
    EXPECT_GE(down.y + down.height, 0);

    curtain->Play(LoadingType::Opened, nullptr, false);
    // Three frames are 0.6 s, enough for the 0.5 s run to end with both inner edges at or beyond
    // the screen's edges.
    for (int i = 0; i < 3; ++i) views.OnUpdate(0, 0.2f);
    EXPECT_GE(Half("Up").GetComponent<RectTransform>()->CanvasRect().y, 400);
    const Rect downOpen = Half("Down").GetComponent<RectTransform>()->CanvasRect();
    EXPECT_LE(downOpen.y + downOpen.height, -400);
}
