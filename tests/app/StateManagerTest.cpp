/*
 * Pins down the order in which the state manager calls its states and what it does with odd
 * registrations. Recording states append each call to one vector shared by the fixture, so the
 * relative order of calls on two different states can be compared directly. The log is checked
 * alongside. Tests that care about a single transition clear both the vector and the log just
 * before it, so the setup calls do not show up in the expected lists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppTestFixture.h"
#include "app/EnumText.h"
#include "app/EventSystemManager.h"
#include "app/StateManager.h"

namespace {
// Logs nothing itself, so the onEnter and onExit lines the tests expect in the log come from
// outside the state.
class RecordingState : public State {
public:
    // Keeps a reference to the vector, not a copy; this is what lets several states write into one
    // sequence.
    RecordingState(StateNames name, std::vector<std::string>& calls) : m_name(name), m_calls(calls) {}
    void OnEnter() override { Record("OnEnter"); }
    void OnUpdate(float deltaTime, float unscaledDeltaTime) override {
        // std::to_string prints six decimals, so deltas of 0.25 and 0.5 are recorded as "OnUpdate
        // 0.250000 0.500000". The two differ in the test so that swapped arguments would show.
        Record("OnUpdate " + std::to_string(deltaTime) + " " + std::to_string(unscaledDeltaTime));
    }
    void OnExit() override { Record("OnExit"); }
    StateNames GetName() const override { return m_name; }
    void RegisterEvents(EventSystemManager&) override { Record("RegisterEvents"); }
    void UnRegisterEvents(EventSystemManager&) override { Record("UnRegisterEvents"); }

private:
    void Record(const std::string& what) { m_calls.push_back(EnumText(m_name) + "." + what); }
    StateNames m_name;
    std::vector<std::string>& m_calls;
};

// Another class under a name, to check typed lookups.
class OtherState : public RecordingState {
    using RecordingState::RecordingState;
};

class StateManagerTest : public AppTest {
protected:
    // Returns the shared pointer so that a test can compare the very object it registered with
    // what the manager hands back, and so that the object lives at least as long as the test holds
    // it.
    std::shared_ptr<RecordingState> Add(StateNames name) {
        auto s = std::make_shared<RecordingState>(name, calls);
        states.RegisterState(s);
        return s;
    }
    StateManager& states = StateManager::Instance();
    std::vector<std::string> calls;
};
}  // namespace

TEST_F(StateManagerTest, FirstActivationEntersWithoutAnyExit) {
    auto login = Add(StateNames::LoginState);
    states.ActiveState(StateNames::LoginState);
    EXPECT_EQ(calls, (std::vector<std::string>{"LoginState.OnEnter", "LoginState.RegisterEvents"}));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"LoginState: onEnter"}));
    EXPECT_EQ(states.CurrentState(), login.get());
}

TEST_F(StateManagerTest, TheNewStateIsEnteredBeforeTheOldOneIsLeft) {
    Add(StateNames::GameState);
    auto loading = Add(StateNames::LoadingSelectToGameState);
    states.ActiveState(StateNames::GameState);
    calls.clear();
    log.Clear();

    // With GameState current, the switch runs OnEnter and RegisterEvents on the loading state
    // first, then UnRegisterEvents and OnExit on GameState. For a moment both are entered and
    // subscribed, so a state cannot rely on the previous one having cleaned up.
    states.ActiveState(StateNames::LoadingSelectToGameState);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"LoadingSelectToGameState.OnEnter", "LoadingSelectToGameState.RegisterEvents",
                                        "GameState.UnRegisterEvents", "GameState.OnExit"}));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"LoadingSelectToGameState: onEnter", "GameState: onExit"}));
    EXPECT_EQ(states.CurrentState(), loading.get());
}

TEST_F(StateManagerTest, ReactivatingTheCurrentStateRunsAllFourStepsOnIt) {
    auto select = Add(StateNames::SelectState);
    states.ActiveState(StateNames::SelectState);
    calls.clear();
    log.Clear();
    // The old and the new state are the same object here. It is entered and then left, so the last
    // call it receives is OnExit although it remains current.
    states.ActiveState(StateNames::SelectState);
    EXPECT_EQ(calls, (std::vector<std::string>{"SelectState.OnEnter", "SelectState.RegisterEvents",
                                               "SelectState.UnRegisterEvents", "SelectState.OnExit"}));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"SelectState: onEnter", "SelectState: onExit"}));
    EXPECT_EQ(states.CurrentState(), select.get());
}

TEST_F(StateManagerTest, LookupsAreTypedAndMissingNamesAreEmpty) {
    states.RegisterState(std::make_shared<OtherState>(StateNames::SelectState, calls));
    Add(StateNames::GameState);
    EXPECT_NE(states.GetState<OtherState>(StateNames::SelectState), nullptr);
    // GameState holds a plain RecordingState, so a lookup of the wrong type gives null just as an
    // unknown name does.
    EXPECT_EQ(states.GetState<OtherState>(StateNames::GameState), nullptr);
    EXPECT_EQ(states.GetState<State>(StateNames::LoginState), nullptr);
}

TEST_F(StateManagerTest, RegisteringUnderATakenNameReplacesTheState) {
    auto first = Add(StateNames::GameState);
    auto second = Add(StateNames::GameState);
    // A null state is ignored: the count stays at one and the second GameState keeps its place.
    states.RegisterState(nullptr);
    EXPECT_EQ(states.StateCount(), 1u);
    EXPECT_EQ(states.GetState<State>(StateNames::GameState), second);
}

TEST_F(StateManagerTest, AnUnregisteredCurrentStateStaysCurrentAndUpdated) {
    auto game = Add(StateNames::GameState);
    states.ActiveState(StateNames::GameState);
    // Unregistering only takes the state out of the lookup by name; the current state is held
    // separately and goes on receiving updates.
    states.UnRegisterState(game);
    EXPECT_EQ(states.GetState<State>(StateNames::GameState), nullptr);
    calls.clear();
    states.OnUpdate(0.25f, 0.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"GameState.OnUpdate 0.250000 0.500000"}));
    EXPECT_EQ(states.CurrentState(), game.get());
}

TEST_F(StateManagerTest, ActivatingANameWithNoStateIsAnErrorAndKeepsTheCurrentState) {
    auto game = Add(StateNames::GameState);
    states.ActiveState(StateNames::GameState);
    calls.clear();
    log.Clear();
    // The target is looked up before the current state is touched: the failed switch records no
    // call at all, not even an OnExit on GameState.
    states.ActiveState(StateNames::LoadingGameToSelectState);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    // Only the name is searched for, so the wording of the message can change.
    EXPECT_NE(log.lines[0].text.find("LoadingGameToSelectState"), std::string::npos);
    EXPECT_EQ(states.CurrentState(), game.get());
}
