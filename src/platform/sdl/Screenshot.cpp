/*
 * Copies the window's back buffer into memory and saves it as an opaque PNG, and finds a file name
 * that is not taken yet. Capturing needs a current GL context and must come before the swap. A
 * failure is a false return, with the reason stored if the caller passed an `error`.
 */
#include "platform/sdl/Screenshot.h"

#include <epoxy/gl.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

bool Screenshot::Write(const std::string& path, int width, int height, std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "the window has no pixels to capture";
        return false;
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    while (glGetError() != GL_NO_ERROR) {
    }  // errors of earlier calls are not this read's
    // Packs rows without padding, so a row takes width * 4 bytes, the stride handed to the PNG
    // writer below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (error) *error = "reading the frame back failed (OpenGL error " + std::to_string(e) + ")";
        return false;
    }
    // The window's alpha is not the picture's: keep the PNG opaque.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    std::size_t stride = static_cast<std::size_t>(width) * 4;
    // GL rows run bottom-up, PNG rows top-down.
    stbi_flip_vertically_on_write(1);
    // Cleared so that a failed write does not report the errno of some earlier call.
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, pixels.data(), static_cast<int>(stride))) {
        if (error) *error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return true;
}

std::string Screenshot::FreshName() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = std::string("hopbeat-") + stamp;
    std::error_code ec;
    std::string name = base + ".png";
    // A second capture within the same second gets "-2". If exists() fails it returns false, so
    // the loop ends and the name counts as free.
    for (int n = 2; std::filesystem::exists(name, ec); ++n) name = base + "-" + std::to_string(n) + ".png";
    return name;
}
