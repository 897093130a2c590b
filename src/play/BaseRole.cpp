/*
 * Runs the role's state machine and tracks the ground colliders it overlaps. An enter is recorded
 * first, may switch the role to Move, and only then goes to the element owning the collider; an
 * exit drops the collider and is forwarded the same way. The step for each state is pure virtual,
 * so a derived role supplies the motion.
 */
#include "play/BaseRole.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "leveldata/Grid.h"
#include "platform/Log.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics.h"
#include "play/BaseElement.h"
#include "play/BaseTile.h"
#include "play/GameController.h"
#include "play/ICollider.h"
#include "play/LayerMaskUtil.h"
#include "play/MapController.h"
#include "play/SoundEffects.h"

HB_REGISTER_COMPONENT(BaseRole, Component)

namespace {
BaseElement* ElementOf(const BoxCollider& other) {
    // Without a game controller or map controller the result is null. The casts in the callers
    // then give null as well, so the contact still counts as ground but is forwarded to nobody.
    GameController* gc = GameController::Instance.Get();
    if (!gc || !gc->m_mapController) return nullptr;
    return gc->m_mapController->FindElementByColliderID(other.GetInstanceID());
}

bool IsGroundLayer(const BoxCollider& c) { return c.gameObject().layer() == LayerNumber(LayerMaskUtil::Ground); }
}  // namespace

void BaseRole::OnUpdate(float deltaTime) {
    switch (m_state) {
        case State::Move:
            UpdateMove(deltaTime);
            break;
        case State::Jump:
            UpdateJump(deltaTime);
            break;
        case State::PathToMove:
            UpdatePathToMove(deltaTime);
            break;
        case State::Death:
            UpdateDeath(deltaTime);
            break;
        case State::Null:
        case State::Win:
            break;
    }
}

void BaseRole::SwitchState(State state) {
    if (state == m_state) return;
    switch (m_state) {
        case State::Move:
            EndMove();
            break;
        case State::Jump:
            EndJump();
            break;
        case State::PathToMove:
            EndPathToMove();
            break;
        case State::Death:
            EndDeath();
            break;
        case State::Null:
        case State::Win:
            break;
    }
    switch (state) {
        case State::Move:
            StartMove();
            break;
        case State::Jump:
            StartJump();
            break;
        case State::PathToMove:
            StartPathToMove();
            break;
        case State::Death:
            StartDeath();
            break;
        case State::Null:
        case State::Win:
            break;
    }
    // Assigned last, so the end and start steps still see the old state. A start step must not
    // switch states itself, because this assignment would overwrite the nested one.
    m_state = state;
}

bool BaseRole::SetJumpData(const RoleJumpData& data, std::string_view source) { return SetJumpData(data, source, {}); }

bool BaseRole::SetJumpData(const RoleJumpData& data, std::string_view kind, std::string_view name) {
    // NaN fails the comparison and infinity fails isfinite. The height only has to be finite:
    // distance 4 with height -1 is stored, distance 0 with height 2 is refused.
    if (!(data.distance > 0) || !std::isfinite(data.distance) || !std::isfinite(data.height)) {
        std::string source(kind);
        // The two-argument overload passes a default string_view, whose data is null, so nothing
        // is appended to its source.
        if (name.data()) source.append(" ").append(name);
        Log::Warning(source + ": jump refused, its distance must be a positive number (distance " +
                     std::to_string(data.distance) + ", height " + std::to_string(data.height) + ")");
        return false;
    }
    m_roleJumpData = data;
    return true;
}

void BaseRole::OnTriggerEnter(BoxCollider& other) {
    BaseElement* element = ElementOf(other);
    if (IsGroundLayer(other)) {
        bool known = std::any_of(m_enterColliders.begin(), m_enterColliders.end(),
                                 [&](const Ref<BoxCollider>& c) { return c.Get() == &other; });
        // A repeated enter for a listed collider changes neither tile nor state, though it is
        // still forwarded below.
        if (!known) {
            m_enterColliders.emplace_back(&other);
            if (auto* tile = dynamic_cast<BaseTile*>(element)) {
                m_currentTile.Reset(tile);
                m_currentGrid = tile->m_grid;
            }
            GameController* gc = GameController::Instance.Get();
            // Landing needs a running level and the role's own consent. The sound is chosen before
            // the switch, while m_state still tells a jump from a plain step onto the next tile.
            if (gc && gc->m_state == GameController::State::Run && IsCanDescent()) {
                if (m_state == State::Jump) AudioSource::PlayOneShot(SoundEffects::kLand);
                SwitchState(State::Move);
            }
        }
    }
    // A cross-cast from the element to its contact interface; it gives null for elements without
    // one, such as midground pieces.
    if (auto* c = dynamic_cast<ICollider*>(element)) c->OnTriggerEnterForRole(other);
}

void BaseRole::OnTriggerExit(BoxCollider& other) {
    BaseElement* element = ElementOf(other);
    if (IsGroundLayer(other)) {
        // Colliders destroyed meanwhile read empty; they are gone from the list too.
        std::erase_if(m_enterColliders, [&](const Ref<BoxCollider>& c) { return !c || c.Get() == &other; });
        // Entering B while still on A makes B current, and leaving A then keeps B. Tile and grid
        // are cleared only once no ground is left.
        if (m_enterColliders.empty()) {
            m_currentTile.Reset();
            m_currentGrid.Reset();
        }
    }
    if (auto* c = dynamic_cast<ICollider*>(element)) c->OnTriggerExitForRole(other);
}
