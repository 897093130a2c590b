/*
 * Forwards to GraphicsDevice::Device(), which yields a device that draws nothing when none is
 * installed.
 */
#include "platform/render/Graphics.h"

#include "platform/render/GraphicsDevice.h"

void Graphics::Blit(const RenderImage& source, RenderImage& destination, Material* material, int pass) {
    GraphicsDevice::Device().Blit(source, destination, material, pass);
}
