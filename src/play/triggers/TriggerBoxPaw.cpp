/*
 * Contact closes the paw, switches its collider object off, hands the role the curve through the
 * path-to-move trigger's helpers and sets m_move. While m_move is set, updates copy the role's
 * world z to the paw until the role reaches the end line; there the paw is pinned and told to
 * open, and m_move is cleared. OnInit puts the paw and the collider on the start line.
 */
#include "play/triggers/TriggerBoxPaw.h"

#include "platform/anim/Animator.h"
#include "platform/render/DebugDraw.h"
#include "play/BaseRole.h"
#include "play/GameController.h"
#include "play/triggers/TriggerBoxPathToMoveByRole.h"

HB_REGISTER_COMPONENT(TriggerBoxPaw, BaseTriggerBox, HB_FIELD(TriggerBoxPaw, m_data), HB_FIELD(TriggerBoxPaw, m_paw),
                      HB_FIELD(TriggerBoxPaw, m_animator), HB_FIELD(TriggerBoxPaw, m_pawY),
                      HB_FIELD(TriggerBoxPaw, m_collider), HB_FIELD(TriggerBoxPaw, m_move))

namespace {
// Keeps the object's world x and y: the paw only ever travels along z.
void MoveToZ(GameObject& g, float z) {
    Vec3 p = g.position();
    g.SetPosition({p.x, p.y, z});
}
}  // namespace

TriggerBoxPaw::Data TriggerBoxPaw::Data::DefaultValue() {
    Data d;
    d.startPos = {0, 0, -3};
    d.endPos = {0, 0, 3};
    PathToMoveData path;
    // Seven points make two segments, three points for each plus one to start from; the fourth
    // point ends the first segment and begins the second.
    path.positions = std::vector<Vec3>{{0, -2, -4},       {0, -2, -2},       {0, -2, 0},      {0, -2, 3.5f},
                                       {0, -2.25f, 4.9f}, {0, -3.67f, 5.6f}, {0, -5.3f, 6.1f}};
    // Present but empty, which HandPathToRole treats as no cache, so a new trigger samples its
    // path at contact until a save fills this.
    path.bezierPositions = std::vector<Vec3>{};
    path.smooth = 20;
    path.isLookAt = false;
    d.pathToMove = std::move(path);
    return d;
}

const TypeDesc& TriggerBoxPaw::Data::Reflect() {
    static const TypeDesc d = MakeRecord<Data>(
        "TriggerBoxPaw.Data", {HB_FIELD(Data, startPos), HB_FIELD(Data, endPos), HB_FIELD(Data, pathToMove)});
    return d;
}

void TriggerBoxPaw::Read(const Record& info) {
    if (info && info.type == &Data::Reflect()) m_data = *static_cast<const Data*>(info.record);
}

ReadOrWrite::Record TriggerBoxPaw::Write() {
    if (m_data.pathToMove) TriggerBoxPathToMoveByRole::CachePath(gameObject(), *m_data.pathToMove);
    return {&Data::Reflect(), &m_data};
}

std::vector<Vec3> TriggerBoxPaw::MathBezierPositions() const {
    if (!m_data.pathToMove) return {};
    return TriggerBoxPathToMoveByRole::SampleWorldPath(gameObject(), *m_data.pathToMove);
}

void TriggerBoxPaw::FindObjects() {
    if (GameObject* model = gameObject().Find("model")) m_animator.Reset(model->GetComponent<Animator>());
    if (GameObject* pawY = gameObject().Find("PawY")) m_pawY.Reset(pawY);
    if (GameObject* collider = gameObject().Find("collider")) m_collider.Reset(collider);
    if (GameObject* paw = gameObject().Find("model/paw")) m_paw.Reset(paw);
}

void TriggerBoxPaw::OnInit() {
    FindObjects();
    // With the trigger unrotated and unscaled at z 50, the default start of -3 gives a line at
    // world z 47 and the default end of 3 gives one at 53.
    const float zs = WorldZ(m_data.startPos);
    if (m_paw) MoveToZ(*m_paw, zs);
    if (m_collider) {
        MoveToZ(*m_collider, zs);
        m_collider->SetActive(true);
    }
    // Cleared so that a paw initialised again waits on the start line instead of following the
    // role.
    m_move = false;
}

void TriggerBoxPaw::OnUpdate(float) {
    if (!m_move || !m_paw) return;
    BaseRole* role = GameController::CurrentRole();
    if (!role) return;
    const float zr = role->transform().position().z;
    const float ze = WorldZ(m_data.endPos);
    // The end is a clamp. With the line at 53, a role at 52.9 puts the paw at 52.9, while a role
    // that jumps to 53.4 in one frame leaves it at 53. The test expects the role to run towards
    // larger z.
    if (zr >= ze) {
        MoveToZ(*m_paw, ze);
        if (m_animator) m_animator->SetTrigger("open");
        m_move = false;
    } else {
        MoveToZ(*m_paw, zr);
    }
}

void TriggerBoxPaw::OnRefresh() {
    if (m_collider) m_collider->SetActive(true);
}

void TriggerBoxPaw::OnTriggerEnterForRole(BoxCollider&) {
    if (m_animator) m_animator->SetTrigger("close");
    if (m_collider) m_collider->SetActive(false);
    TriggerBoxPathToMoveByRole::HandPathToRole(gameObject(), m_data.pathToMove, "TriggerBoxPaw " + name());
    // Hands the paw over to OnUpdate, which leaves it alone until this is set.
    m_move = true;
}

void TriggerBoxPaw::OnDraw() {
    BaseTriggerBox::OnDraw();
    if (DebugDraw::enabled())
        DebugDraw::Line(transform().TransformPoint(m_data.startPos), transform().TransformPoint(m_data.endPos),
                        Color{0, 1, 1, 1});
    TriggerBoxPathToMoveByRole::DrawPath(gameObject(), m_data.pathToMove);
}
