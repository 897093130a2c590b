/*
 * Checks when two HandleEvent objects are equal and how EventSystemManager keeps, calls and
 * removes them. Listeners and free functions append a label to the list behind g_calls, so most
 * tests compare the exact order of calls. Mutator changes the list from inside a dispatch, which
 * pins down what happens to the handlers behind the change. The last tests cover removals between
 * dispatches, where the oldest equal handler has to go.
 */
#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppTestFixture.h"
#include "app/EventSystemManager.h"
#include "app/HandleEvent.h"

namespace {
// Free functions have no object to keep results in, so recording goes through this pointer. It is
// set only while an EventBusTest exists; a handler called outside that time would dereference
// null.
std::vector<std::string>* g_calls = nullptr;

struct Listener {
    explicit Listener(std::string n) : name(std::move(n)) {}
    std::string name;
    void OnEvent(LocalMessageType, const std::any&) { g_calls->push_back(name + ".OnEvent"); }
    void OnOther(LocalMessageType, const std::any&) { g_calls->push_back(name + ".OnOther"); }
};

void FreeA(LocalMessageType, const std::any&) { g_calls->push_back("FreeA"); }
void FreeB(LocalMessageType, const std::any&) { g_calls->push_back("FreeB"); }

// A handler on a scene component, as the level controller's are.
class ComponentListener : public Component {
public:
    void OnEvent(LocalMessageType, const std::any&) { g_calls->push_back("component"); }
};

class EventBusTest : public AppTest {
protected:
    EventBusTest() { g_calls = &calls; }
    ~EventBusTest() override { g_calls = nullptr; }
    EventSystemManager& bus = EventSystemManager::Instance();
    std::vector<std::string> calls;
    // Handlers are matched by the address of their target, so a and b have to stay where they are
    // while registered.
    Listener a{"a"}, b{"b"};
};
}  // namespace

TEST_F(EventBusTest, HandlersCompareByTargetAndFunction) {
    struct Case {
        const char* what;
        HandleEvent left, right;
        bool equal;
    };
    // The first case matters most to callers: two handlers built separately from the same target
    // and method are equal, so nobody has to keep the original in order to unregister it.
    const Case cases[] = {
        {"same method, same target, made twice", {&a, &Listener::OnEvent}, {&a, &Listener::OnEvent}, true},
        {"same method, other target", {&a, &Listener::OnEvent}, {&b, &Listener::OnEvent}, false},
        {"other method, same target", {&a, &Listener::OnEvent}, {&a, &Listener::OnOther}, false},
        {"same free function", {&FreeA}, {&FreeA}, true},
        {"other free function", {&FreeA}, {&FreeB}, false},
        {"free function and method", {&FreeA}, {&a, &Listener::OnEvent}, false},
        {"two empty handlers", {}, {}, true},
        {"empty and set", {}, {&FreeA}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.left == c.right, c.equal) << c.what;
}

TEST_F(EventBusTest, AFreshHandlerUnregistersOneOfTwoRegistrations) {
    bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&a, &Listener::OnEvent));
    bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&a, &Listener::OnEvent));
    bus.DispatchEvent(LocalMessageType::CC_GAME_FAIL);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnEvent", "a.OnEvent"}));

    calls.clear();
    // Removes one registration, not every equal one, so a single call remains of the two.
    bus.UnRegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&a, &Listener::OnEvent));
    bus.DispatchEvent(LocalMessageType::CC_GAME_FAIL);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnEvent"}));

    // A handler for another target or method removes nothing.
    bus.UnRegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&b, &Listener::OnEvent));
    bus.UnRegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&a, &Listener::OnOther));
    EXPECT_EQ(bus.HandlerCount(LocalMessageType::CC_GAME_FAIL), 1u);
}

TEST_F(EventBusTest, DispatchCallsOnlyThatTypeInRegistrationOrderWithTheEventObject) {
    std::vector<int> seen;
    // The lambda below captures nothing; a static local can be used without a capture, so it
    // reaches seen through this pointer.
    static std::vector<int>* s_seen = nullptr;
    s_seen = &seen;
    bus.RegisterEvent(LocalMessageType::CC_GAME_WIN, HandleEvent(&b, &Listener::OnEvent));
    bus.RegisterEvent(LocalMessageType::CC_GAME_WIN, HandleEvent(&FreeA));
    bus.RegisterEvent(LocalMessageType::CC_GAME_WIN, HandleEvent(&a, &Listener::OnEvent));
    bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&FreeB));
    bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent([](LocalMessageType type, const std::any& o) {
                          s_seen->push_back(static_cast<int>(type));
                          s_seen->push_back(std::any_cast<int>(o));
                      }));
    bus.DispatchEvent(LocalMessageType::CC_GAME_WIN);
    EXPECT_EQ(calls, (std::vector<std::string>{"b.OnEvent", "FreeA", "a.OnEvent"}));
    EXPECT_TRUE(seen.empty());

    calls.clear();
    bus.DispatchEvent(LocalMessageType::CC_GAME_FAIL, 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"FreeB"}));
    // The first number is the type passed to the handler, 2 for CC_GAME_FAIL, and the second is
    // the event object, 7.
    EXPECT_EQ(seen, (std::vector<int>{2, 7}));
    // seen ends with this test, so the static must not keep its address.
    s_seen = nullptr;
}

TEST_F(EventBusTest, AnEmptiedListStaysAndDispatchingItDoesNothing) {
    bus.DispatchEvent(LocalMessageType::CC_GAME_WIN);
    // Dispatching a type nobody registered for creates no list, whereas a list emptied by removal
    // remains.
    EXPECT_FALSE(bus.HasList(LocalMessageType::CC_GAME_WIN));
    bus.RegisterEvent(LocalMessageType::CC_GAME_WIN, HandleEvent(&FreeA));
    bus.UnRegisterEvent(LocalMessageType::CC_GAME_WIN, HandleEvent(&FreeA));
    // A second removal from the now empty list has to be harmless.
    bus.UnRegisterEvent(LocalMessageType::CC_GAME_WIN, HandleEvent(&FreeA));
    bus.DispatchEvent(LocalMessageType::CC_GAME_WIN);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(bus.HasList(LocalMessageType::CC_GAME_WIN));
    EXPECT_EQ(bus.HandlerCount(LocalMessageType::CC_GAME_WIN), 0u);
}

// Handlers that change the list while it is being dispatched.
namespace {
// Its methods change the list of the type being dispatched. late is the listener that AddLate adds
// and RemoveLate removes.
struct Mutator {
    EventSystemManager* bus;
    Listener* late;
    void AddLate(LocalMessageType type, const std::any&) {
        g_calls->push_back("AddLate");
        bus->RegisterEvent(type, HandleEvent(late, &Listener::OnEvent));
    }
    void RemoveSelf(LocalMessageType type, const std::any&) {
        g_calls->push_back("RemoveSelf");
        // Builds a new handler equal to the one now running, which is enough for the bus to find
        // it.
        bus->UnRegisterEvent(type, HandleEvent(this, &Mutator::RemoveSelf));
    }
    void RemoveLate(LocalMessageType type, const std::any&) {
        g_calls->push_back("RemoveLate");
        bus->UnRegisterEvent(type, HandleEvent(late, &Listener::OnEvent));
    }
};
}  // namespace

TEST_F(EventBusTest, AHandlerAddedDuringDispatchRunsInThatDispatchAfterItsAdder) {
    Mutator m{&bus, &b};
    bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&m, &Mutator::AddLate));
    bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&a, &Listener::OnEvent));
    bus.DispatchEvent(LocalMessageType::CC_GAME_FAIL);
    // b is appended behind a while AddLate runs, and the dispatch reads on to the new end of the
    // list, so b runs last in the same dispatch.
    EXPECT_EQ(calls, (std::vector<std::string>{"AddLate", "a.OnEvent", "b.OnEvent"}));
}

TEST_F(EventBusTest, AHandlerRemovingItselfMakesTheNextEntrySkipThatDispatch) {
    Mutator m{&bus, &b};
    bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&m, &Mutator::RemoveSelf));
    bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&a, &Listener::OnEvent));
    bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&b, &Listener::OnEvent));
    bus.DispatchEvent(LocalMessageType::CC_GAME_FAIL);
    // RemoveSelf leaves slot 0 and a moves into it from slot 1. The dispatch goes on with slot 1,
    // which now holds b, so a is missed this once.
    EXPECT_EQ(calls, (std::vector<std::string>{"RemoveSelf", "b.OnEvent"}));

    calls.clear();
    bus.DispatchEvent(LocalMessageType::CC_GAME_FAIL);
    // Nothing is removed this time, so a is called again: it was skipped, not lost.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnEvent", "b.OnEvent"}));
}

// A removal during a dispatch moves the handlers behind it; removals after
// the dispatch must still find theirs.
TEST_F(EventBusTest, RemovalsAfterADispatchThatRemovedAnEarlierHandlerFindTheirOwn) {
    const auto type = LocalMessageType::CC_GAME_FAIL;
    Listener c{"c"}, d{"d"}, never{"never"};
    // Here the listener to remove is a, which sits in front of the mutator and has already run
    // when RemoveLate is called.
    Mutator m{&bus, &a};
    auto on = [](Listener& l) { return HandleEvent(&l, &Listener::OnEvent); };
    bus.RegisterEvent(type, on(a));
    bus.RegisterEvent(type, HandleEvent(&m, &Mutator::RemoveLate));
    for (Listener* l : {&b, &c, &d}) bus.RegisterEvent(type, on(*l));
    bus.UnRegisterEvent(type, on(never));  // not there: looked up, nothing removed

    bus.DispatchEvent(type);
    // The list was a, RemoveLate, b, c, d. Taking out a moves the rest forward by one, so the
    // dispatch continues at c and skips b.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnEvent", "RemoveLate", "c.OnEvent", "d.OnEvent"}));

    calls.clear();
    // The list is now RemoveLate, b, c, d. Positions noted before the dispatch would be off by one
    // here, and a removal relying on them would take the wrong handler or none.
    bus.UnRegisterEvent(type, on(d));
    bus.UnRegisterEvent(type, on(b));
    bus.DispatchEvent(type);
    // RemoveLate runs again but finds no a, so nothing moves and c is not skipped.
    EXPECT_EQ(calls, (std::vector<std::string>{"RemoveLate", "c.OnEvent"}));
}

TEST_F(EventBusTest, AFailingHandlerEndsTheDispatchAndReachesTheCaller) {
    bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL,
                      HandleEvent([](LocalMessageType, const std::any& o) { (void)std::any_cast<int>(o); }));
    bus.RegisterEvent(LocalMessageType::CC_GAME_FAIL, HandleEvent(&a, &Listener::OnEvent));
    // The cast to int fails on a string. The bus lets the exception through to the caller, and a,
    // registered second, is not reached.
    EXPECT_THROW(bus.DispatchEvent(LocalMessageType::CC_GAME_FAIL, std::string("not a number")), std::bad_any_cast);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventBusTest, AHandlerOfADestroyedComponentIsSkipped) {
    GameObject& go = world.CreateObject("listener");
    auto& listener = go.AddComponent<ComponentListener>();
    bus.RegisterEvent(LocalMessageType::CC_GAME_WIN, HandleEvent(&listener, &ComponentListener::OnEvent));
    bus.DispatchEvent(LocalMessageType::CC_GAME_WIN);
    EXPECT_EQ(calls, (std::vector<std::string>{"component"}));

    // Nothing unregisters the handler, so the bus itself has to notice that its target is gone
    // instead of calling into a destroyed component.
    world.Destroy(&go);
    world.Step(0.1);
    calls.clear();
    bus.DispatchEvent(LocalMessageType::CC_GAME_WIN);
    EXPECT_TRUE(calls.empty());
}

// Removal between dispatches takes the oldest equal handler wherever it sits,
// from the front, the middle or the back, and the rest keep their order.
TEST_F(EventBusTest, RemovalBetweenDispatchesTakesTheOldestEqualHandlerAndKeepsTheOrder) {
    Listener c{"c"};
    const auto type = LocalMessageType::CC_GAME_FAIL;
    auto on = [](Listener& l) { return HandleEvent(&l, &Listener::OnEvent); };
    for (Listener* l : {&a, &b, &a, &c, &b}) bus.RegisterEvent(type, on(*l));
    bus.RegisterEvent(type, HandleEvent(&FreeA));

    bus.UnRegisterEvent(type, on(a));                // the first of two
    bus.UnRegisterEvent(type, HandleEvent(&FreeA));  // the back
    bus.UnRegisterEvent(type, on(c));                // the middle
    EXPECT_EQ(bus.HandlerCount(type), 3u);
    bus.DispatchEvent(type);
    // The list was a, b, a, c, b, FreeA. Taking the older a, FreeA and c leaves b, a, b; taking
    // the newer a would have left a, b, b.
    EXPECT_EQ(calls, (std::vector<std::string>{"b.OnEvent", "a.OnEvent", "b.OnEvent"}));

    calls.clear();
    // Takes the b at the front and leaves a, b. Removing the newer one would leave b, a.
    bus.UnRegisterEvent(type, on(b));
    bus.RegisterEvent(type, on(c));
    bus.UnRegisterEvent(type, on(c));  // registered after the holes were squeezed out
    bus.UnRegisterEvent(type, on(c));  // no more of it: nothing happens
    bus.DispatchEvent(type);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnEvent", "b.OnEvent"}));
    EXPECT_EQ(bus.HandlerCount(type), 2u);
}

// Many registrations and removals with no dispatch between them (the list
// squeezes its holes on its own then): every removal takes the oldest equal
// handler, and what is left is called in registration order.
TEST_F(EventBusTest, ManyRemovalsWithoutADispatchKeepTheOldestFirstRuleAndTheOrder) {
    const auto type = LocalMessageType::CC_GAME_FAIL;
    // Filled completely before any handler is made, because a growing vector moves its elements
    // and would invalidate the addresses that handlers hold.
    std::vector<Listener> many;
    for (int i = 0; i < 300; ++i) many.emplace_back(std::to_string(i));
    auto on = [&](int i) { return HandleEvent(&many[static_cast<std::size_t>(i)], &Listener::OnEvent); };
    // Each listener twice: i, then later i again (two registrations of i).
    for (int i = 0; i < 300; ++i) bus.RegisterEvent(type, on(i));
    for (int i = 0; i < 300; ++i) bus.RegisterEvent(type, on(i));
    // Remove every listener once except multiples of 3, and the rest of the
    // odd ones a second time: an odd non-multiple of 3 goes, an even one keeps
    // its later registration.
    for (int i = 0; i < 300; ++i)
        if (i % 3 != 0) bus.UnRegisterEvent(type, on(i));
    // Of the numbers up to 6, the first pass removes 1, 2, 4 and 5 once, and this one removes 1
    // and 5 again. So 0, 3 and 6 keep both registrations, 2 and 4 keep the later one, and 1 and 5
    // have none.
    for (int i = 1; i < 300; i += 2)
        if (i % 3 != 0) bus.UnRegisterEvent(type, on(i));

    // The first loop lists what is left of the first round, the 100 multiples of 3. The second
    // lists what is left of the second round, the 200 numbers divisible by 2 or 3. That makes 300,
    // which agrees with 600 registrations less 200 and 100 removals.
    std::vector<std::string> want;
    for (int i = 0; i < 300; i += 3) want.push_back(std::to_string(i) + ".OnEvent");
    for (int i = 0; i < 300; ++i)
        if (i % 3 == 0 || i % 2 == 0) want.push_back(std::to_string(i) + ".OnEvent");
    EXPECT_EQ(bus.HandlerCount(type), want.size());
    bus.DispatchEvent(type);
    EXPECT_EQ(calls, want);
}
