// The role stays in view: every frame of every shipped replay, while the run
// is going, the role's screen position lies in a safe rectangle clear of the
// HUD's top bar and of the screen's edges.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Replay.h"
#include "platform/SceneManager.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "play/CameraController.h"
#include "play/PlayTest.h"

namespace {
// Viewport units, origin bottom left. The top bar (level badges and the
// progress bar) covers the top 13 % of the screen.
constexpr float kLeft = 0.04f, kRight = 0.96f, kBottom = 0.06f, kTop = 0.84f;

class CameraSafeAreaTest : public PlayTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The name of a shown start control over the role, "-" for none, or
    // empty while the HUD is not up yet.
    std::string CoveringControl(GameController& gc) {
        Camera* cam = gc.m_cameraController->m_camera.Get();
        BaseRole* role = GameController::CurrentRole();
        GameObject* hud = world.Find("GameLauncher/UIPool/First/GameUI");
        Canvas* canvas = world.FindObjectOfType<Canvas>();
        if (!cam || !role || !hud || !hud->activeInHierarchy() || !canvas) return "";
        const Vec3 v = cam->WorldToViewportPoint(role->transform().position());
        const Vec2 size = canvas->VisibleSize(world.input().windowSize());
        const Vec2 at{(v.x - 0.5f) * size.x, (v.y - 0.5f) * size.y};
        // The role's box reaches about this far around its position on screen.
        constexpr float kRoleReach = 50;
        for (const char* name : {"StartButton", "TutorialStartButton", "TutorialStartButton/Hint"}) {
            GameObject* control = hud->Find(name);
            auto* rect = control ? control->GetComponent<RectTransform>() : nullptr;
            if (!rect || !control->activeInHierarchy()) continue;
            const Rect r = rect->CanvasRect();
            if (at.x + kRoleReach > r.x && at.x - kRoleReach < r.x + r.width && at.y + kRoleReach > r.y &&
                at.y - kRoleReach < r.y + r.height)
                return name;
        }
        return "-";
    }
};

std::vector<std::string> ShippedReplays() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::string(HOPBEAT_CONTENT_DIR) + "/Replays"))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST_P(CameraSafeAreaTest, TheRoleStaysInsideTheSafeRectangleOnEveryFrame) {
    std::string error;
    auto replay = Replay::Load(std::string(HOPBEAT_CONTENT_DIR) + "/Replays/" + GetParam() + ".json", &error);
    ASSERT_TRUE(replay) << error;
    for (const auto& [key, value] : replay->prefs) prefs.SetValue(key, value);
    ASSERT_TRUE(world.scenes().LoadSceneNow("Start")) << LogText();

    long long frames = 0, sampled = 0, outside = 0;
    std::string first, covered;
    world.onPhase = [&](const char* phase) {
        if (std::strcmp(phase, "render") != 0) return;
        ++frames;
        GameController* gc = GameController::Instance.Get();
        // Standing at the start: no shown pill or hint lies over the role.
        if (gc && gc->m_state == GameController::State::Idle && gc->m_cameraController && covered.empty())
            covered = CoveringControl(*gc);
        if (!gc || gc->m_state != GameController::State::Run || !gc->m_cameraController) return;
        Camera* cam = gc->m_cameraController->m_camera.Get();
        BaseRole* role = GameController::CurrentRole();
        if (!cam || !role) return;
        ++sampled;
        const Vec3 v = cam->WorldToViewportPoint(role->transform().position());
        if (v.x < kLeft || v.x > kRight || v.y < kBottom || v.y > kTop || v.z <= 0) {
            if (outside++ == 0)
                first =
                    "frame " + std::to_string(frames) + ": (" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
        }
    };
    HeadlessOptions o;
    o.replay = &*replay;
    HeadlessRunner::Run(world, o);
    world.onPhase = nullptr;
    EXPECT_GT(sampled, 600);
    EXPECT_EQ(covered, "-") << GetParam() << ": the role is covered by " << covered;
    EXPECT_EQ(outside, 0) << GetParam() << ": " << outside << " frames out of the safe rectangle, first at " << first;
}

INSTANTIATE_TEST_SUITE_P(Shipped, CameraSafeAreaTest, ::testing::ValuesIn(ShippedReplays()),
                         [](const auto& info) { return info.param; });
