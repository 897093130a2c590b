/*
 * Reports the fail as a CC_GAME_FAIL event, so the box never calls the game controller directly.
 */
#include "play/TriggerBoxFail.h"

#include "app/EventSystemManager.h"
#include "play/GameController.h"

HB_REGISTER_COMPONENT(TriggerBoxFail, BaseTriggerBox)

void TriggerBoxFail::OnTriggerEnterForRole(BoxCollider&) {
    EventSystemManager::Instance().DispatchEvent(LocalMessageType::CC_GAME_FAIL, GameController::FailType::Fall);
}
