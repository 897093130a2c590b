// An invisible volume along the level that acts when the role runs into it.
// Every trigger box is updated each frame while the run is going.
#pragma once

#include "play/BaseElement.h"
#include "play/ICollider.h"

class BaseTriggerBox : public BaseElement, public ICollider {
    HB_COMPONENT(BaseTriggerBox)
public:
    TileObjectType GetTileObjectType() const override { return TileObjectType::Trigger; }
    const TypeDesc* GetReadType() const override { return nullptr; }
    void Read(const Record&) override {}
    Record Write() override { return {}; }
    void OnTriggerEnterForRole(BoxCollider&) override {}
    void OnTriggerExitForRole(BoxCollider&) override {}
    // Its colliders in green and a red sphere at its position.
    void OnDraw() override;
};
