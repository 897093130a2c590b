/*
 * Shrinks the source into one of two temporary images, blurs back and forth between them, and
 * enlarges the result into the destination.
 */
#include "effects/GaussianBlur.h"

#include "platform/render/Graphics.h"
#include "platform/render/RenderImage.h"

HB_REGISTER_COMPONENT(GaussianBlur, PostEffectBase, HB_FIELD(GaussianBlur, BlurRadius),
                      HB_FIELD(GaussianBlur, downSample), HB_FIELD(GaussianBlur, iteration))

GaussianBlur::GaussianBlur() { shader = "Shaders/GaussianBlur"; }

void GaussianBlur::OnRenderImage(RenderImage& source, RenderImage& destination) {
    Material* material = _Material();
    if (!material) return;
    // With downSample 2, a 1920x1080 source gives 480x270 working images.
    int w = Reduced(source.width(), downSample), h = Reduced(source.height(), downSample);
    RenderImage* a = RenderImage::GetTemporary(w, h, false, source.format());
    RenderImage* b = RenderImage::GetTemporary(w, h, false, source.format());
    if (a && b) {
        Graphics::Blit(source, *a);
        // Each round ends with its result back in a, so zero iterations still yield the reduced,
        // unblurred copy.
        for (int i = 0; i < iteration; ++i) {
            material->SetVector("_offsets", {0, BlurRadius, 0, 0});
            Graphics::Blit(*a, *b, material);
            material->SetVector("_offsets", {BlurRadius, 0, 0, 0});
            Graphics::Blit(*b, *a, material);
        }
        Graphics::Blit(*a, destination);
    }
    // Outside the test, so that one image is returned even when the other could not be had.
    RenderImage::ReleaseTemporary(a);
    RenderImage::ReleaseTemporary(b);
}
