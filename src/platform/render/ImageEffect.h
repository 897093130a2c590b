// A full-screen effect a camera runs on its image after it has drawn it.
#pragma once

class RenderImage;

class ImageEffect {
public:
    virtual ~ImageEffect() = default;
    // `source` holds what came before; the effect writes `destination`. A
    // destination left unwritten gets the source unchanged.
    virtual void OnRenderImage(RenderImage& source, RenderImage& destination) = 0;
};
