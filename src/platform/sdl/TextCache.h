// Text labels rendered by SDL2_ttf into white-on-clear textures, kept by
// (text, pixel size, wrap width, alignment) and dropped after they
// have gone unused for a while, so a score that changes every frame does not
// fill the GPU.
//
// One label may need several fonts: each character takes the first font of
// its script's list that has it (DejaVu for Latin, Greek and Cyrillic, a CJK
// font, an Arabic font). A line is split into runs of one font and one
// direction (fribidi's bidi levels; a line's direction is its first
// letter's), each run shaped by HarfBuzz inside
// SDL2_ttf with its script and direction, and the runs placed in visual order
// on a shared baseline. Lines wrap at spaces, and between CJK characters.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <vector>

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

    // The fonts, each found by the first of its files that exists.
    enum FontRole { kLatin, kCjk, kArabic, kRoleCount };
    struct FontFiles {
        const char* what;     // the scripts it draws, for the log
        const char* package;  // the Debian package that installs it
        std::vector<const char*> files;
    };
    static const std::array<FontFiles, kRoleCount>& Fonts();
    // The file in use for a role, empty when none was found.
    const std::string& FontFile(FontRole role) const { return m_fontFile[role]; }

    // A label laid out in pixels: the glyph runs of each line, left to right.
    struct Run {
        std::string utf8;
        int font = 0;  // FontRole
        bool rightToLeft = false;
        int x = 0, width = 0;
    };
    struct Line {
        std::vector<Run> runs;
        int width = 0;
    };
    // Lays `text` out (no rendering): for tests and for Get.
    std::vector<Line> Layout(const std::string& text, int pixelSize, int wrapWidth);

private:
    TTF_Font* Font(int role, int pixelSize);
    int Measure(const Run& run, int pixelSize);
    void Prepare(TTF_Font* font, const Run& run);
    // The font for one character, given the one before it.
    int FontFor(char32_t c, int previous, int pixelSize);

    using Key = std::tuple<std::string, int, int, int>;
    struct Entry {
        TextTexture tex;
        long long lastUsed = 0;
    };
    std::map<Key, Entry> m_entries;
    std::map<std::pair<int, int>, TTF_Font*> m_fonts;
    std::array<std::string, kRoleCount> m_fontFile;
    bool m_ttfInit = false;
    bool m_reported = false;
    long long m_frame = 0;
};
