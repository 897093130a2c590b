// Carries the role along world +z at the run speed and forwards the run's
// start, fail and win to it. The role hangs under this object.
#pragma once

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Reflection.h"
#include "play/GameController.h"

class BaseRole;
class GameObject;
class MapController;

class PlayerController : public Component {
    HB_COMPONENT(PlayerController)
public:
    Ref<BaseRole> m_currentRole;
    // Units per second along +z.
    float m_speed = 10;

    void OnInit(MapController& mapController);
    // This object to (target x, 10, target z); the role to the target's position.
    void SetStartTransform(const GameObject& target);
    void OnUpdate(float deltaTime);
    void OnRefresh();
    void OnStartRun();
    void OnFail(GameController::FailType failType);
    void OnWin();
};
