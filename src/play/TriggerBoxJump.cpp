#include "play/TriggerBoxJump.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/render/DebugDraw.h"
#include "play/AuthoringView.h"
#include "play/BaseRole.h"
#include "play/GameController.h"

namespace {
// The arc's height above its start at `s` along the forward axis.
float ArcHeight(const JumpData& jump, float s) {
    const float h = jump.height, d = jump.distance;
    const float u = s - d / 2;
    return h - (4 * h / (d * d)) * u * u;
}
}  // namespace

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
    BaseRole* role = GameController::CurrentRole();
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
    if (role->SetJumpData(jump, "TriggerBoxJump", name())) role->SwitchState(BaseRole::State::Jump);
}

void TriggerBoxJump::OnDraw() {
    BaseTriggerBox::OnDraw();
    if (!DebugDraw::enabled() || !m_data.jumpData) return;
    const JumpData& jump = *m_data.jumpData;
    // The same refusal as the role's, so the view never shows an arc the
    // trigger cannot launch (nor divides by a zero distance).
    if (!(jump.distance > 0) || !std::isfinite(jump.distance) || !std::isfinite(jump.height)) return;

    const Vec3 start = transform().position();
    const Vec3 forward = transform().forward();
    Vec3 from = start;
    // 0.2 a segment, running on past the landing; never more than a frame of
    // debug lines can hold (which also keeps the count inside an int).
    const float wanted = std::min(std::ceil(10.5f * jump.distance), static_cast<float>(DebugDraw::kMaxLines));
    const int segments = std::max(3, static_cast<int>(wanted));
    for (int i = 1; i <= segments; ++i) {
        const float s = 0.2f * static_cast<float>(i);
        const Vec3 to = start + forward * s + Vec3{0, ArcHeight(jump, s), 0};
        DebugDraw::Line(from, to, Color::Yellow());
        from = to;
    }
    // Placed along world z as authored, so on a turned trigger it sits off the arc.
    const float along = jump.distance * m_debugPercent;
    DebugDraw::WireSphere({start.x, start.y + ArcHeight(jump, along), start.z + along}, 0.1f, Color::Green());
}
