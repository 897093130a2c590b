/*
 * Keeps a tree of scene objects with their activity, local transforms and cached world matrices.
 * Transform setters first call KeepPose, which records the world pose before the step's first
 * change, then write the local value, then mark the subtree's matrices stale; the interpolated
 * getters blend from the recorded pose to the current one. Activity is cached per object and
 * refreshed downwards from the object that changed. The World is told of both kinds of change, and
 * physics of moves and layer changes on objects with colliders.
 */
#include "platform/GameObject.h"

#include <algorithm>

#include "platform/Component.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"

GameObject::GameObject(World& world, std::string name) : m_world(&world), m_name(std::move(name)) {}
// Components go first, while the rest of their object still stands.
GameObject::~GameObject() { m_components.clear(); }

void GameObject::RefreshActiveInHierarchy() {
    bool now = m_activeSelf && (!m_parent || m_parent->m_activeInHierarchy);
    // Children depend on this object only through the cached flag, so an unchanged flag ends the
    // walk. The parent's flag must already be current.
    if (now == m_activeInHierarchy) return;
    m_activeInHierarchy = now;
    m_world->MarkContentsChanged();
    for (GameObject* c : m_children) c->RefreshActiveInHierarchy();
}

int GameObject::scene() const {
    const GameObject* g = this;
    while (g->m_parent) g = g->m_parent;
    // The root's value counts for the whole tree; a child's own m_scene is not consulted.
    return g->m_scene;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    bool was = activeInHierarchy();
    m_activeSelf = active;
    PropagateActive(was);
}

void GameObject::PropagateActive(bool wasActive) {
    // The whole subtree's flags are settled before the World is notified. Toggling an object under
    // an inactive parent changes its own flag but sends no notification.
    RefreshActiveInHierarchy();
    bool now = activeInHierarchy();
    if (now != wasActive) m_world->NotifyActiveChanged(*this, now);
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return m_children[static_cast<std::size_t>(index)];
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* g = this; g; g = g->m_parent)
        if (g == ancestor) return true;
    return false;
}

GameObject* GameObject::root() {
    GameObject* g = this;
    while (g->m_parent) g = g->m_parent;
    return g;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == m_parent) return;
    // IsChildOf counts an object as its own child, so parenting to itself is refused too.
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    KeepPose();
    bool was = activeInHierarchy();
    // World values and the scene must be read while the old parent is still linked, since all of
    // them are computed through the parent chain.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    int sceneBefore = scene();
    if (m_parent) {
        auto& sib = m_parent->m_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    m_parent = newParent;
    if (newParent)
        newParent->m_children.push_back(this);
    else
        m_scene = sceneBefore;
    // Without worldPositionStays the local values are kept, so the object moves with its new
    // parent's frame.
    if (worldPositionStays) {
        if (newParent) {
            m_localPosition = newParent->InverseTransformPoint(wp);
            m_localRotation = (newParent->rotation().Inverse() * wr).Normalized();
            Vec3 ps = newParent->lossyScale();
            // A world scale of 6 under a parent scale of 3 gives 2; a zero parent scale gives 0
            // instead of infinity or NaN.
            auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
            m_localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
        } else {
            m_localPosition = wp;
            m_localRotation = wr;
            m_localScale = ws;
        }
    }
    MarkTransformChanged();
    PropagateActive(was);
}

int GameObject::GetSiblingIndex() const {
    if (!m_parent) {
        auto roots = m_world->RootObjects();
        auto it = std::find(roots.begin(), roots.end(), this);
        return static_cast<int>(it - roots.begin());
    }
    auto& sib = m_parent->m_children;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void GameObject::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& sib = m_parent->m_children;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // Clamped after the removal, so the largest index is the end of the shortened list. With three
    // children, SetAsLastSibling passes 3, which becomes 2. Roots are not reordered here.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void GameObject::SetAsLastSibling() {
    if (m_parent) SetSiblingIndex(static_cast<int>(m_parent->m_children.size()));
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (GameObject* c : m_children)
        if (c->m_name == name) return c;
    return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    std::size_t start = 0;
    while (cur && start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        // Empty parts are skipped, so "a//b" finds the same object as "a/b". A path with no names
        // stays at this object, and the return below turns that into null.
        if (!part.empty()) cur = cur->FindChild(part);
        if (end == path.size()) break;
        start = end + 1;
    }
    return cur == this ? nullptr : const_cast<GameObject*>(cur);
}

void GameObject::SetLayer(int layer) {
    if (m_layer == layer) return;
    m_layer = layer;
    if (m_physicsColliders > 0) m_world->physics().ObjectChanged(*this);
}

void GameObject::MarkTransformChanged() {
    m_worldDirty = true;
    ++m_transformVersion;
    m_world->NoteChanged(*this);
    if (m_physicsColliders > 0) m_world->physics().ObjectChanged(*this);
    // Every descendant's world matrix includes this transform, so the whole subtree goes stale.
    for (GameObject* c : m_children) c->MarkTransformChanged();
}

void GameObject::MarkMoved() {
    // A move that keeps the turn and size changes only the matrix's last
    // column: a root's holds its position as it is (see Mat4::TRS), a
    // child's is its parent's matrix times that position, summed by the
    // product's own code. Rewriting that column gives the bits a rebuild
    // gives, without one per moved object. A clean matrix means the
    // parent's is clean too: its every change dirties the children.
    const bool keep = !m_worldDirty && (!m_parent || !m_parent->m_worldDirty);
    // This call sets m_worldDirty, so keep has to be worked out before it. The children stay dirty
    // even when this object's own matrix is patched below.
    MarkTransformChanged();
    if (!keep) return;
    const Vec3 p = m_localPosition;
    if (!m_parent) {
        m_worldMatrix(0, 3) = p.x;
        m_worldMatrix(1, 3) = p.y;
        m_worldMatrix(2, 3) = p.z;
    } else {
        const Mat4& up = m_parent->m_worldMatrix;
        for (int row = 0; row < 4; ++row) m_worldMatrix(row, 3) = Mat4::RowTimes(up, row, p.x, p.y, p.z, 1);
    }
    m_worldDirty = false;
}

void GameObject::KeepPose() {
    // A tree being built has no pose to come from.
    if (m_world->awakeDeferred()) return;
    if (!m_world->inStep()) {
        // Moved between steps (set-up, a test): drawn where it is, unblended.
        if (m_poseStep == -1) return;
        m_poseStep = -1;
        for (GameObject* c : m_children) c->KeepPose();
        return;
    }
    long long step = m_world->time().frameCount;
    if (m_poseStep == step) return;  // kept already, with its subtree
    m_poseStep = step;
    // Must run before the local values change. Only the first call in a step records, so several
    // moves in one step still blend from the pose before the first. Descendants are recorded too,
    // because their world pose changes with this one.
    m_prevPosition = position();
    m_prevRotation = rotation();
    m_prevScale = lossyScale();
    for (GameObject* c : m_children) c->KeepPose();
}

bool GameObject::MovedInLastStep() const {
    // Poses kept during step N carry N - 1; frameCount is N after it.
    return m_poseStep >= 0 && m_poseStep == m_world->time().frameCount - 1;
}

Mat4 GameObject::InterpolatedMatrix(float alpha) const {
    // Written as !(alpha < 1) so that a NaN also yields the current pose. Below 1, a scale going
    // from 1 to 3 at alpha 0.25 is drawn at 1.5; negative values are clamped to 0.
    if (!MovedInLastStep() || !(alpha < 1)) return localToWorldMatrix();
    return Mat4::TRS(InterpolatedPosition(alpha), InterpolatedRotation(alpha),
                     Vec3::LerpUnclamped(m_prevScale, lossyScale(), std::clamp(alpha, 0.0f, 1.0f)));
}

Vec3 GameObject::InterpolatedPosition(float alpha) const {
    if (!MovedInLastStep() || !(alpha < 1)) return position();
    return Vec3::Lerp(m_prevPosition, position(), alpha);
}

Quat GameObject::InterpolatedRotation(float alpha) const {
    if (!MovedInLastStep() || !(alpha < 1)) return rotation();
    return Quat::Slerp(m_prevRotation, rotation(), std::clamp(alpha, 0.0f, 1.0f));
}

void GameObject::SetLocalPosition(Vec3 p) {
    KeepPose();
    m_localPosition = p;
    MarkMoved();
}
void GameObject::SetLocalRotation(Quat q) {
    KeepPose();
    m_localRotation = q.Normalized();
    MarkTransformChanged();
}
void GameObject::SetLocalScale(Vec3 s) {
    KeepPose();
    m_localScale = s;
    MarkTransformChanged();
}

const Mat4& GameObject::RebuildWorldMatrix() const {
    if (m_parent) return RebuildUnderParent();
    m_worldMatrix = Mat4::TRS(m_localPosition, m_localRotation, m_localScale);
    m_worldDirty = false;
    return m_worldMatrix;
}

// Apart, so that a root's rebuild does not pay for the product's frame.
__attribute__((noinline)) const Mat4& GameObject::RebuildUnderParent() const {
    // Going through the parent's localToWorldMatrix brings stale ancestors up to date first, which
    // keeps the rule MarkMoved relies on: a clean child has a clean parent.
    m_worldMatrix = m_parent->localToWorldMatrix() * Mat4::TRS(m_localPosition, m_localRotation, m_localScale);
    m_worldDirty = false;
    return m_worldMatrix;
}

Vec3 GameObject::position() const {
    const Mat4& m = localToWorldMatrix();
    return {m(0, 3), m(1, 3), m(2, 3)};
}

Quat GameObject::rotation() const {
    Quat q = m_localRotation;
    // Each ancestor multiplies from the left, so its turn applies after those below it.
    // Normalizing removes the rounding drift of a long chain.
    for (const GameObject* p = m_parent; p; p = p->m_parent) q = p->m_localRotation * q;
    return q.Normalized();
}

Vec3 GameObject::lossyScale() const {
    Vec3 s = m_localScale;
    // Multiplies per axis and ignores rotations between levels, so under a turned, unevenly scaled
    // parent it only approximates the matrix's scale.
    for (const GameObject* p = m_parent; p; p = p->m_parent) s = Vec3::Scale(s, p->m_localScale);
    return s;
}

void GameObject::SetPosition(Vec3 p) {
    KeepPose();
    // Matrices map local to world, so a world position is taken back through the parent's frame
    // before it is stored.
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
    MarkMoved();
}

void GameObject::SetRotation(Quat q) {
    KeepPose();
    m_localRotation = m_parent ? (m_parent->rotation().Inverse() * q).Normalized() : q.Normalized();
    MarkTransformChanged();
}

void GameObject::LookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation is left alone.
    if (d.SqrLength() > 0) SetRotation(Quat::LookRotation(d, up));
}

Component& GameObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // The back pointer and ownership are in place before the World registers the component. The
    // reference stays valid after the move, and when the vector grows, because only the unique_ptr
    // moves.
    c->m_gameObject = this;
    m_components.push_back(std::move(c));
    m_world->RegisterComponent(ref);
    return ref;
}
