// The follow camera: a fixed start pose, then carried forward at the run
// speed, reacting to the role's height by easing its own height (YLerp) or by
// widening the field of view (FieldOfView).
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Reflection.h"
#include "play/GameController.h"

class BaseRole;
class Camera;
class ParticleSystem;

class CameraController : public Component {
    HB_COMPONENT(CameraController)
public:
    HB_NESTED_ENUM(CameraController, MakeType, (YLerp, 0), (FieldOfView, 1))

    Ref<Camera> m_camera;
    Ref<Camera> m_backgroundCamera;
    Ref<ParticleSystem> m_gameWinEffect;
    Vec3 m_startPos{6, 3.5f, -5};
    Vec3 m_startEuler{6, 3.5f, -5};
    MakeType m_makeType = MakeType::YLerp;
    float m_lerpSpeed = 2;
    float m_minY = -10;
    // Camera height minus role height at the start; computed in OnInit().
    float m_toleranceY = 0;
    float m_startFieldOfView = 40;
    float m_maxFieldOfView = 60;
    float m_lookY = 0;
    float m_clampY = 10;

    void OnInit();
    void OnUpdate(float deltaTime);
    // Back to the start position; rotation and field of view wait for OnInit().
    void OnRefresh();
    void OnWin();
    void OnFail(GameController::FailType) {}

    // The band of screen height (viewport units, 0 at the bottom) the role is
    // kept in: clear of the HUD's top bar and of the bottom edge.
    static constexpr float kViewBottom = 0.14f;
    static constexpr float kViewTop = 0.76f;

private:
    void KeepInView(BaseRole& role);
};
