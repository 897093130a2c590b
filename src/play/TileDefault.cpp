/*
 * Turns the role's contact with an enemy-layer collider of the tile into a game fail event with
 * the reason Overcome.
 */
#include "play/TileDefault.h"

#include "app/EventSystemManager.h"
#include "platform/physics/Physics.h"
#include "play/AuthoringView.h"
#include "play/GameController.h"
#include "play/LayerMaskUtil.h"

HB_REGISTER_COMPONENT(TileDefault, BaseTile)

void TileDefault::OnTriggerEnterForRole(BoxCollider& other) {
    // The layer of the touched collider decides, not the tile's, so one tile can carry both
    // walkable and deadly colliders.
    if (other.gameObject().layer() == LayerNumber(LayerMaskUtil::Enemy))
        EventSystemManager::Instance().DispatchEvent(LocalMessageType::CC_GAME_FAIL,
                                                     GameController::FailType::Overcome);
}

void TileDefault::OnDraw() {
    if (!gameObject().FindChild("model")) AuthoringView::DrawColliders(gameObject(), Color::Green());
}
