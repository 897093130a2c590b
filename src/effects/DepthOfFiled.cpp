/*
 * Blurs a reduced copy of the camera's image and mixes it with the sharp source by depth. OnEnable
 * and OnDisable switch the camera's depth texture along with membership in its image effects.
 * OnRenderImage alternates between two temporary images for the blur, then composites with the
 * focal depth from FocalDistance01.
 */
#include "effects/DepthOfFiled.h"

#include <algorithm>

#include "platform/render/Graphics.h"
#include "platform/render/RenderImage.h"

HB_REGISTER_COMPONENT(DepthOfFiled, PostEffectBase, HB_FIELD(DepthOfFiled, focalDistance),
                      HB_FIELD(DepthOfFiled, nearBlurScale), HB_FIELD(DepthOfFiled, farBlurScale),
                      HB_FIELD(DepthOfFiled, downSample), HB_FIELD(DepthOfFiled, samplerScale))

namespace {
constexpr auto kDepthBit = static_cast<std::int32_t>(DepthTextureMode::Depth);
}

DepthOfFiled::DepthOfFiled() { shader = "Shaders/DepthOfField"; }

Camera* DepthOfFiled::MainCam() {
    // A failed lookup is not remembered, so the next call searches again.
    if (!_mainCam) _mainCam = gameObject().GetComponent<Camera>();
    return _mainCam.Get();
}

float DepthOfFiled::FocalDistance01(float distance) {
    Camera* cam = MainCam();
    if (!cam) return 0;
    float n = cam->nearClipPlane, f = cam->farClipPlane;
    // Starting the measure at the near plane makes it depth 0: with n = 1, f = 101 and distance
    // 11, the point lies 10 ahead and gives 10 / 100 = 0.1.
    Vec3 p = cam->transform().position() + cam->transform().forward() * (distance - n);
    return cam->WorldToViewportPoint(p).z / (f - n);
}

void DepthOfFiled::OnRenderImage(RenderImage& source, RenderImage& destination) {
    Material* material = _Material();
    Camera* cam = MainCam();
    if (!material || !cam) return;
    // Held between the clip planes so that the focal depth stays within 0 to 1.
    float focal = std::min(std::max(focalDistance, cam->nearClipPlane), cam->farClipPlane);
    int w = Reduced(source.width(), downSample), h = Reduced(source.height(), downSample);
    RenderImage* a = RenderImage::GetTemporary(w, h, false, source.format());
    RenderImage* b = RenderImage::GetTemporary(w, h, false, source.format());
    if (a && b) {
        auto scale = static_cast<float>(samplerScale);
        Graphics::Blit(source, *a);
        material->SetVector("_offsets", {0, scale, 0, 0});
        Graphics::Blit(*a, *b, material, 0);
        material->SetVector("_offsets", {scale, 0, 0, 0});
        Graphics::Blit(*b, *a, material, 0);
        // The second blur pass ended in a, which must stay allocated until the composite below has
        // read it.
        material->SetTexture("_BlurTex", a);
        material->SetFloat("_focalDistance", FocalDistance01(focal));
        material->SetFloat("_nearBlurScale", nearBlurScale);
        material->SetFloat("_farBlurScale", farBlurScale);
        Graphics::Blit(source, destination, material, 1);
    }
    RenderImage::ReleaseTemporary(a);
    RenderImage::ReleaseTemporary(b);
}

void DepthOfFiled::OnEnable() {
    PostEffectBase::OnEnable();
    if (Camera* cam = MainCam())
        cam->depthTextureMode =
            static_cast<DepthTextureMode>(static_cast<std::int32_t>(cam->depthTextureMode) | kDepthBit);
}

void DepthOfFiled::OnDisable() {
    // Clears just the depth bit; the camera's other depth texture flags stay as they are.
    if (Camera* cam = MainCam())
        cam->depthTextureMode =
            static_cast<DepthTextureMode>(static_cast<std::int32_t>(cam->depthTextureMode) & ~kDepthBit);
    PostEffectBase::OnDisable();
}
