// Images' sprite textures, loaded from the content root (PNG, JPEG, BMP or
// TGA; a path without an extension is tried as ".png"). A sprite that is
// missing or unreadable is said once in the log and drawn as plain colour.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <string>

class SpriteCache {
public:
    SpriteCache() = default;
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The texture of a sprite resource path, or 0.
    GLuint Get(const std::string& resourcePath);

private:
    std::map<std::string, GLuint> m_textures;
};
