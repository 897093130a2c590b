// Reuses released images of the same description; frees those that nobody
// has asked for in a few frames, so a size change does not pile images up.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/render/RenderImage.h"

class RenderImagePool {
public:
    using Factory = std::function<std::shared_ptr<RenderImage>(const RenderImageDesc&)>;
    // Frames an image may sit unused before it is freed.
    static constexpr int kKeepFrames = 3;

    // A free image like `desc`, or a new one from `make`; null when `make` fails.
    RenderImage* Get(const RenderImageDesc& desc, const Factory& make);
    // False when the image is not one of this pool's images in use.
    bool Release(RenderImage* image);
    void EndFrame();
    void Clear() { m_entries.clear(); }

    int inUse() const;
    int count() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        std::shared_ptr<RenderImage> image;
        bool used = false;
        int idleFrames = 0;
    };
    std::vector<Entry> m_entries;
};
