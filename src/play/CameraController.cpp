#include "play/CameraController.h"

#include <algorithm>
#include <cmath>

#include "platform/Math.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "play/BaseRole.h"
#include "play/PlayerController.h"

HB_REGISTER_COMPONENT(CameraController, Component, HB_FIELD(CameraController, m_camera),
                      HB_FIELD(CameraController, m_backgroundCamera), HB_FIELD(CameraController, m_gameWinEffect),
                      HB_FIELD(CameraController, m_startPos), HB_FIELD(CameraController, m_startEuler),
                      HB_FIELD(CameraController, m_makeType), HB_FIELD(CameraController, m_lerpSpeed),
                      HB_FIELD(CameraController, m_minY), HB_FIELD(CameraController, m_startFieldOfView),
                      HB_FIELD(CameraController, m_maxFieldOfView), HB_FIELD(CameraController, m_lookY),
                      HB_FIELD(CameraController, m_clampY))

void CameraController::OnInit() {
    if (!m_camera) return;
    GameObject& cam = m_camera->transform();
    cam.SetPosition(m_startPos);
    BaseRole* role = GameController::CurrentRole();
    float roleY = role ? role->transform().position().y : 0.0f;
    cam.SetRotation(Quat::Euler(m_startEuler));
    m_camera->fieldOfView = m_startFieldOfView;
    if (m_backgroundCamera) m_backgroundCamera->fieldOfView = m_startFieldOfView;
    m_toleranceY = m_startPos.y - roleY;
}

void CameraController::OnUpdate(float deltaTime) {
    if (!m_camera) return;
    GameController* gc = GameController::Instance.Get();
    float speed = gc && gc->m_playerController ? gc->m_playerController->m_speed : 0.0f;
    GameObject& cam = m_camera->transform();
    cam.Translate({0, 0, speed * deltaTime});
    BaseRole* role = GameController::CurrentRole();
    if (!role) return;
    float roleY = role->transform().position().y;
    if (m_makeType == MakeType::FieldOfView) {
        // A zero clamp height would divide by zero: the view is then at its widest off the look height.
        float ratio = m_clampY != 0 ? std::fabs(roleY - m_lookY) / m_clampY : (roleY == m_lookY ? 0.0f : 1.0f);
        float fov = m_startFieldOfView + (m_maxFieldOfView - m_startFieldOfView) * ratio;
        fov = std::clamp(fov, std::min(m_startFieldOfView, m_maxFieldOfView),
                         std::max(m_startFieldOfView, m_maxFieldOfView));
        m_camera->fieldOfView = fov;
        if (m_backgroundCamera) m_backgroundCamera->fieldOfView = m_camera->fieldOfView;
    } else if (m_makeType == MakeType::YLerp && roleY >= m_minY) {
        float target = roleY + m_toleranceY;
        Vec3 p = cam.position();
        p.y = mathf::Lerp(p.y, target, m_lerpSpeed * deltaTime);
        cam.SetPosition(p);
        KeepInView(*role);
    }
}

void CameraController::KeepInView(BaseRole& role) {
    // The eased follow lags behind a jump pad's long throw and can lose the
    // role behind the HUD or below the screen: past the band, the camera's
    // height is corrected so the role sits on the band's edge.
    GameObject& cam = m_camera->transform();
    const Vec3 at = role.transform().position();
    const Vec3 v = m_camera->WorldToViewportPoint(at);
    const float v0 = v.y;
    // Only a role the camera is framing: in front of it and across its width.
    if (!std::isfinite(v0) || v.z <= 0 || v.x < 0 || v.x > 1) return;
    if (v0 >= kViewBottom && v0 <= kViewTop) return;
    const float target = v0 > kViewTop ? kViewTop : kViewBottom;
    const Vec3 p = cam.position();
    // How far the role moves on screen per world unit of camera height.
    cam.SetPosition(p + Vec3{0, 1, 0});
    const float slope = m_camera->WorldToViewportPoint(at).y - v0;
    cam.SetPosition(p);
    if (!std::isfinite(slope) || std::fabs(slope) < 1e-6f) return;
    cam.SetPosition(p + Vec3{0, (target - v0) / slope, 0});
}

void CameraController::OnRefresh() {
    if (m_camera) m_camera->transform().SetPosition(m_startPos);
}

void CameraController::OnWin() {
    if (m_gameWinEffect) m_gameWinEffect->Play();
}
