/*
 * Resolves the named children into two arrays, one of clip players and one of effects, and plays
 * from them by index. Everything that plays goes through PlayThePlayData, called from OnInit, from
 * a distance sensor that fires in OnUpdate, or from contact. OnInit must run before the rest can
 * work, since it fills the arrays and then makes the sensors from them. The sensor list runs
 * parallel to the distance entries, so an index means the same entry in both.
 */
#include "play/triggers/TriggerBoxPlayAnimation.h"

#include <algorithm>

#include "platform/anim/Animation.h"
#include "platform/fx/ParticleSystem.h"
#include "play/triggers/RunDistance.h"

HB_REGISTER_COMPONENT(TriggerBoxPlayAnimation, BaseTriggerBox, HB_FIELD(TriggerBoxPlayAnimation, m_animations),
                      HB_FIELD(TriggerBoxPlayAnimation, m_effects), HB_FIELD(TriggerBoxPlayAnimation, m_data),
                      HB_FIELD(TriggerBoxPlayAnimation, m_currentDistance))

namespace {
// A new array, index for index with `names`, of the component on each named
// child; an empty name or a missing child or component leaves its slot empty.
template <class T>
void FindByNames(const GameObject& owner, const std::optional<std::vector<std::string>>& names,
                 std::vector<Ref<T>>& out) {
    // A list that is present but empty does go on, and leaves `out` with no slots.
    if (!names) return;
    // Making the slots first keeps the indices steady: with the names "a", "" and "b", the last is
    // still index 2 although slot 1 stays empty.
    out.assign(names->size(), Ref<T>());
    for (std::size_t i = 0; i < names->size(); ++i) {
        if ((*names)[i].empty()) continue;
        if (GameObject* found = owner.Find((*names)[i])) out[i].Reset(found->GetComponent<T>());
    }
}

template <class T>
T* At(const std::vector<Ref<T>>& list, std::int32_t index) {
    // The sign test comes first so that only non-negative values reach the unsigned cast. An index
    // in range can still give null, when its slot is empty.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)].Get();
}
}  // namespace

TriggerBoxPlayAnimation::PlayData TriggerBoxPlayAnimation::PlayData::DefaultValue() {
    PlayData p;
    p.animObjIndex = 0;
    p.animName = "anim01";
    p.effectObjIndex = 0;
    return p;
}

const TypeDesc& TriggerBoxPlayAnimation::PlayData::Reflect() {
    static const TypeDesc d = MakeRecord<PlayData>(
        "TriggerBoxPlayAnimation.PlayData",
        {HB_FIELD(PlayData, animObjIndex), HB_FIELD(PlayData, animName), HB_FIELD(PlayData, effectObjIndex)});
    return d;
}

TriggerBoxPlayAnimation::DistanceData TriggerBoxPlayAnimation::DistanceData::DefaultValue() {
    DistanceData d;
    d.distance = -10;
    d.playData = PlayData::DefaultValue();
    return d;
}

const TypeDesc& TriggerBoxPlayAnimation::DistanceData::Reflect() {
    static const TypeDesc d = MakeRecord<DistanceData>(
        "TriggerBoxPlayAnimation.DistanceData", {HB_FIELD(DistanceData, distance), HB_FIELD(DistanceData, playData)});
    return d;
}

TriggerBoxPlayAnimation::Data TriggerBoxPlayAnimation::Data::DefaultValue() {
    Data d;
    d.animObjNames = std::vector<std::string>{"model"};
    d.effectObjNames = std::vector<std::string>{"effect"};
    d.distanceDatas = std::vector<DistanceData>{DistanceData::DefaultValue()};
    // This record has no clip name, so no clip plays at initialisation. Its effect index is still
    // 0, so effect 0 plays then if it was found.
    d.initData = PlayData{};
    d.triggerData = PlayData::DefaultValue();
    return d;
}

const TypeDesc& TriggerBoxPlayAnimation::Data::Reflect() {
    static const TypeDesc d =
        MakeRecord<Data>("TriggerBoxPlayAnimation.Data",
                         {HB_FIELD(Data, animObjNames), HB_FIELD(Data, effectObjNames), HB_FIELD(Data, distanceDatas),
                          HB_FIELD(Data, initData), HB_FIELD(Data, triggerData)});
    return d;
}

void TriggerBoxPlayAnimation::Read(const Record& info) {
    if (info && info.type == &Data::Reflect()) m_data = *static_cast<const Data*>(info.record);
}

void TriggerBoxPlayAnimation::FindObjects() {
    FindByNames(gameObject(), m_data.animObjNames, m_animations);
    FindByNames(gameObject(), m_data.effectObjNames, m_effects);
}

bool TriggerBoxPlayAnimation::IsCanPlayAnim(const PlayData& playData, Animation*& anim) const {
    anim = nullptr;
    // The name is checked before the lookup, so a record without one leaves anim null even when
    // its index is good.
    if (!playData.animName || playData.animName->empty()) return false;
    anim = At(m_animations, playData.animObjIndex);
    return anim != nullptr;
}

bool TriggerBoxPlayAnimation::IsCanPlayEffect(const PlayData& playData, ParticleSystem*& effect) const {
    // There is no name to test here, so the index alone decides; an index such as -1 turns the
    // effect off.
    effect = At(m_effects, playData.effectObjIndex);
    return effect != nullptr;
}

void TriggerBoxPlayAnimation::PlayThePlayData(const PlayData& playData) {
    Animation* anim = nullptr;
    ParticleSystem* effect = nullptr;
    // The two halves are checked separately, so a missing clip does not hold back the effect, nor
    // the other way round.
    const bool canAnim = IsCanPlayAnim(playData, anim);
    const bool canEffect = IsCanPlayEffect(playData, effect);
    if (canAnim) anim->Play(*playData.animName);
    if (canEffect) effect->Play(true);
}

void TriggerBoxPlayAnimation::StopAllPlayData() {
    for (const Ref<Animation>& anim : m_animations)
        if (anim) anim->Stop();
    for (const Ref<ParticleSystem>& effect : m_effects)
        if (effect) effect->Stop(true, true);
}

void TriggerBoxPlayAnimation::OnInit() {
    // The lookup has to come first: the stop and the checks below all go through the arrays it
    // fills.
    FindObjects();
    StopAllPlayData();
    const std::size_t count = m_data.distanceDatas ? m_data.distanceDatas->size() : 0;
    _distancSensores.assign(count, std::nullopt);
    for (std::size_t i = 0; i < count; ++i) {
        const DistanceData& entry = (*m_data.distanceDatas)[i];
        Animation* anim = nullptr;
        ParticleSystem* effect = nullptr;
        const bool canAnim = IsCanPlayAnim(entry.playData, anim);
        const bool canEffect = IsCanPlayEffect(entry.playData, effect);
        // Whether an entry has something to play is settled here, with the objects found just now.
        // A skipped entry keeps its empty slot, so later entries stay lined up with their sensors.
        if (canAnim || canEffect) _distancSensores[i].emplace(entry.distance, DistancSensoreType::Once);
    }
    // Comes after StopAllPlayData, which would otherwise cut off what this starts.
    PlayThePlayData(m_data.initData);
}

void TriggerBoxPlayAnimation::OnUpdate(float) {
    if (auto distance = RunDistance::Measure(gameObject())) m_currentDistance = *distance;
    if (!m_data.distanceDatas) return;
    const std::vector<DistanceData>& entries = *m_data.distanceDatas;
    // The record may have been replaced since the sensors were made.
    const std::size_t count = std::min(_distancSensores.size(), entries.size());
    // Entries are tried in list order, so when two fire in the same update and name the same clip
    // player, the later entry is the last to call Play on it.
    for (std::size_t i = 0; i < count; ++i)
        if (_distancSensores[i] && _distancSensores[i]->Run(m_currentDistance)) PlayThePlayData(entries[i].playData);
}

void TriggerBoxPlayAnimation::OnRefresh() { StopAllPlayData(); }

void TriggerBoxPlayAnimation::OnTriggerEnterForRole(BoxCollider&) { PlayThePlayData(m_data.triggerData); }
