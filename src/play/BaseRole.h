// The player character's state machine and ground contact. The role never
// moves forward by itself (the player controller carries it); it owns its
// height and its effects. Contacts are forwarded to the element that owns the
// touched collider.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Reflection.h"
#include "play/RoleJumpData.h"
#include "play/RolePathToMoveData.h"

class BaseTile;
class BoxCollider;
class Grid;

class BaseRole : public Component {
    HB_COMPONENT(BaseRole)
public:
    HB_NESTED_ENUM(BaseRole, State, (Null, 0), (Move, 1), (Jump, 2), (PathToMove, 3), (Death, 4), (Win, 5))

    State m_state = State::Null;
    Ref<BaseTile> m_currentTile;
    Ref<Grid> m_currentGrid;
    // Ground-layer colliders overlapped now, in order of entry, no duplicates.
    std::vector<Ref<BoxCollider>> m_enterColliders;
    RoleJumpData m_roleJumpData;
    RolePathToMoveData m_rolePathToMoveData;

    virtual void OnInit() = 0;
    virtual void OnRefresh() = 0;
    virtual void OnStartRun() = 0;
    virtual void StartMove() = 0;
    virtual void UpdateMove(float deltaTime) = 0;
    virtual void EndMove() = 0;
    virtual void StartJump() = 0;
    virtual void UpdateJump(float deltaTime) = 0;
    virtual void EndJump() = 0;
    virtual void StartPathToMove() = 0;
    virtual void UpdatePathToMove(float deltaTime) = 0;
    virtual void EndPathToMove() = 0;
    virtual void StartDeath() = 0;
    virtual void UpdateDeath(float deltaTime) = 0;
    virtual void EndDeath() = 0;
    virtual bool IsCanDescent() = 0;

    // The current state's update step; Null and Win have none.
    void OnUpdate(float deltaTime);
    bool IsGround() const { return !m_enterColliders.empty(); }
    // End step of the old state, start step of the new one, then the switch.
    // Switching to the current state does nothing.
    void SwitchState(State state);

    // Stores a new jump record, unless its distance is not a positive finite
    // number (the arc would divide by zero): that jump is refused with a
    // warning naming `source`, and the current record stays. Callers switch
    // to Jump only when this accepts.
    bool SetJumpData(const RoleJumpData& data, std::string_view source);
    // The same, the source named "<kind> <name>" (built only for the warning).
    bool SetJumpData(const RoleJumpData& data, std::string_view kind, std::string_view name);

    void OnTriggerEnter(BoxCollider& other) override;
    void OnTriggerExit(BoxCollider& other) override;
};
