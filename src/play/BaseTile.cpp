/*
 * Finds a tile's two direction points and reads the surface height between them from the role's z.
 */
#include "play/BaseTile.h"

#include "platform/GameObject.h"

HB_REGISTER_COMPONENT(BaseTile, BaseElement)

BaseTile::TileDirection::TileDirection(GameObject& target)
    : forward(target.Find("direction/forward")), back(target.Find("direction/back")), transform(&target) {}

float BaseTile::TileDirection::GetY(Vec3 rolePos) const {
    if (!forward || !back) return transform ? transform->position().y : rolePos.y;
    Vec3 f = forward->position();
    Vec3 b = back->position();
    if (rolePos.z >= b.z) return b.y;
    if (rolePos.z < f.z) return f.y;
    // Here f.z <= z < b.z, so the divisor is positive. With f at z 0, y 1 and b at z 10, y 3, a
    // role at z 5 gets t 0.5 and height 2.
    float t = (rolePos.z - f.z) / (b.z - f.z);
    return Vec3::Lerp(f, b, t).y;
}

void BaseTile::OnInit() { m_tileDirection.emplace(gameObject()); }

float BaseTile::GetY(Vec3 rolePos) const {
    return m_tileDirection ? m_tileDirection->GetY(rolePos) : transform().position().y;
}
