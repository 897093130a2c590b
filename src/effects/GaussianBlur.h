// Separable blur of the camera's image: rounds of a vertical then a
// horizontal one-dimensional blur on a reduced copy.
#pragma once

#include <cstdint>

#include "effects/PostEffectBase.h"

class GaussianBlur : public PostEffectBase {
    HB_COMPONENT(GaussianBlur)
public:
    GaussianBlur();

    float BlurRadius = 1.0f;      // sample offset scale, in working-image pixels
    std::int32_t downSample = 2;  // working images are the source size >> this
    std::int32_t iteration = 1;   // vertical-then-horizontal rounds

    void OnRenderImage(RenderImage& source, RenderImage& destination) override;
};
