// The tile the levels use. Its colliders on the enemy layer (a wall face, for
// example) fail the level on contact; its walkable top is on the ground layer.
#pragma once

#include "play/BaseTile.h"

class TileDefault : public BaseTile {
    HB_COMPONENT(TileDefault)
public:
    void OnTriggerEnterForRole(BoxCollider& other) override;
    // Only a tile without a "model" child (one that shows nothing else): its
    // colliders in green and a green sphere at its position.
    void OnDraw() override;
};
