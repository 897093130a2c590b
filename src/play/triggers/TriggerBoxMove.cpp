/*
 * Feeds the run distance to an easing object on every update and writes the result to the local
 * position of one target, looked up by name under the trigger. OnInit finds the target, builds the
 * easing from the settings and puts the target at the start value. Until then m_move is empty, so
 * an update only records the distance.
 */
#include "play/triggers/TriggerBoxMove.h"

#include "play/triggers/RunDistance.h"

HB_REGISTER_COMPONENT(TriggerBoxMove, BaseTriggerBox, HB_FIELD(TriggerBoxMove, m_moveObj),
                      HB_FIELD(TriggerBoxMove, m_data), HB_FIELD(TriggerBoxMove, m_currentDistance))

TriggerBoxMove::Data TriggerBoxMove::Data::DefaultValue() {
    Data d;
    d.moveName = "model";
    d.moveData = EasingVector3ByDistanceData::DefaultValue();
    return d;
}

const TypeDesc& TriggerBoxMove::Data::Reflect() {
    static const TypeDesc d =
        MakeRecord<Data>("TriggerBoxMove.Data", {HB_FIELD(Data, moveName), HB_FIELD(Data, moveData)});
    return d;
}

void TriggerBoxMove::Read(const Record& info) {
    if (info && info.type == &Data::Reflect()) m_data = *static_cast<const Data*>(info.record);
}

void TriggerBoxMove::FindObjects() {
    if (!m_data.moveName || m_data.moveName->empty()) return;
    if (GameObject* found = gameObject().Find(*m_data.moveName)) m_moveObj.Reset(found);
}

void TriggerBoxMove::OnInit() {
    FindObjects();
    // The easing object fixes a count of 0 or less in its own copy.
    m_move.emplace(m_data.moveData);
    if (m_moveObj) m_moveObj->SetLocalPosition(m_move->data().m_from);
}

void TriggerBoxMove::OnUpdate(float) {
    // With nothing to measure from, the last distance stands and the target holds its place.
    if (auto distance = RunDistance::Measure(gameObject())) m_currentDistance = *distance;
    if (m_move && m_moveObj) m_moveObj->SetLocalPosition(m_move->Run(m_currentDistance));
}
