// Scenery between the path and the background; the role never reacts to it.
#pragma once

#include "play/BaseElement.h"

class BaseMidground : public BaseElement {
    HB_COMPONENT(BaseMidground)
public:
    TileObjectType GetTileObjectType() const override { return TileObjectType::Midground; }
    const TypeDesc* GetReadType() const override { return nullptr; }
    void Read(const Record&) override {}
    Record Write() override { return {}; }
};
