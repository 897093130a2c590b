/*
 * Turns one named child of the trigger according to the run distance, through an easing object
 * built from the settings. OnInit finds the target, builds the easing and sets the starting
 * angles; OnUpdate then measures the distance and applies the eased value.
 */
#include "play/triggers/TriggerBoxRotation.h"

#include "play/triggers/RunDistance.h"

HB_REGISTER_COMPONENT(TriggerBoxRotation, BaseTriggerBox, HB_FIELD(TriggerBoxRotation, m_rotateTarget),
                      HB_FIELD(TriggerBoxRotation, m_data), HB_FIELD(TriggerBoxRotation, m_currentDistance))

TriggerBoxRotation::Data TriggerBoxRotation::Data::DefaultValue() {
    Data d;
    d.rotateName = "model";
    d.rotate = EasingVector3ByDistanceData::DefaultValue();
    return d;
}

const TypeDesc& TriggerBoxRotation::Data::Reflect() {
    static const TypeDesc d =
        MakeRecord<Data>("TriggerBoxRotation.Data", {HB_FIELD(Data, rotateName), HB_FIELD(Data, rotate)});
    return d;
}

void TriggerBoxRotation::Read(const Record& info) {
    if (info && info.type == &Data::Reflect()) m_data = *static_cast<const Data*>(info.record);
}

void TriggerBoxRotation::FindObjects() {
    // An absent or empty name skips the search and keeps the target already set.
    if (!m_data.rotateName || m_data.rotateName->empty()) return;
    if (GameObject* found = gameObject().Find(*m_data.rotateName)) m_rotateTarget.Reset(found);
}

void TriggerBoxRotation::OnInit() {
    FindObjects();
    // Replaces the easing from an earlier initialisation, so settings read since then take effect
    // here.
    m_rotate.emplace(m_data.rotate);
    if (m_rotateTarget) m_rotateTarget->SetLocalEulerAngles(m_rotate->data().m_from);
}

void TriggerBoxRotation::OnUpdate(float) {
    // An empty result keeps the previous distance.
    if (auto distance = RunDistance::Measure(gameObject())) m_currentDistance = *distance;
    if (m_rotate && m_rotateTarget) m_rotateTarget->SetLocalRotation(m_rotate->Run(m_currentDistance));
}
