/*
 * Turns a sprite path into an OpenGL texture on first request and hands out the same one
 * afterwards. The map owns the textures and is keyed by the path as given, so "a" and "a.png"
 * would be loaded separately. Loading and destruction both need the GL context current.
 */
#include "platform/sdl/SpriteCache.h"

#include <filesystem>

#include "platform/Log.h"
#include "platform/Resources.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#include <stb_image.h>

SpriteCache::~SpriteCache() {
    for (auto& [path, tex] : m_textures)
        if (tex) glDeleteTextures(1, &tex);
}

GLuint SpriteCache::Get(const std::string& path) {
    auto it = m_textures.find(path);
    if (it != m_textures.end()) return it->second;
    // Stays 0 on every failure below, and is stored all the same, so a bad path costs one attempt
    // and one log line.
    GLuint tex = 0;
    std::string suffix = std::filesystem::path(path).has_extension() ? "" : ".png";
    auto file = Resources::Resolve(path, suffix);  // an unsafe path is reported by Resolve
    std::error_code ec;
    if (file && !std::filesystem::is_regular_file(*file, ec)) {
        Log::Error("ui: sprite \"" + path + "\" was not found (" + file->string() + "); drawn as plain colour");
    } else if (file) {
        int w = 0, h = 0, n = 0;
        // The 4 makes stb_image expand any image to RGBA, which the upload below relies on; `n`
        // only receives the file's own channel count.
        unsigned char* pixels = stbi_load(file->c_str(), &w, &h, &n, 4);
        if (!pixels) {
            Log::Error("ui: sprite \"" + path + "\" (" + file->string() + ") cannot be read: " + stbi_failure_reason() +
                       "; drawn as plain colour");
        } else {
            glGenTextures(1, &tex);
            glBindTexture(GL_TEXTURE_2D, tex);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            stbi_image_free(pixels);
        }
    }
    m_textures[path] = tex;
    return tex;
}
