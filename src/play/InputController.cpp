/*
 * Each update works on the current role: it restores the jump allowance first, then checks the
 * gates in turn, and only then fills a jump record and hands it to the role. The role may refuse
 * the record, in which case nothing changes here.
 */
#include "play/InputController.h"

#include "platform/World.h"
#include "platform/audio/AudioSource.h"
#include "play/BaseRole.h"
#include "play/GameController.h"
#include "play/SoundEffects.h"

HB_REGISTER_COMPONENT(InputController, Component, HB_FIELD(InputController, m_jumpHeight),
                      HB_FIELD(InputController, m_jumpDistance), HB_FIELD(InputController, m_jumpMaxCount))

void InputController::OnInit() { m_isListen = false; }

void InputController::OnUpdate(float) {
    BaseRole* role = GameController::CurrentRole();
    if (!role) return;
    // Done before the listening check, so landing restores the jumps even while taps are ignored.
    if (role->m_state == BaseRole::State::Move && role->IsGround()) m_jumpCount = 0;
    if (role->m_state == BaseRole::State::PathToMove) return;
    if (!m_isListen) return;
    if (!gameObject().world().input().GetPointerDown()) return;
    if (static_cast<float>(m_jumpCount) >= m_jumpMaxCount) return;

    RoleJumpData jump;
    jump.startPos = role->transform().position();
    jump.height = m_jumpHeight;
    jump.distance = m_jumpDistance;
    jump.dir = {0, 0, 1};
    jump.isPassiveSkill = false;
    // A refused jump leaves before the count goes up, so it costs none of the allowance.
    if (!role->SetJumpData(jump, "InputController", name())) return;
    role->SwitchState(BaseRole::State::Jump);
    // Must come before the increment: a count of 0 means the first jump, anything higher a jump in
    // the air.
    AudioSource::PlayOneShot(m_jumpCount == 0 ? SoundEffects::kJump : SoundEffects::kDoubleJump);
    ++m_jumpCount;
}
