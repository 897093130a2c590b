// Depth of field: what lies at the focal distance stays sharp, what lies in
// front of or behind it is mixed towards a blurred copy by its depth. While
// enabled it has the camera make a depth texture.
#pragma once

#include <cstdint>

#include "effects/PostEffectBase.h"
#include "platform/render/Camera.h"

class DepthOfFiled : public PostEffectBase {
    HB_COMPONENT(DepthOfFiled)
public:
    DepthOfFiled();

    float focalDistance = 10.0f;  // world units from the camera
    float nearBlurScale = 0.0f;
    float farBlurScale = 50.0f;
    std::int32_t downSample = 1;
    std::int32_t samplerScale = 1;

    // The camera on this object, looked up on first read and kept.
    Camera* MainCam();
    // A distance from the camera as a depth from 0 (near clip) to 1 (far
    // clip), through the camera's world-to-viewport conversion.
    float FocalDistance01(float distance);

    void OnRenderImage(RenderImage& source, RenderImage& destination) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Camera> _mainCam;
};
