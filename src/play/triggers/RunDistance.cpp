/*
 * Subtracts the trigger's world z from the player controller's, or returns nothing when the game
 * controller or its player is absent.
 */
#include "play/triggers/RunDistance.h"

#include "platform/GameObject.h"
#include "play/GameController.h"
#include "play/PlayerController.h"

std::optional<float> RunDistance::Measure(const GameObject& trigger) {
    GameController* gc = GameController::Instance.Get();
    PlayerController* player = gc ? gc->m_playerController.Get() : nullptr;
    if (!player) return std::nullopt;
    return player->transform().position().z - trigger.position().z;
}
