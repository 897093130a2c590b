/*
 * Moves the carrier object and turns the run's events into state changes of the role. OnInit
 * places both before the role initialises. Every call on the role is skipped when none is set,
 * while the carrier still moves.
 */
#include "play/PlayerController.h"

#include "platform/GameObject.h"
#include "play/BaseRole.h"
#include "play/MapController.h"

HB_REGISTER_COMPONENT(PlayerController, Component, HB_FIELD(PlayerController, m_currentRole),
                      HB_FIELD(PlayerController, m_speed))

void PlayerController::OnInit(MapController& mapController) {
    if (mapController.m_start) SetStartTransform(*mapController.m_start);
    if (m_currentRole) m_currentRole->OnInit();
}

void PlayerController::SetStartTransform(const GameObject& target) {
    Vec3 p = target.position();
    // The carrier goes first: the role hangs under it and would be shifted by this move if it had
    // been placed already.
    transform().SetPosition({p.x, 10, p.z});
    if (m_currentRole) m_currentRole->transform().SetPosition(p);
}

void PlayerController::OnUpdate(float deltaTime) {
    // Moving before the role's update lets the role work out its height at this frame's z.
    transform().Translate({0, 0, m_speed * deltaTime});
    if (m_currentRole) m_currentRole->OnUpdate(deltaTime);
}

void PlayerController::OnRefresh() {
    if (m_currentRole) m_currentRole->OnRefresh();
}

void PlayerController::OnStartRun() {
    if (!m_currentRole) return;
    // Comes before the switch so that the role has its effects active when Move begins.
    m_currentRole->OnStartRun();
    m_currentRole->SwitchState(BaseRole::State::Move);
}

void PlayerController::OnFail(GameController::FailType) {
    if (m_currentRole) m_currentRole->SwitchState(BaseRole::State::Death);
}

void PlayerController::OnWin() {
    if (m_currentRole) m_currentRole->SwitchState(BaseRole::State::Win);
}
