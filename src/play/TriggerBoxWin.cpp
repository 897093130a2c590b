/*
 * Compares the world z gap between trigger and player with two distances on every update. Within
 * listenDistance it tells the input controller to stop listening, and within animDistance it plays
 * the finish clip. Two flags make both steps one-shot, and OnInit and OnRefresh arm them again.
 * Contact dispatches the win event without looking at the flags.
 */
#include "play/TriggerBoxWin.h"

#include <cmath>

#include "app/EventSystemManager.h"
#include "platform/anim/Animation.h"
#include "play/GameController.h"
#include "play/InputController.h"
#include "play/PlayerController.h"

HB_REGISTER_COMPONENT(TriggerBoxWin, BaseTriggerBox, HB_FIELD(TriggerBoxWin, m_data))

TriggerBoxWin::Data TriggerBoxWin::Data::DefaultValue() {
    Data d;
    d.listenDistance = 5;
    d.animDistance = 3;
    return d;
}

const TypeDesc& TriggerBoxWin::Data::Reflect() {
    static const TypeDesc d =
        MakeRecord<Data>("TriggerBoxWin.Data", {HB_FIELD(Data, listenDistance), HB_FIELD(Data, animDistance)});
    return d;
}

void TriggerBoxWin::Read(const Record& info) {
    // The record pointer carries no type of its own, so the descriptor check is what makes the
    // cast valid; a record of another type leaves m_data as it was.
    if (info && info.type == &Data::Reflect()) m_data = *static_cast<const Data*>(info.record);
}

void TriggerBoxWin::OnInit() {
    m_isListenDistance = true;
    m_isAnimDistance = true;
    m_animation.Reset(gameObject().GetComponentInChildren<Animation>(false));
    if (m_animation) {
        m_animation->Rewind();
        m_animation->Sample();
        m_animation->Stop();
    }
}

void TriggerBoxWin::OnUpdate(float) {
    GameController* gc = GameController::Instance.Get();
    if (!gc || !gc->m_playerController) return;
    // The gap has no sign: a trigger at z 100 and a player at 96 give 4, which is inside the
    // default 5 but outside the default 3.
    m_distance = std::fabs(transform().position().z - gc->m_playerController->transform().position().z);
    if (m_isListenDistance && m_distance <= m_data.listenDistance) {
        if (gc->m_inputController) gc->m_inputController->SetListen(false);
        // Dropped even when there is no input controller, so the step is tried once per arming.
        m_isListenDistance = false;
    }
    if (m_isAnimDistance && m_distance <= m_data.animDistance) {
        if (m_animation) m_animation->Play();
        m_isAnimDistance = false;
    }
}

void TriggerBoxWin::OnRefresh() {
    m_isListenDistance = true;
    m_isAnimDistance = true;
}

void TriggerBoxWin::OnTriggerEnterForRole(BoxCollider&) {
    EventSystemManager::Instance().DispatchEvent(LocalMessageType::CC_GAME_WIN);
}
