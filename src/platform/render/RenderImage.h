// An image a camera or an image effect draws into. Temporary images come from
// the current graphics device's pool and go back to it within one pass.
#pragma once

#include <cstdint>
#include <memory>

enum class RenderImageFormat : std::int32_t { RGBA8 = 0, RGBAHalf = 1 };

struct RenderImageDesc {
    int width = 0;
    int height = 0;
    bool depth = false;  // has a depth buffer
    RenderImageFormat format = RenderImageFormat::RGBA8;
    // The depth buffer can be sampled after drawing (a camera's depth texture).
    bool depthTexture = false;
    bool operator==(const RenderImageDesc&) const = default;
};

class RenderImage : public std::enable_shared_from_this<RenderImage> {
public:
    explicit RenderImage(const RenderImageDesc& desc);
    virtual ~RenderImage() = default;
    RenderImage(const RenderImage&) = delete;
    RenderImage& operator=(const RenderImage&) = delete;

    int width() const { return m_desc.width; }
    int height() const { return m_desc.height; }
    bool hasDepth() const { return m_desc.depth; }
    RenderImageFormat format() const { return m_desc.format; }
    const RenderImageDesc& desc() const { return m_desc; }
    // Unique for the run; recorded draws name images by it.
    std::uint64_t id() const { return m_id; }
    // Draws made into this image so far; an effect that left it unchanged is
    // seen by its count standing still.
    int writes() const { return m_writes; }

    // From the current device's pool; null without a device. Sizes below one
    // pixel are made one pixel.
    static RenderImage* GetTemporary(int width, int height, bool depth = false,
                                     RenderImageFormat format = RenderImageFormat::RGBA8);
    static void ReleaseTemporary(RenderImage* image);

private:
    friend class GraphicsDevice;
    RenderImageDesc m_desc;
    std::uint64_t m_id;
    int m_writes = 0;
};
