// Turns a piece of scenery under the trigger as the role runs towards and
// past it: the target's local rotation follows the run distance, between two
// euler-angle triples in degrees. It never reacts to contact.
#pragma once

#include <optional>
#include <string>

#include "motion/EasingQuaternionByDistance.h"
#include "motion/EasingVector3ByDistanceData.h"
#include "platform/Object.h"
#include "play/BaseTriggerBox.h"

class TriggerBoxRotation : public BaseTriggerBox {
    HB_COMPONENT(TriggerBoxRotation)
public:
    struct Data {
        // Child (or "a/b" path) of the trigger that turns; absent in a record
        // made by the constructor.
        std::optional<std::string> rotateName;
        // m_from and m_to are local euler angles in degrees.
        EasingVector3ByDistanceData rotate;
        // A newly placed trigger's settings: "model", the default easing.
        static Data DefaultValue();
        static const TypeDesc& Reflect();
    };

    Ref<GameObject> m_rotateTarget;
    // Made afresh at every initialisation.
    std::optional<EasingQuaternionByDistance> m_rotate;
    Data m_data = Data::DefaultValue();
    float m_currentDistance = 0;

    const TypeDesc* GetReadType() const override { return &Data::Reflect(); }
    void Read(const Record& info) override;
    Record Write() override { return {&Data::Reflect(), &m_data}; }

    // A name that finds nothing keeps the target set in the level scene.
    void FindObjects();
    void OnInit() override;
    void OnUpdate(float deltaTime) override;
};
