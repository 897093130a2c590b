// Text labels rendered by SDL2_ttf into white-on-clear textures, kept by
// (text, pixel size, wrap width, alignment) and dropped after they have gone
// unused for a while, so a score that changes every frame does not fill the
// GPU.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <string>
#include <tuple>

#include "platform/ui/Text.h"

typedef struct _TTF_Font TTF_Font;

struct TextTexture {
    GLuint texture = 0;
    int width = 0, height = 0;  // pixels
};

class TextCache {
public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The label's texture; null for empty text or when no font is available
    // (said once in the log). `wrapWidth` <= 0 keeps it on one line.
    const TextTexture* Get(const std::string& text, int pixelSize, int wrapWidth, TextAnchor alignment);
    // Ends a frame: textures unused for `kKeepFrames` frames are deleted.
    void EndFrame();
    std::size_t size() const { return m_entries.size(); }

    static constexpr long long kKeepFrames = 120;
    static constexpr std::size_t kMaxEntries = 1024;
    static const char* const kFontFiles[];

private:
    TTF_Font* Font(int pixelSize);
    using Key = std::tuple<std::string, int, int, int>;
    struct Entry {
        TextTexture tex;
        long long lastUsed = 0;
    };
    std::map<Key, Entry> m_entries;
    std::map<int, TTF_Font*> m_fonts;
    std::string m_fontFile;
    bool m_ttfInit = false;
    bool m_reported = false;
    long long m_frame = 0;
};
