// A shader file's text split into its stages. The file holds a "#version"
// line and shared code, at most one "#vertex" section and one or more
// "#pass <Name>" sections (each a fragment stage):
//
//   #version 330 core
//   uniform sampler2D _MainTex;      // shared by every stage
//   #pass Blur
//   in vec2 vUv;                     // from the standard vertex stage
//   ...
//
// Without a "#vertex" section the vertex stage is the standard one of a
// blit: it draws the full-screen triangle (`layout(location = 0) in vec2
// aPos`, clip space) and hands the fragment stages `vUv`, 0 to 1 across the
// image.
// Each stage's text starts with the version line and carries "#line" marks,
// so a compiler's line numbers are the file's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ShaderPassSource {
    std::string name;
    std::string fragment;
};

class ShaderSource {
public:
    // Empty with the reason when the text is not laid out as above.
    static std::optional<ShaderSource> Parse(std::string_view text, std::string* error);

    std::string vertex;
    std::vector<ShaderPassSource> passes;
};
