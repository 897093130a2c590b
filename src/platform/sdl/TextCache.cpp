#include "platform/sdl/TextCache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/Log.h"

const char* const TextCache::kFontFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", nullptr};

TextCache::TextCache() {
    m_ttfInit = TTF_Init() == 0;
    if (!m_ttfInit) {
        Log::Error(std::string("text: the font library could not start (") + TTF_GetError() +
                   "); labels are not drawn");
        m_reported = true;
        return;
    }
    std::error_code ec;
    for (const char* const* f = kFontFiles; *f; ++f)
        if (std::filesystem::is_regular_file(*f, ec)) {
            m_fontFile = *f;
            break;
        }
}

TextCache::~TextCache() {
    for (auto& [k, e] : m_entries) glDeleteTextures(1, &e.tex.texture);
    for (auto& [s, f] : m_fonts)
        if (f) TTF_CloseFont(f);
    if (m_ttfInit) TTF_Quit();
}

TTF_Font* TextCache::Font(int pixelSize) {
    auto it = m_fonts.find(pixelSize);
    if (it != m_fonts.end()) return it->second;
    TTF_Font* f = nullptr;
    if (m_ttfInit && !m_fontFile.empty()) f = TTF_OpenFont(m_fontFile.c_str(), pixelSize);
    if (!f && !m_reported) {
        m_reported = true;
        Log::Error(m_fontFile.empty() ? std::string("text: no font found (install fonts-dejavu-core: ") +
                                            kFontFiles[0] + "); labels are not drawn"
                                      : "text: the font " + m_fontFile + " cannot be opened (" + TTF_GetError() +
                                            "); labels are not drawn");
    }
    m_fonts[pixelSize] = f;
    return f;
}

const TextTexture* TextCache::Get(const std::string& text, int pixelSize, int wrapWidth, TextAnchor alignment) {
    if (text.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 512);
    wrapWidth = std::max(wrapWidth, 0);
    Key key{text, pixelSize, wrapWidth, static_cast<int>(alignment)};
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        it->second.lastUsed = m_frame;
        return it->second.tex.texture ? &it->second.tex : nullptr;
    }
    Entry e;
    e.lastUsed = m_frame;
    if (TTF_Font* font = Font(pixelSize)) {
        TTF_SetFontWrappedAlign(font, alignment == TextAnchor::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : alignment == TextAnchor::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                       : TTF_WRAPPED_ALIGN_CENTER);
        SDL_Color white{255, 255, 255, 255};
        // Wrapped rendering also honours line breaks in the text.
        bool multiline = wrapWidth > 0 || text.find('\n') != std::string::npos;
        SDL_Surface* s = multiline
                             ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrapWidth))
                             : TTF_RenderUTF8_Blended(font, text.c_str(), white);
        if (s) {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(s);
            if (rgba) {
                std::vector<unsigned char> alpha(static_cast<std::size_t>(rgba->w) * rgba->h);
                SDL_LockSurface(rgba);
                for (int y = 0; y < rgba->h; ++y) {
                    auto* row =
                        static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
                    for (int x = 0; x < rgba->w; ++x) alpha[static_cast<std::size_t>(y) * rgba->w + x] = row[x * 4 + 3];
                }
                SDL_UnlockSurface(rgba);
                glGenTextures(1, &e.tex.texture);
                glBindTexture(GL_TEXTURE_2D, e.tex.texture);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, rgba->w, rgba->h, 0, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                e.tex.width = rgba->w;
                e.tex.height = rgba->h;
                SDL_FreeSurface(rgba);
            }
        }
        // Text that renders to nothing (only spaces) is remembered as such.
    }
    if (m_entries.size() >= kMaxEntries) {
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                       [](auto& a, auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        glDeleteTextures(1, &oldest->second.tex.texture);
        m_entries.erase(oldest);
    }
    auto& slot = m_entries[key] = e;
    return slot.tex.texture ? &slot.tex : nullptr;
}

void TextCache::EndFrame() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (m_frame - it->second.lastUsed >= kKeepFrames) {
            glDeleteTextures(1, &it->second.tex.texture);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    ++m_frame;
}
