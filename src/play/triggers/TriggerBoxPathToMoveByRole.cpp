/*
 * Turns control points in the trigger's local space into world samples and gives them to the role
 * on contact. Saving stores the samples in the settings; contact uses the stored ones, or samples
 * on the spot if there are none, and then switches the role's state. The static helpers take the
 * owner and the path as arguments, so they work without an instance of this class.
 */
#include "play/triggers/TriggerBoxPathToMoveByRole.h"

#include "motion/ThreeBezier.h"
#include "platform/Log.h"
#include "platform/render/DebugDraw.h"
#include "play/AuthoringView.h"
#include "play/BaseRole.h"
#include "play/GameController.h"

HB_REGISTER_COMPONENT(TriggerBoxPathToMoveByRole, BaseTriggerBox, HB_FIELD(TriggerBoxPathToMoveByRole, m_data))

TriggerBoxPathToMoveByRole::Data TriggerBoxPathToMoveByRole::Data::DefaultValue() {
    Data d;
    d.pathToMove = PathToMoveData::DefaultValue();
    return d;
}

const TypeDesc& TriggerBoxPathToMoveByRole::Data::Reflect() {
    static const TypeDesc d = MakeRecord<Data>("TriggerBoxPathToMoveByRole.Data", {HB_FIELD(Data, pathToMove)});
    return d;
}

void TriggerBoxPathToMoveByRole::Read(const Record& info) {
    if (info && info.type == &Data::Reflect()) m_data = *static_cast<const Data*>(info.record);
}

ReadOrWrite::Record TriggerBoxPathToMoveByRole::Write() {
    // The samples are world positions, so they match the trigger's placement at the moment of
    // saving.
    if (m_data.pathToMove) CachePath(gameObject(), *m_data.pathToMove);
    return {&Data::Reflect(), &m_data};
}

std::vector<Vec3> TriggerBoxPathToMoveByRole::MathBezierPositions() const {
    if (!m_data.pathToMove) return {};
    return SampleWorldPath(gameObject(), *m_data.pathToMove);
}

void TriggerBoxPathToMoveByRole::OnTriggerEnterForRole(BoxCollider&) {
    HandPathToRole(gameObject(), m_data.pathToMove, "TriggerBoxPathToMoveByRole " + name());
}

void TriggerBoxPathToMoveByRole::OnDraw() {
    BaseTriggerBox::OnDraw();
    DrawPath(gameObject(), m_data.pathToMove);
}

std::vector<Vec3> TriggerBoxPathToMoveByRole::SampleWorldPath(const GameObject& owner, const PathToMoveData& path) {
    if (!path.positions || path.positions->empty()) return {};
    std::vector<Vec3> world;
    world.reserve(path.positions->size());
    // Control points go to world space before the curve is built, so the samples need no further
    // transform.
    for (const Vec3& p : *path.positions) world.push_back(owner.TransformPoint(p));
    return ThreeBezier::GetPathByPositions(world, path.smooth);
}

void TriggerBoxPathToMoveByRole::CachePath(const GameObject& owner, PathToMoveData& path) {
    std::vector<Vec3> samples = SampleWorldPath(owner, path);
    // The limit is strict: 499 samples are stored, 500 are not. An empty result does not overwrite
    // the cache either.
    if (!samples.empty() && samples.size() < kMaxCachedSamples) path.bezierPositions = std::move(samples);
}

void TriggerBoxPathToMoveByRole::HandPathToRole(const GameObject& owner, const std::optional<PathToMoveData>& path,
                                                const std::string& who) {
    BaseRole* role = GameController::CurrentRole();
    if (!role) return;
    RolePathToMoveData data;
    // An absent cache and an empty one are treated alike: both fall through to sampling now.
    if (path && path->bezierPositions && !path->bezierPositions->empty())
        data.bezierPositions = *path->bezierPositions;
    else if (path)
        data.bezierPositions = SampleWorldPath(owner, *path);
    if (data.bezierPositions.empty()) {
        Log::Warning(who + ": no path in its settings, the role is not carried");
        return;
    }
    // Reading through path is valid here, because without a path the samples would be empty and
    // the method would have returned above.
    data.isLookAt = path->isLookAt;
    // Set before the switch, so the samples are already in place when the role changes state.
    role->m_rolePathToMoveData = std::move(data);
    role->SwitchState(BaseRole::State::PathToMove);
}

void TriggerBoxPathToMoveByRole::DrawPath(const GameObject& owner, const std::optional<PathToMoveData>& path) {
    if (!path || !DebugDraw::enabled()) return;
    ThreeBezier::DrawGizmos(AuthoringView::LineDrawer(), owner, path->positions, path->smooth);
}
