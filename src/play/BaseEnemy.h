// An obstacle: touching one of its enemy-layer colliders fails the level.
#pragma once

#include "play/BaseElement.h"
#include "play/ICollider.h"

class BaseEnemy : public BaseElement, public ICollider {
    HB_COMPONENT(BaseEnemy)
public:
    TileObjectType GetTileObjectType() const override { return TileObjectType::Enemy; }
    const TypeDesc* GetReadType() const override { return nullptr; }
    void Read(const Record&) override {}
    Record Write() override { return {}; }
    void OnTriggerEnterForRole(BoxCollider& other) override;
    void OnTriggerExitForRole(BoxCollider&) override {}
};
