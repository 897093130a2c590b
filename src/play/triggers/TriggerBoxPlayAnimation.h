// Plays clips and particle effects on scenery under the trigger: once when the
// level is initialised, once per listed run distance, and on every contact.
// Each moment names one clip player (by index, with a clip name) and one
// effect (by index); an index outside its list means "none".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "motion/DistancSensore.h"
#include "platform/Object.h"
#include "play/BaseTriggerBox.h"

class Animation;
class ParticleSystem;

class TriggerBoxPlayAnimation : public BaseTriggerBox {
    HB_COMPONENT(TriggerBoxPlayAnimation)
public:
    struct PlayData {
        std::int32_t animObjIndex = 0;
        // Empty or absent: no clip.
        std::optional<std::string> animName;
        std::int32_t effectObjIndex = 0;
        // Clip "anim01" on clip player 0, effect 0.
        static PlayData DefaultValue();
        static const TypeDesc& Reflect();
    };

    struct DistanceData {
        // Run distance (player z minus trigger z) from which it plays.
        float distance = 0;
        PlayData playData;
        // At -10, the default play record.
        static DistanceData DefaultValue();
        static const TypeDesc& Reflect();
    };

    struct Data {
        // Children (or "a/b" paths) holding the clip players and effects, index
        // for index; absent in a record made by the constructor.
        std::optional<std::vector<std::string>> animObjNames;
        std::optional<std::vector<std::string>> effectObjNames;
        std::optional<std::vector<DistanceData>> distanceDatas;
        PlayData initData;
        PlayData triggerData;
        // A newly placed trigger's settings: "model", "effect", one entry at -10.
        static Data DefaultValue();
        static const TypeDesc& Reflect();
    };

    std::vector<Ref<Animation>> m_animations;
    std::vector<Ref<ParticleSystem>> m_effects;
    Data m_data = Data::DefaultValue();
    float m_currentDistance = 0;
    // One slot per distance entry; empty for an entry with nothing to play.
    std::vector<std::optional<DistancSensore>> _distancSensores;

    const TypeDesc* GetReadType() const override { return &Data::Reflect(); }
    void Read(const Record& info) override;
    Record Write() override { return {&Data::Reflect(), &m_data}; }

    // An absent name list keeps the array the level scene set.
    void FindObjects();
    void PlayThePlayData(const PlayData& playData);
    bool IsCanPlayAnim(const PlayData& playData, Animation*& anim) const;
    bool IsCanPlayEffect(const PlayData& playData, ParticleSystem*& effect) const;
    void StopAllPlayData();

    void OnInit() override;
    void OnUpdate(float deltaTime) override;
    void OnRefresh() override;
    void OnTriggerEnterForRole(BoxCollider& other) override;
};
