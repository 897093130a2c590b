// Blits through the current graphics device, for image effects.
#pragma once

#include "platform/render/Material.h"
#include "platform/render/RenderImage.h"

namespace Graphics {
// See GraphicsDevice::Blit; nothing without a current device.
void Blit(const RenderImage& source, RenderImage& destination, Material* material = nullptr, int pass = -1);
}  // namespace Graphics
