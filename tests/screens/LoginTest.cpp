/*
 * Plays the login screen with its real states and views and checks what the player sees, what is
 * logged and what stays subscribed. Entering the state opens the view, whose progress text grows
 * with each frame until it hands over to level select. The tests that count progress use Frame,
 * which updates views before the state and then steps the world, so a scene change is finished
 * when it returns. Level select must be registered too, since the login view leads there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/EventSystemManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/SceneManager.h"
#include "platform/ui/Text.h"
#include "screens/LoadingSelectToGameState.h"
#include "screens/LoadingViewModule.h"
#include "screens/LoginState.h"
#include "screens/LoginViewModule.h"
#include "screens/ScreensTest.h"
#include "screens/SelectState.h"
#include "screens/SelectViewModule.h"

namespace {
class LoginTest : public ScreensTest {
protected:
    LoginTest() {
        LoadShippedPool();
        // The list's type is spelled out because the three pointers have different types and none
        // could be deduced from the braces.
        for (std::shared_ptr<IViewModule> view : std::initializer_list<std::shared_ptr<IViewModule>>{
                 std::make_shared<LoginViewModule>(), std::make_shared<SelectViewModule>(),
                 std::make_shared<LoadingViewModule>()})
            views.RegisterViewModule(std::make_shared<ViewModuleData>(view, nullptr));
        states.RegisterState(std::make_shared<LoginState>());
        states.RegisterState(std::make_shared<SelectState>());
        states.RegisterState(std::make_shared<LoadingSelectToGameState>());
    }
    std::string Progress() { return Root(ViewNames::LoginViewModule)->Find("ProgressTxt")->GetComponent<Text>()->text; }
    StateNames Current() { return states.CurrentState()->GetName(); }

    ViewModuleManager& views = ViewModuleManager::Instance();
    StateManager& states = StateManager::Instance();
    EventSystemManager& bus = EventSystemManager::Instance();
};
}  // namespace

// The log fixes the order of entry: the state opens its view, the view subscribes its own events,
// and only then does the state subscribe its handler.
TEST_F(LoginTest, EnteringOpensTheViewAndSubscribesTheLoggingHandler) {
    states.ActiveState(StateNames::LoginState);
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"LoginState: onEnter", "LoginState -----> OnEnter",
                                        "LoginViewModule -----> OnCreate", "LoginViewModule -----> OnOpen",
                                        "LoginViewModule -----> RegisterEvents", "LoginState -----> RegisterEvents"}));
    EXPECT_TRUE(views.IsOpened(ViewNames::LoginViewModule));
    EXPECT_EQ(Root(ViewNames::LoginViewModule)->parent(), views.GetSceneObjectByUILayers(UILayers::First));

    log.Clear();
    // With the log cleared, the one line expected next can come only from the handler, which
    // prints the message type and the payload.
    bus.DispatchEvent(LocalMessageType::None, std::string("hello"));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"触发了这个事件 None ---->hello"}));
}

TEST_F(LoginTest, ProgressCountsPerFrameAndTheEleventhFrameMovesToLevelSelect) {
    states.ActiveState(StateNames::LoginState);
    // Ten frames take the text from 10% to 100% without leaving the state; the change comes with
    // the eleventh, at 110%.
    for (int frame = 1; frame <= 10; ++frame) {
        Frame(frame == 5 ? 3.0f : 0.01f);  // frames, not time, drive it
        EXPECT_EQ(Progress(), "progress " + std::to_string(frame * 10) + "%");
        EXPECT_EQ(Current(), StateNames::LoginState);
    }
    log.Clear();
    Frame();
    EXPECT_EQ(Progress(), "progress 110%");
    EXPECT_EQ(Current(), StateNames::SelectState);
    EXPECT_TRUE(views.IsOpened(ViewNames::SelectViewModule));
    EXPECT_FALSE(views.IsOpened(ViewNames::LoginViewModule));
    // The new state's entry line comes before the old state's exit lines. On the way out the state
    // unsubscribes before its view does, and its own exit line comes last.
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"SelectState: onEnter", "LoginState: onExit",
                                        "LoginState -----> UnRegisterEvents", "LoginViewModule -----> UnRegisterEvents",
                                        "LoginViewModule -----> OnClose", "LoginState -----> OnExit"}));
    // Row 1's scene replaced the start scene at the end of that frame.
    EXPECT_EQ(world.scenes().activeSceneName(), "LoginScene");
    EXPECT_TRUE(world.Find("LoginScene"));

    // No twelfth update of the login view.
    Frame();
    // Reading the text here also relies on the closed view's root still existing.
    EXPECT_EQ(Progress(), "progress 110%");
}

// Without the removal on exit the second visit would find two handlers, and each message would be
// logged twice.
TEST_F(LoginTest, LeavingRemovesTheHandlerSoEntriesDoNotPileItUp) {
    for (int visit = 0; visit < 3; ++visit) {
        states.ActiveState(StateNames::LoginState);
        EXPECT_EQ(bus.HandlerCount(LocalMessageType::None), 1u);
        states.ActiveState(StateNames::SelectState);
        EXPECT_EQ(bus.HandlerCount(LocalMessageType::None), 0u);
    }
}

TEST_F(LoginTest, ASecondOpeningStartsAgainAtTenPercent) {
    states.ActiveState(StateNames::LoginState);
    // Eleven frames run the count to its end, so the second opening would carry on from 110% if
    // the view kept its count.
    for (int frame = 0; frame < 11; ++frame) Frame();
    ASSERT_EQ(Current(), StateNames::SelectState);
    states.ActiveState(StateNames::LoginState);
    Frame();
    EXPECT_EQ(Progress(), "progress 10%");
}
