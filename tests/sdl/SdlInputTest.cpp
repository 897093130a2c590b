/*
 * Turns SDL events into game input and checks both results: the window action returned at once,
 * and the state that Input shows after the next step. Handle only queues an input event. A step
 * then takes the events that are due and applies them, so a test has to step before it looks. Most
 * tests use events built by hand, while the two gamepad tests attach a virtual joystick and go
 * through SDL's own queue, the last of them with the whole game running. The layout test uses no
 * events at all.
 */
#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"
#include "play/BaseRole.h"
#include "play/GameController.h"
#include "screens/RunShell.h"

namespace {
// Given to Handle with each event. Finger positions are fractions of the window and are scaled by
// this size, so (0.25, 0.5) becomes (200, 300).
const Vec2 kWin{800, 600};

// SDL_Event is a union, so the fields have to be filled in through the member that belongs to the
// type. For motion the `button` argument is not used.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}

// SDL gives finger positions as fractions from 0 to 1, not as pixels. The id tells apart fingers
// that are down at the same time.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A `repeat` other than 0 marks a key press that the system sent because the key is being held.
SDL_Event KeyEv(Uint32 type, SDL_Keycode k, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    // Each event is taken by a step of its own, as a step sees it.
    WindowAction Feed(const SDL_Event& e) {
        // The action comes back straight away, but the input itself is only visible in `in` after
        // the step on the next line.
        WindowAction a = sdl.Handle(e, in, kWin);
        Step();
        return a;
    }
    // Moves to the next step number and applies what is due. Flags such as GetPointerDown describe
    // the latest step only, so a test has to read them before it steps again.
    void Step() {
        in.TakeDue(++step, due);
        for (const InputEvent& ev : due) in.Apply(ev);
    }
    // A step with no new event. It ends the "this frame" flags and leaves what is held as it was.
    void EndFrame() { Step(); }
    SdlInput sdl;
    Input in;
    long long step = 0;
    std::vector<InputEvent> due;
};
}  // namespace

TEST_F(SdlInputTest, LeftButtonPressesAndReleasesAtItsPosition) {
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 120, 80));
    EXPECT_TRUE(in.GetPointerDown());
    EXPECT_TRUE(in.HasPointerPosition());
    EXPECT_EQ(in.pointerPosition(), (Vec2{120, 80}));
    EndFrame();
    EXPECT_TRUE(in.PointerHeld());
    Feed(Mouse(SDL_MOUSEBUTTONUP, 130, 90));
    EXPECT_TRUE(in.PointerUpThisFrame());
    EXPECT_FALSE(in.PointerHeld());
    EXPECT_EQ(in.pointerPosition(), (Vec2{130, 90}));
}

TEST_F(SdlInputTest, OtherButtonsAndTouchCopiesOfTheMouseAreIgnored) {
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    EXPECT_FALSE(in.PointerDownRaw());
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    EXPECT_FALSE(in.PointerDownRaw()) << "a touch arrives as a finger event too and must count once";
    Feed(Mouse(SDL_MOUSEMOTION, 55, 66, 0, SDL_TOUCH_MOUSEID));
    // No position may be left over from the two ignored presses either, so a dropped event has to
    // leave the pointer completely untouched.
    EXPECT_FALSE(in.HasPointerPosition());
}

TEST_F(SdlInputTest, MotionMovesThePointer) {
    Feed(Mouse(SDL_MOUSEMOTION, 300, 200));
    EXPECT_TRUE(in.HasPointerPosition());
    EXPECT_EQ(in.pointerPosition(), (Vec2{300, 200}));
    EXPECT_FALSE(in.PointerDownRaw());
}

TEST_F(SdlInputTest, FingersPressAtTheirWindowPosition) {
    Feed(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
    EXPECT_TRUE(in.GetPointerDown());
    EXPECT_EQ(in.pointerPosition(), (Vec2{200, 300}));
    Feed(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    EXPECT_EQ(in.pointerPosition(), (Vec2{400, 300}));
    EndFrame();
    Feed(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    EXPECT_TRUE(in.PointerUpThisFrame());
    EXPECT_FALSE(in.PointerHeld());
}

TEST_F(SdlInputTest, ASecondFingerIsANewTapAndTheLastToLiftReleases) {
    Feed(Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f));
    EndFrame();
    Feed(Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f));
    EXPECT_TRUE(in.GetPointerDown()) << "drumming with two fingers must not lose the second beat";
    EndFrame();
    // The fingers that are down go from 1, to 1 and 2, to 2 alone, to none. The pointer is
    // released only at the last change, whichever finger went down first.
    Feed(Finger(SDL_FINGERUP, 1, 0.1f, 0.1f));
    EXPECT_TRUE(in.PointerHeld());
    EXPECT_FALSE(in.PointerUpThisFrame());
    Feed(Finger(SDL_FINGERUP, 2, 0.9f, 0.9f));
    EXPECT_FALSE(in.PointerHeld());
}

TEST_F(SdlInputTest, SpaceAndUpTapWithoutAPosition) {
    for (SDL_Keycode k : {SDLK_SPACE, SDLK_UP}) {
        Input fresh;
        in = fresh;
        // Both objects are new for each key, so Up cannot profit from anything Space left behind.
        // Feed would use the fixture's own SdlInput, which is why Handle and Step are called
        // directly here.
        SdlInput s;
        s.Handle(KeyEv(SDL_KEYDOWN, k), in, kWin);
        Step();
        EXPECT_TRUE(in.GetPointerDown());
        EXPECT_FALSE(in.HasPointerPosition());
        EXPECT_TRUE(in.GetKeyDown(k == SDLK_SPACE ? Key::Space : Key::Up));
        Step();
        // The same key goes down again with no release in between, and the last argument marks it
        // as a repeat.
        s.Handle(KeyEv(SDL_KEYDOWN, k, 0, 1), in, kWin);
        Step();  // auto-repeat
        EXPECT_FALSE(in.PointerDownRaw()) << "holding the key is one tap";
        s.Handle(KeyEv(SDL_KEYUP, k), in, kWin);
        Step();
        EXPECT_TRUE(in.PointerUpThisFrame());
    }
}

TEST_F(SdlInputTest, SpaceWhileTheMouseIsHeldIsANewTap) {
    // The mouse button and the key hold one shared pointer. Pressing the second is a new tap, and
    // the pointer stays held until both are up.
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5));
    EndFrame();
    Feed(KeyEv(SDL_KEYDOWN, SDLK_SPACE));
    EXPECT_TRUE(in.GetPointerDown());
    EndFrame();
    Feed(Mouse(SDL_MOUSEBUTTONUP, 5, 5));
    EXPECT_TRUE(in.PointerHeld()) << "Space is still down";
    Feed(KeyEv(SDL_KEYUP, SDLK_SPACE));
    EXPECT_FALSE(in.PointerHeld());
}

TEST_F(SdlInputTest, LosingFocusLetsGoOfEverything) {
    Feed(KeyEv(SDL_KEYDOWN, SDLK_SPACE));
    EndFrame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key release is sent here, so losing the focus has to let go of Space by itself, both in
    // Input and in what SdlInput remembers as held.
    Feed(e);
    EXPECT_FALSE(in.PointerHeld());
    EXPECT_FALSE(sdl.held());
}

TEST_F(SdlInputTest, WindowKeys) {
    // One key can have two effects: `action` is what the window should do, and `reported` is the
    // key the game sees. F1, F11 and F12 do both.
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        WindowAction action;
        Key reported;
    };
    const Case cases[] = {
        {SDLK_F1, 0, WindowAction::ToggleDebugDraw, Key::F1},
        {SDLK_F11, 0, WindowAction::ToggleFullscreen, Key::F11},
        {SDLK_F12, 0, WindowAction::Screenshot, Key::F12},
        {SDLK_ESCAPE, 0, WindowAction::None, Key::Escape},
        {SDLK_RETURN, 0, WindowAction::None, Key::Enter},
        {SDLK_q, 0, WindowAction::None, Key::Q},
        {SDLK_r, 0, WindowAction::None, Key::R},
    };
    for (const Case& c : cases) {
        // An empty step, so that nothing pressed in the row before still counts as pressed now.
        Step();
        EXPECT_EQ(Feed(KeyEv(SDL_KEYDOWN, c.key, c.mod)), c.action) << SDL_GetKeyName(c.key);
        EXPECT_TRUE(in.GetKeyDown(c.reported)) << SDL_GetKeyName(c.key);
        EXPECT_FALSE(in.PointerDownRaw());
    }
    Step();
    EXPECT_EQ(Feed(KeyEv(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL)), WindowAction::Quit);
    // The modifier decides who gets the key. Return alone gave no window action above and reached
    // the game as Enter.
    EXPECT_EQ(Feed(KeyEv(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT)), WindowAction::ToggleFullscreen);
    EXPECT_FALSE(in.GetKeyDown(Key::Enter)) << "Alt+Enter is the window's, not the game's";
    EXPECT_FALSE(in.GetKeyDown(Key::Q));
}

TEST_F(SdlInputTest, ClosingTheWindowQuits) {
    // SDL reports a closed window as a window event and sends SDL_QUIT when the last one goes.
    // Either of them has to be enough on its own.
    SDL_Event q{};
    q.type = SDL_QUIT;
    EXPECT_EQ(Feed(q), WindowAction::Quit);
    SDL_Event c{};
    c.type = SDL_WINDOWEVENT;
    c.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_EQ(Feed(c), WindowAction::Quit);
}

// A gamepad through SDL's game controller API, with SDL's virtual joystick:
// plugged in while running, A presses the primary pointer (a jump, or the
// start of a run), Start and the D-pad arrive as named buttons, unplugging
// lets go.
TEST(SdlInputGamepad, VirtualPadIsOpenedItsButtonsArriveAndUnpluggingLetsGo) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // The virtual pad has 6 axes, every controller button and no hat. The subsystem has to be
    // running before it can be attached.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    // This handle is the test's own, for setting the buttons. SdlInput opens the pad itself when
    // the event for the new device arrives.
    SDL_Joystick* raw = SDL_JoystickOpen(device);
    ASSERT_NE(raw, nullptr) << SDL_GetError();

    SdlInput sdl;
    Input input;
    long long step = 0;
    std::vector<InputEvent> due;
    // The events so far, and one step taking them.
    auto pump = [&] {
        // The updates turn the button states set by the test into events. Only then can the loop
        // below pass them to SdlInput and the step apply them, so this order matters.
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) sdl.Handle(e, input, kWin);
        input.TakeDue(++step, due);
        for (const InputEvent& ev : due) input.Apply(ev);
    };
    // Nothing is pressed yet. This pass only delivers the news that a pad was attached.
    pump();
    EXPECT_EQ(sdl.controllers(), 1u);

    SDL_JoystickSetVirtualButton(raw, SDL_CONTROLLER_BUTTON_A, 1);
    pump();
    EXPECT_TRUE(input.GetPointerDown());
    EXPECT_TRUE(input.KeyDown("pad:a"));
    EXPECT_TRUE(input.PointerHeld());

    // There is no pump between these three changes, so a release and two presses arrive in the
    // same step.
    SDL_JoystickSetVirtualButton(raw, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(raw, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(raw, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    pump();
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_FALSE(input.GetPointerDown());
    EXPECT_TRUE(input.KeyDown("pad:start"));
    EXPECT_TRUE(input.KeyDown("pad:dpdown"));

    // Unplugged while A is held: the pointer is let go, the pad closed.
    SDL_JoystickSetVirtualButton(raw, SDL_CONTROLLER_BUTTON_A, 1);
    pump();
    EXPECT_TRUE(input.PointerHeld());
    // The test does not release A, so the pointer can only be let go through the removal of the
    // pad, which the next pump delivers.
    SDL_JoystickClose(raw);
    SDL_JoystickDetachVirtual(device);
    pump();
    EXPECT_EQ(sdl.controllers(), 0u);
    EXPECT_FALSE(input.PointerHeld());
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST_F(SdlInputTest, JumpKeysFollowTheBindingAndEveryKeyArrivesByName) {
    // Replaces the default jump keys instead of adding to them, so Up loses its tap but still
    // arrives as a key.
    in.SetJumpKeys({"Z", "Space"});
    Feed(KeyEv(SDL_KEYDOWN, SDLK_UP));
    EXPECT_FALSE(in.GetPointerDown());  // Up is no longer a jump key
    EXPECT_TRUE(in.KeyDown("Up"));
    Feed(KeyEv(SDL_KEYDOWN, SDLK_z));
    EXPECT_TRUE(in.GetPointerDown());
    EXPECT_TRUE(in.KeyDown("Z"));
    // P is not bound to jump, yet it can be asked for by name like any other key.
    Feed(KeyEv(SDL_KEYDOWN, SDLK_p));
    EXPECT_TRUE(in.KeyDown("P"));
    Feed(KeyEv(SDL_KEYUP, SDLK_z));
    EXPECT_FALSE(in.PointerHeld());

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Feed(focus);
    EXPECT_TRUE(in.FocusLostThisFrame());
    // The loss of focus is reported for one step only.
    Step();
    EXPECT_FALSE(in.FocusLostThisFrame());
}

TEST(SdlWindowLayout, TheUiIsLaidOutForWhatIsReallyDrawn) {
    struct Case {
        Vec2 window;
        int w, h;
        Vec2 expect;
    } cases[] = {
        {{1280, 720}, 1280, 720, {1280, 720}},
        // A fullscreen switch that nothing resized: SDL reports the screen, the drawable stays.
        {{1280, 800}, 1280, 720, {1280, 720}},
        // High DPI: twice the pixels, the same layout.
        {{1280, 720}, 2560, 1440, {1280, 720}},
        {{1280, 720}, 0, 0, {1280, 720}},  // minimised
    };
    // The rows fit one rule: keep the window's width and take the height from the drawable's
    // proportions. A drawable of 2560 by 1440 in a window 1280 wide gives 1280 * 1440 / 2560 =
    // 720. With a drawable of 0 by 0 there are no proportions to use, and the window's own size is
    // expected.
    for (const Case& c : cases) {
        Vec2 got = SdlWindow::LayoutSize(c.window, c.w, c.h);
        EXPECT_FLOAT_EQ(got.x, c.expect.x);
        EXPECT_FLOAT_EQ(got.y, c.expect.y) << c.window.y << " " << c.h;
    }
}

// The whole way: a virtual pad's A at the start pill starts the shipped first
// level, and A again jumps.
TEST(SdlInputGamepad, APressOnAVirtualPadStartsTheRunAndJumps) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* raw = SDL_JoystickOpen(device);
    ASSERT_NE(raw, nullptr);
    {
        // The managers and the controller are static and outlive the world. They are reset here
        // and again at the end, so no state passes between this test and others in the process.
        ResetAppManagers();
        GameController::Instance.Reset();
        Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
        PreferenceStore prefs;
        // The earlier store is kept and put back before the block ends, because `prefs` is
        // destroyed there and must not stay the current one.
        PreferenceStore* before = PreferenceStore::SetCurrent(&prefs);
        CaptureLog log;
        World world;
        world.scenes().SetWaitForBackgroundLoads(true);
        ASSERT_TRUE(world.scenes().LoadSceneNow("Start"));
        SdlInput sdl;
        // Optionally changes one button, passes on what SDL reports and runs one step of 1/60 s. A
        // button of -1 means no change.
        auto frame = [&](int button, bool down) {
            if (button >= 0) SDL_JoystickSetVirtualButton(raw, static_cast<SDL_GameControllerButton>(button), down);
            SDL_JoystickUpdate();
            SDL_GameControllerUpdate();
            SDL_Event e;
            while (SDL_PollEvent(&e)) sdl.Handle(e, world.input(), kWin);
            world.Step(1.0 / 60);
        };
        // Gives the start screen up to 600 steps, or 10 s of game time, to appear. Instance is
        // tested first because it may still be null in the early steps.
        for (int i = 0; i < 600 && !(RunShell::Instance && RunShell::Instance->StartShown()); ++i) frame(-1, false);
        ASSERT_TRUE(RunShell::Instance && RunShell::Instance->StartShown());
        frame(SDL_CONTROLLER_BUTTON_A, true);
        ASSERT_TRUE(GameController::Instance);
        EXPECT_EQ(GameController::Instance->m_state, GameController::State::Run);
        BaseRole* role = GameController::CurrentRole();
        ASSERT_NE(role, nullptr);
        // The press that starts the run must not count as a jump too, so the role has to be moving
        // after it.
        EXPECT_EQ(role->m_state, BaseRole::State::Move);
        // A has to come up before it can be pressed again. The idle steps after it separate the
        // two presses.
        frame(SDL_CONTROLLER_BUTTON_A, false);
        for (int i = 0; i < 5; ++i) frame(-1, false);
        frame(SDL_CONTROLLER_BUTTON_A, true);
        EXPECT_EQ(role->m_state, BaseRole::State::Jump);
        frame(SDL_CONTROLLER_BUTTON_A, false);
        world.DestroyImmediate(world.Find("GameLauncher"));
        ResetAppManagers();
        GameController::Instance.Reset();
        PreferenceStore::SetCurrent(before);
    }
    // By now the block has destroyed the SdlInput and the world, so the pad is closed and SDL shut
    // down only after their last use.
    SDL_JoystickClose(raw);
    SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
