// Ground the role runs on. The surface height between the tile's entry point
// ("direction/forward") and exit point ("direction/back") is the straight
// line joining them; a tile without both points is flat at its own height.
#pragma once

#include <optional>

#include "platform/Object.h"
#include "play/BaseElement.h"
#include "play/ICollider.h"

class GameObject;

class BaseTile : public BaseElement, public ICollider {
    HB_COMPONENT(BaseTile)
public:
    class TileDirection {
    public:
        explicit TileDirection(GameObject& target);
        // The surface height under a role at `rolePos`; only z selects it.
        float GetY(Vec3 rolePos) const;

        Ref<GameObject> forward;
        Ref<GameObject> back;
        Ref<GameObject> transform;
    };

    // Made in OnInit().
    std::optional<TileDirection> m_tileDirection;

    TileObjectType GetTileObjectType() const override { return TileObjectType::Tile; }
    const TypeDesc* GetReadType() const override { return nullptr; }
    void Read(const Record&) override {}
    Record Write() override { return {}; }
    void OnInit() override;
    void OnTriggerEnterForRole(BoxCollider&) override {}
    void OnTriggerExitForRole(BoxCollider&) override {}

    // The surface height under `rolePos`; the tile's own height before OnInit().
    float GetY(Vec3 rolePos) const;
};
