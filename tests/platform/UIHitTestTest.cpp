/*
 * Presses the middle of a small canvas and checks which object receives it. Screen builds a World
 * with a button and a full-size black image over it, and Click plays a whole press through the
 * frame loop and counts what reached the button. The tests change one property of the upper image
 * at a time, or put an icon on the button.
 */
#include <gtest/gtest.h>

#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEventSystem.h"

namespace {
// A 1280x800 canvas in a window of the same size, a button at its centre and
// a curtain image drawn after it.
struct Screen {
    Screen() {
        world.input().SetWindowSize({1280, 800});
        GameObject& root = world.CreateObject("canvas");
        root.AddComponent<RectTransform>().sizeDelta = {1280, 800};
        root.AddComponent<Canvas>();
        GameObject& b = world.CreateObject("button", &root);
        b.AddComponent<RectTransform>().sizeDelta = {200, 80};
        b.AddComponent<Image>();
        button = &b.AddComponent<Button>();
        // The listener holds this, so a Screen must stay where it was built and not be copied.
        button->onClick.AddListener([this] { ++clicks; });
        GameObject& c = world.CreateObject("curtain", &root);
        c.AddComponent<RectTransform>().sizeDelta = {1280, 800};
        curtain = &c.AddComponent<Image>();
        curtain->color = Color::Black();
    }
    int Click() {
        // Returns the difference, so earlier clicks don't count.
        const int before = clicks;
        world.input().PressPointer({640, 400});
        world.Step(0.016);
        world.input().ReleasePointer({640, 400});
        world.Step(0.016);
        world.Step(0.016);
        return clicks - before;
    }
    World world;
    // Both point at components the world owns.
    Button* button = nullptr;
    Image* curtain = nullptr;
    int clicks = 0;
};
}  // namespace

TEST(UIHitTest, AVisibleImageAboveAButtonTakesThePress) {
    Screen s;
    EXPECT_EQ(s.Click(), 0) << "pressed through the curtain";
    // The curtain has no button, so the hit is null and not the button behind it.
    EXPECT_EQ(s.world.ui().HitTest({640, 400}), nullptr);

    // Filled to 0.4, the image covers x up to 0.4 * 1280 = 512, left of the press at 640.
    const struct {
        const char* what;
        void (*change)(Image&);
    } seeThrough[] = {
        {"opted out", [](Image& i) { i.raycastTarget = false; }},
        {"fully transparent", [](Image& i) { i.color.a = 0; }},
        {"disabled", [](Image& i) { i.SetEnabled(false); }},
        {"inactive", [](Image& i) { i.gameObject().SetActive(false); }},
        {"filled only left of the point", [](Image& i) { i.fillAmount = 0.4f; }},
    };
    for (const auto& c : seeThrough) {
        Screen t;
        c.change(*t.curtain);
        EXPECT_EQ(t.Click(), 1) << c.what;
    }
}

TEST(UIHitTest, AnIconOnAButtonPressesTheButton) {
    Screen s;
    // The curtain would otherwise take the press first.
    s.curtain->gameObject().SetActive(false);
    GameObject* button = &s.button->gameObject();
    GameObject& icon = s.world.CreateObject("icon", button);
    icon.AddComponent<RectTransform>().sizeDelta = {40, 40};
    icon.AddComponent<Image>();
    // The icon covers the point, yet its parent button is reported.
    EXPECT_EQ(s.world.ui().HitTest({640, 400}), button);
    EXPECT_EQ(s.Click(), 1);
}
