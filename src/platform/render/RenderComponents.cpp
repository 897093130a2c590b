/*
 * Registers the fields of the camera, mesh renderer and light, reports changes of a mesh's look to
 * the world, and converts points between world and viewport. The camera's matrices are computed
 * afresh on each call from its transform, its fields and the window size, so there is no cached
 * copy to invalidate.
 */
#include <cmath>

#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

HB_REGISTER_COMPONENT(Camera, Component, HB_FIELD(Camera, fieldOfView), HB_FIELD(Camera, nearClipPlane),
                      HB_FIELD(Camera, farClipPlane), HB_FIELD(Camera, backgroundColor),
                      HB_FIELD(Camera, depthTextureMode), HB_FIELD(Camera, isMain), HB_FIELD(Camera, depth))
// Stored under the names the scene files use.
HB_REGISTER_COMPONENT(MeshRenderer, Component, (MakeField<MeshRenderer, &MeshRenderer::m_mesh>("mesh")),
                      (MakeField<MeshRenderer, &MeshRenderer::m_color>("color")),
                      (MakeField<MeshRenderer, &MeshRenderer::m_emission>("emission")),
                      HB_FIELD(MeshRenderer, lightmapIndex), HB_FIELD(MeshRenderer, lightmapScaleOffset),
                      HB_FIELD(MeshRenderer, lightProbeUsage), HB_FIELD(MeshRenderer, reflectionProbeUsage))
HB_REGISTER_COMPONENT(Light, Component, HB_FIELD(Light, color), HB_FIELD(Light, intensity), HB_FIELD(Light, ambient))

void MeshRenderer::LookChanged() {
    // An unattached renderer has no object whose world could be told.
    if (isAttached()) gameObject().world().NoteLookChanged(gameObject());
}
void MeshRenderer::SetMesh(MeshShape shape) {
    if (shape == m_mesh) return;
    m_mesh = shape;
    LookChanged();
}
void MeshRenderer::SetColor(Color color) {
    if (color == m_color) return;
    m_color = color;
    LookChanged();
}
void MeshRenderer::SetEmission(float emission) {
    if (emission == m_emission) return;
    m_emission = emission;
    LookChanged();
}

float Camera::aspect() const {
    Vec2 s = gameObject().world().input().windowSize();
    // A window of zero height would mean dividing by zero, so 16:9 stands in.
    return s.y > 0 ? s.x / s.y : 16.0f / 9.0f;
}

Mat4 Camera::viewMatrix() const {
    // Unit scale keeps the object's own scale out of the view.
    return Mat4::TRS(transform().position(), transform().rotation(), Vec3::One()).Inverse();
}

Mat4 Camera::projectionMatrix() const { return Mat4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane); }

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec3 v = viewMatrix().MultiplyPoint3x4(world);
    Vec3 ndc = projectionMatrix().MultiplyPoint(v);
    // Maps -1..1 to 0..1, so 0 becomes 0.5. The z returned is the depth in camera space, which is
    // what ViewportToWorldPoint takes.
    return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 vp) const {
    // Half the view's height at depth 1. With a 90 degree field of view t is 1, so at 16:9 the
    // viewport point (1, 0.5, 10) lies at about (17.8, 0, 10) in camera space.
    float t = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    Vec3 local{(vp.x * 2 - 1) * t * aspect() * vp.z, (vp.y * 2 - 1) * t * vp.z, vp.z};
    return Mat4::TRS(transform().position(), transform().rotation(), Vec3::One()).MultiplyPoint3x4(local);
}
