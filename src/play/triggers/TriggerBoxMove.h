// Slides a piece of scenery under the trigger as the role runs towards and
// past it: the target's local position follows the run distance. It never
// reacts to contact.
#pragma once

#include <optional>
#include <string>

#include "motion/EasingVector3ByDistance.h"
#include "motion/EasingVector3ByDistanceData.h"
#include "platform/Object.h"
#include "play/BaseTriggerBox.h"

class TriggerBoxMove : public BaseTriggerBox {
    HB_COMPONENT(TriggerBoxMove)
public:
    struct Data {
        // Child (or "a/b" path) of the trigger that moves; absent in a record
        // made by the constructor.
        std::optional<std::string> moveName;
        EasingVector3ByDistanceData moveData;
        // A newly placed trigger's settings: "model", the default easing.
        static Data DefaultValue();
        static const TypeDesc& Reflect();
    };

    Ref<GameObject> m_moveObj;
    Data m_data = Data::DefaultValue();
    // Made afresh at every initialisation.
    std::optional<EasingVector3ByDistance> m_move;
    float m_currentDistance = 0;

    const TypeDesc* GetReadType() const override { return &Data::Reflect(); }
    void Read(const Record& info) override;
    Record Write() override { return {&Data::Reflect(), &m_data}; }

    // A name that finds nothing keeps the target set in the level scene.
    void FindObjects();
    void OnInit() override;
    void OnUpdate(float deltaTime) override;
};
