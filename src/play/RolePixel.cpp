/*
 * Sets the role's height and body rotation for each state, while its forward travel comes from the
 * PlayerController above it. Each Update method reads the current position, works out a y for it
 * and writes that back through SetHeight, leaving x and z alone. The jump and path states depend
 * on records filled in beforehand, m_roleJumpData and m_rolePathToMoveData. Effects are switched
 * off in OnInit and on in OnStartRun, and the states then play or stop them.
 */
#include "play/RolePixel.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/TrailRenderer.h"
#include "play/BaseTile.h"
#include "play/GameController.h"
#include "play/PlayerController.h"

HB_REGISTER_COMPONENT(RolePixel, BaseRole, HB_FIELD(RolePixel, m_gravity), HB_FIELD(RolePixel, m_rotationObj),
                      HB_FIELD(RolePixel, m_moveEffect), HB_FIELD(RolePixel, m_deathEffect),
                      HB_FIELD(RolePixel, m_jumpTrail))

Vec3 RolePixel::MathfJump(Vec3 beginPos, Vec3 normalDir, float heightY, float distance, Vec3 currentPos) {
    // d is minus the distance travelled along normalDir, so k is the travelled distance measured
    // from the halfway point. With height 2 and distance 3, k is -1.5 at the start and y is 2 -
    // 8/9 * 2.25 = 0 above it; halfway k is 0 and y is 2. Past the full distance the curve keeps
    // falling below the start height.
    float d = Vec3::Dot(beginPos - currentPos, normalDir);
    float k = -d + distance * -0.5f;
    float y = beginPos.y + (heightY + (heightY * -4.0f) / (distance * distance) * (k * k));
    return {currentPos.x, y, currentPos.z};
}

void RolePixel::SetHeight(float y) {
    Vec3 p = transform().position();
    transform().SetPosition({p.x, y, p.z});
}

void RolePixel::SetEffectActive(bool active) {
    if (m_moveEffect) m_moveEffect->gameObject().SetActive(active);
    if (m_jumpTrail) m_jumpTrail->gameObject().SetActive(active);
    if (m_deathEffect) m_deathEffect->gameObject().SetActive(active);
}

void RolePixel::OnInit() {
    // StartDeath hides the body, so a new attempt has to show it again.
    if (m_rotationObj) m_rotationObj->SetActive(true);
    SetEffectActive(false);
    if (m_rotationObj) m_rotationObj->SetRotation(Quat::Identity());
}

void RolePixel::OnStartRun() { SetEffectActive(true); }

void RolePixel::StartMove() {
    if (BaseTile* tile = m_currentTile.Get()) {
        m_currentY = tile->GetY(transform().position());
        SetHeight(m_currentY);
    }
    // Undoes the flip, which UpdateJump leaves at up to a half turn.
    if (m_rotationObj) m_rotationObj->SetRotation(Quat::Identity());
    if (m_moveEffect) m_moveEffect->Play();
}

void RolePixel::UpdateMove(float deltaTime) {
    if (BaseTile* tile = m_currentTile.Get()) {
        m_currentY = tile->GetY(transform().position());
        SetHeight(m_currentY);
    }
    // With no collider touched the role sinks at a fixed speed, not an accelerating one: 9.81 *
    // 0.02 is about 0.2 units in a 0.02 second frame. The position is read again because the tile
    // may just have changed it.
    if (m_enterColliders.empty()) {
        m_currentY = transform().position().y - m_gravity * deltaTime;
        SetHeight(m_currentY);
    }
}

void RolePixel::EndMove() {
    if (m_moveEffect) m_moveEffect->Stop();
}

void RolePixel::UpdateJump(float) {
    const RoleJumpData& j = m_roleJumpData;
    // Refused jumps never get here; this keeps a hand-set record from
    // producing a non-finite height.
    if (!(j.distance > 0)) return;
    Vec3 pos = transform().position();
    m_currentY = MathfJump(j.startPos, j.dir, j.height, j.distance, pos).y;
    SetHeight(m_currentY);
    if (m_rotationObj && !j.isPassiveSkill) {
        // The flip is complete at three quarters of the jump. With distance 3 that is 2.25 units
        // of z, so t is 0.5 at 1.125, a quarter turn. Progress is taken along world z, not along
        // j.dir.
        float t = std::min((pos.z - j.startPos.z) / (j.distance * 0.75f), 1.0f);
        t = std::clamp(t, 0.0f, 1.0f);
        // Blend from no rotation to a half turn about world x, the way that
        // turns the body's up toward +z: a forward flip.
        m_rotationObj->SetRotation(Quat(t, 0, 0, 1 - t).Normalized());
    }
}

// Each path move gets a new mover, so no progress carries over from an earlier path.
void RolePixel::StartPathToMove() { m_rolePathToMover.emplace(m_rolePathToMoveData.bezierPositions); }

void RolePixel::UpdatePathToMove(float deltaTime) {
    if (!m_rolePathToMover) return;
    GameController* gc = GameController::Instance.Get();
    float speed = gc && gc->m_playerController ? gc->m_playerController->m_speed : 0.0f;
    Vec3 target{0, 0, 0};
    Vec3 direction{0, 0, 1};
    // Advances by the same step PlayerController adds to z, and fills in target and direction.
    // Without a controller the speed, and so the step, is 0.
    m_rolePathToMover->MoveForwardByZ(speed * deltaTime, nullptr, transform().position(), target, direction);
    // A zero direction gives nothing to face, so the rotation is kept.
    if (m_rolePathToMoveData.isLookAt && direction.SqrLength() > 0)
        transform().SetRotation(Quat::LookRotation(direction));
    // Only the height is taken from the path; x and z stay as they are.
    SetHeight(target.y);
}

void RolePixel::EndPathToMove() { m_rolePathToMover.reset(); }

void RolePixel::StartDeath() {
    if (m_rotationObj) m_rotationObj->SetActive(false);
    if (m_deathEffect) m_deathEffect->Play();
}

bool RolePixel::IsCanDescent() {
    switch (m_state) {
        case State::Move:
        case State::PathToMove:
            return IsGround();
        case State::Jump:
            // True only past the top of the arc: with distance 3, once more than 1.5 units of z
            // are covered.
            return (transform().position().z - m_roleJumpData.startPos.z) > m_roleJumpData.distance * 0.5f;
        default:
            return false;
    }
}
