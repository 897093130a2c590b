// Fails the level with Fall on every contact, whatever the collider's layer;
// typically laid under the path to catch a role that has fallen off.
#pragma once

#include "play/BaseTriggerBox.h"

class TriggerBoxFail : public BaseTriggerBox {
    HB_COMPONENT(TriggerBoxFail)
public:
    void OnTriggerEnterForRole(BoxCollider& other) override;
};
