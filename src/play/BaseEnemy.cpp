/*
 * Registers the enemy type and turns the role's contact into a level failure, sent as an event.
 */
#include "play/BaseEnemy.h"

#include "app/EventSystemManager.h"
#include "platform/Log.h"
#include "platform/physics/Physics.h"
#include "play/GameController.h"
#include "play/LayerMaskUtil.h"

HB_REGISTER_COMPONENT(BaseEnemy, BaseElement)

void BaseEnemy::OnTriggerEnterForRole(BoxCollider& other) {
    Log::Info("BaseEnemy.OnTriggerEnterForRole");
    // A contact on any other layer is logged above but has no effect.
    if (other.gameObject().layer() == LayerNumber(LayerMaskUtil::Enemy))
        EventSystemManager::Instance().DispatchEvent(LocalMessageType::CC_GAME_FAIL,
                                                     GameController::FailType::Overcome);
}
