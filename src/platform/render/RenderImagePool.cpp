/*
 * Lends out images by flagging their entries as used, and ages the unused ones once per EndFrame.
 */
#include "platform/render/RenderImagePool.h"

#include <algorithm>

RenderImage* RenderImagePool::Get(const RenderImageDesc& desc, const Factory& make) {
    for (Entry& e : m_entries)
        if (!e.used && e.image->desc() == desc) {
            e.used = true;
            e.idleFrames = 0;
            return e.image.get();
        }
    std::shared_ptr<RenderImage> image = make(desc);
    if (!image) return nullptr;
    // The vector may move its entries as it grows, but the image stays where it is, so pointers
    // handed out earlier remain valid.
    m_entries.push_back({std::move(image), true, 0});
    return m_entries.back().image.get();
}

bool RenderImagePool::Release(RenderImage* image) {
    for (Entry& e : m_entries)
        if (e.image.get() == image && e.used) {
            e.used = false;
            e.idleFrames = 0;
            return true;
        }
    return false;
}

void RenderImagePool::EndFrame() {
    for (Entry& e : m_entries)
        if (!e.used) ++e.idleFrames;
    // An image idle for three EndFrame calls is kept; the fourth frees it. Images in use do not
    // age.
    std::erase_if(m_entries, [](const Entry& e) { return !e.used && e.idleFrames > kKeepFrames; });
}

int RenderImagePool::inUse() const {
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.used; }));
}
