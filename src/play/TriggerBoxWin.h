// The level's finish: switches taps off and starts the finish animation as
// the player comes near, and wins the level on contact.
#pragma once

#include "platform/Object.h"
#include "play/BaseTriggerBox.h"

class Animation;

class TriggerBoxWin : public BaseTriggerBox {
    HB_COMPONENT(TriggerBoxWin)
public:
    struct Data {
        float listenDistance = 5;
        float animDistance = 2;
        // A newly placed trigger's settings: 5 and 3.
        static Data DefaultValue();
        static const TypeDesc& Reflect();
    };

    Data m_data = Data::DefaultValue();
    bool m_isListenDistance = true;
    bool m_isAnimDistance = true;
    float m_distance = 0;
    Ref<Animation> m_animation;

    const TypeDesc* GetReadType() const override { return &Data::Reflect(); }
    void Read(const Record& info) override;
    Record Write() override { return {&Data::Reflect(), &m_data}; }
    void OnInit() override;
    void OnUpdate(float deltaTime) override;
    void OnRefresh() override;
    void OnTriggerEnterForRole(BoxCollider& other) override;
};
