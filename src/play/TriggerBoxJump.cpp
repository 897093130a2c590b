#include "play/TriggerBoxJump.h"

#include "platform/Log.h"
#include "play/BaseRole.h"
#include "play/GameController.h"
#include "play/PlayerController.h"

HB_REGISTER_COMPONENT(TriggerBoxJump, BaseTriggerBox, HB_FIELD(TriggerBoxJump, m_data),
                      HB_FIELD(TriggerBoxJump, m_debugPercent))

TriggerBoxJump::Data TriggerBoxJump::Data::DefaultValue() {
    Data d;
    d.jumpData = JumpData{1, 1};
    return d;
}

const TypeDesc& TriggerBoxJump::Data::Reflect() {
    static const TypeDesc d = MakeRecord<Data>("TriggerBoxJump.Data", {HB_FIELD(Data, jumpData)});
    return d;
}

void TriggerBoxJump::Read(const Record& info) {
    if (info && info.type == &Data::Reflect()) m_data = *static_cast<const Data*>(info.record);
}

void TriggerBoxJump::OnTriggerEnterForRole(BoxCollider&) {
    GameController* gc = GameController::Instance.Get();
    BaseRole* role = gc && gc->m_playerController ? gc->m_playerController->m_currentRole.Get() : nullptr;
    if (!role) return;
    if (!m_data.jumpData) {
        Log::Warning("TriggerBoxJump " + name() + ": no jumpData in its settings, the role is not launched");
        return;
    }
    RoleJumpData jump;
    jump.startPos = role->transform().position();
    jump.height = m_data.jumpData->height;
    jump.distance = m_data.jumpData->distance;
    jump.dir = transform().forward();
    jump.isPassiveSkill = true;
    if (role->SetJumpData(jump, "TriggerBoxJump " + name())) role->SwitchState(BaseRole::State::Jump);
}
