// The follow camera's two ways of reacting to the role's height.
#include <gtest/gtest.h>

#include "platform/fx/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "play/CameraController.h"
#include "play/PlayTest.h"
#include "play/PlayerController.h"

namespace {
// Checks how the follow camera answers a role that is placed at a chosen height. The height tests
// call the controller's update directly with their own time step instead of running frames, so any
// change they see comes from that one call. The last test runs real frames and then checks that a
// refresh undoes the camera's travel.
class CameraTest : public PlayTest {
protected:
    void SetUp() override {
        BuildTestScene("MiniLevel.json");
        Frame();
    }
    CameraController& Cam() const { return *Controller().m_cameraController; }
    Camera& Main() const { return *Cam().m_camera; }
    void RoleAt(float y) { Role().transform().SetPosition({0, y, 0}); }
};
}  // namespace

TEST_F(CameraTest, StartsAtItsStartPoseWithTheHeightOffsetToTheRole) {
    EXPECT_EQ(Main().transform().position(), (Vec3{6, 3.5f, -5}));
    EXPECT_FLOAT_EQ(Main().fieldOfView, 40);
    EXPECT_FLOAT_EQ(Cam().m_toleranceY, 3.5f);
    Vec3 e = Main().transform().eulerAngles();
    EXPECT_NEAR(e.x, 15, 1e-3f);
    EXPECT_NEAR(e.y, 330, 1e-3f);
}

TEST_F(CameraTest, FieldOfViewWidensWithTheHeightDifference) {
    GameObject& back = world.CreateObject("background camera");
    Cam().m_backgroundCamera.Reset(&back.AddComponent<Camera>());
    Cam().m_makeType = CameraController::MakeType::FieldOfView;
    struct Case {
        float roleY, fov;
    };
    // The view widens by 2 degrees per unit of height difference, up or down, from 40 to at most
    // 60. A role at 5 or -5 gives 40 + 2 * 5 = 50; at 20 the sum would be 80 and stops at 60.
    for (Case c : {Case{0, 40}, Case{5, 50}, Case{-5, 50}, Case{20, 60}}) {
        RoleAt(c.roleY);
        float y = Main().transform().position().y;
        Cam().OnUpdate(0.1f);
        EXPECT_FLOAT_EQ(Main().fieldOfView, c.fov) << "role y " << c.roleY;
        EXPECT_FLOAT_EQ(Cam().m_backgroundCamera->fieldOfView, c.fov);
        EXPECT_EQ(Main().transform().position().y, y) << "the height stays in this mode";
    }
}

TEST_F(CameraTest, YLerpClosesAFractionOfTheGapPerFrameUntilTheRoleFallsTooFar) {
    float z = Main().transform().position().z;
    RoleAt(1);
    Cam().OnUpdate(0.1f);
    // The target is the role's height plus the start offset, 1 + 3.5 = 4.5. A step of 0.1 s closes
    // a fifth of the gap, which puts the camera at 3.7.
    EXPECT_NEAR(Main().transform().position().y, 3.5f + (4.5f - 3.5f) * 0.2f, 1e-5f);
    EXPECT_NEAR(Main().transform().position().z, z + 10 * 0.1f, 1e-5f) << "carried at the run speed";
    Cam().OnUpdate(0.5f);
    EXPECT_FLOAT_EQ(Main().transform().position().y, 4.5f) << "a long frame reaches the target at once";

    // The limit itself still counts as followed: -10 moves the camera, -10.5 leaves it at the
    // height it had.
    RoleAt(-10);
    Cam().OnUpdate(0.1f);
    EXPECT_LT(Main().transform().position().y, 4.5f) << "at the lowest height it still follows";
    float held = Main().transform().position().y;
    RoleAt(-10.5f);
    Cam().OnUpdate(0.1f);
    EXPECT_EQ(Main().transform().position().y, held);
    EXPECT_FLOAT_EQ(Main().fieldOfView, 40);
}

TEST_F(CameraTest, RefreshReturnsToTheStartPositionAndAWinPlaysTheEffect) {
    Controller().StartRun();
    Frames(30);
    EXPECT_GT(Main().transform().position().z, -5);
    Cam().OnFail(GameController::FailType::Fall);
    EXPECT_FALSE(Cam().m_gameWinEffect->isPlaying());
    Cam().OnRefresh();
    EXPECT_EQ(Main().transform().position(), (Vec3{6, 3.5f, -5}));
    Cam().OnWin();
    EXPECT_TRUE(Cam().m_gameWinEffect->isPlaying());
}
