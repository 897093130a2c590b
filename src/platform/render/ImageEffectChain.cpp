/*
 * Keeps a camera's image effects sorted by component position and runs them as a relay, where each
 * reads what the one before it produced. The list lives on the camera, so these functions hold no
 * state. Run works from a copy of the list, so effects added or removed meanwhile count from the
 * next run.
 */
#include "platform/render/ImageEffectChain.h"

#include <algorithm>
#include <limits>

#include "platform/render/Camera.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/ImageEffect.h"

namespace {
// Where the effect's component sits on the camera's object.
std::size_t ComponentIndex(const Camera& camera, ImageEffect* effect) {
    auto* c = dynamic_cast<Component*>(effect);
    const auto& list = camera.gameObject().components();
    if (c)
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == c) return i;
    return std::numeric_limits<std::size_t>::max();
}
}  // namespace

void ImageEffectChain::Add(Camera& camera, ImageEffect& effect) {
    auto& list = camera.imageEffects;
    if (std::find(list.begin(), list.end(), &effect) != list.end()) return;
    std::size_t mine = ComponentIndex(camera, &effect);
    // The strict comparison keeps equal indexes in the order added. With 0 and 3 in the list, 2
    // goes before 3, and an effect that is not a component goes to the end.
    auto after =
        std::find_if(list.begin(), list.end(), [&](ImageEffect* e) { return ComponentIndex(camera, e) > mine; });
    list.insert(after, &effect);
}

void ImageEffectChain::Remove(Camera& camera, ImageEffect& effect) { std::erase(camera.imageEffects, &effect); }

void ImageEffectChain::Run(Camera& camera, RenderImage& source, RenderImage& destination, GraphicsDevice& device) {
    // An effect may switch itself or another off while the chain runs.
    const std::vector<ImageEffect*> effects = camera.imageEffects;
    if (effects.empty()) {
        device.Blit(source, destination);
        return;
    }
    RenderImageDesc between;
    between.width = source.width();
    between.height = source.height();
    between.format = source.format();
    RenderImage* from = &source;
    for (std::size_t i = 0; i < effects.size(); ++i) {
        bool last = i + 1 == effects.size();
        RenderImage* to = last ? &destination : device.GetTemporary(between);
        // The remaining effects are skipped, and the last finished image is copied to the
        // destination below.
        if (!to) break;
        // A pooled image may carry writes from earlier use, so only a change in the count shows
        // that the effect drew.
        int before = to->writes();
        effects[i]->OnRenderImage(*from, *to);
        if (to->writes() == before) device.Blit(*from, *to);
        // Released only now, because the effect and the fallback blit both read it; the source
        // belongs to the caller.
        if (from != &source) device.ReleaseTemporary(from);
        from = to;
    }
    // Only when an image between effects could not be made.
    if (from != &destination) {
        device.Blit(*from, destination);
        if (from != &source) device.ReleaseTemporary(from);
    }
}
