// Launches the role on the authored arc when it runs in. The arc runs along
// the trigger's forward axis; the body does not flip and the tap count is
// left alone.
#pragma once

#include <optional>

#include "play/BaseTriggerBox.h"
#include "play/JumpData.h"

class TriggerBoxJump : public BaseTriggerBox {
    HB_COMPONENT(TriggerBoxJump)
public:
    struct Data {
        // Absent in a record made by the constructor.
        std::optional<JumpData> jumpData;
        // A newly placed trigger's settings: height 1, distance 1.
        static Data DefaultValue();
        static const TypeDesc& Reflect();
    };

    Data m_data = Data::DefaultValue();
    // Authoring preview: a point along the arc as a fraction of its distance.
    float m_debugPercent = 0;

    const TypeDesc* GetReadType() const override { return &Data::Reflect(); }
    void Read(const Record& info) override;
    Record Write() override { return {&Data::Reflect(), &m_data}; }
    void OnTriggerEnterForRole(BoxCollider& other) override;
    // The base drawing, the arc in yellow out to 2.1 times the distance, and a
    // green mark at m_debugPercent of the distance. A record the role would
    // refuse (no jump, a distance that is not positive) draws no arc.
    void OnDraw() override;
};
