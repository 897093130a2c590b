/*
 * Gives each image its id when it is constructed and forwards requests for temporaries to the
 * device current at that moment.
 */
#include "platform/render/RenderImage.h"

#include <atomic>

#include "platform/render/GraphicsDevice.h"

namespace {
// Starts at 1, which leaves 0 free to mean no image in recorded calls.
std::atomic<std::uint64_t> g_nextId{1};
}

RenderImage::RenderImage(const RenderImageDesc& desc) : m_desc(desc), m_id(g_nextId++) {}

RenderImage* RenderImage::GetTemporary(int width, int height, bool depth, RenderImageFormat format) {
    RenderImageDesc desc;
    desc.width = width;
    desc.height = height;
    desc.depth = depth;
    desc.format = format;
    return GraphicsDevice::Device().GetTemporary(desc);
}

void RenderImage::ReleaseTemporary(RenderImage* image) { GraphicsDevice::Device().ReleaseTemporary(image); }
