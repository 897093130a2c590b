/*
 * Hands out temporary images, caches shaders by resource path and runs blits for whichever backend
 * is installed. The base class keeps the image pool, the shader cache and the choice of passes,
 * while a backend supplies CreateRenderImage, BuildShader and Draw. A shader is tied to the device
 * that built it: Blit draws nothing with one from another device.
 */
#include "platform/render/GraphicsDevice.h"

#include <algorithm>
#include <system_error>

#include "platform/EngineServices.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace {
constexpr std::string_view kShaderSuffix = ".glsl";
}  // namespace

GraphicsDevice::~GraphicsDevice() {
    // Only the installed device clears the pointer, so destroying one that was already replaced
    // leaves its successor current.
    if (Engine::services().graphics == this) Engine::services().graphics = nullptr;
    for (auto& [path, cached] : m_shaders)
        if (cached.shader) {
            // Others may still share ownership of the shader, so it can outlive this device; its
            // back pointer is cut so that it does not dangle.
            cached.shader->Released();
            cached.shader->m_device = nullptr;
        }
    m_pool.Clear();
}

namespace {
class NullGraphicsDevice final : public GraphicsDevice {
public:
    std::shared_ptr<RenderImage> CreateRenderImage(const RenderImageDesc&) override { return nullptr; }

protected:
    std::shared_ptr<Shader> BuildShader(const std::string&, const std::string&, const ShaderSource&) override {
        return nullptr;
    }
    // Returning false keeps Blit from counting a write on the destination.
    bool Draw(const RenderImage&, RenderImage&, const Material*, int) override { return false; }
};
}  // namespace

GraphicsDevice* GraphicsDevice::Current() { return Engine::services().graphics; }
GraphicsDevice& GraphicsDevice::Device() {
    // Never destroyed: effects may let go of images while the process ends.
    static GraphicsDevice* const standIn = new NullGraphicsDevice;
    GraphicsDevice* installed = Engine::services().graphics;
    return installed ? *installed : *standIn;
}
void GraphicsDevice::SetCurrent(GraphicsDevice* device) { Engine::services().graphics = device; }

RenderImage* GraphicsDevice::GetTemporary(const RenderImageDesc& desc) {
    RenderImageDesc d = desc;
    // Sizes are raised to at least 1, so an effect that keeps halving an image can go on: 1 / 2
    // gives 0, which becomes 1 again.
    d.width = std::max(d.width, 1);
    d.height = std::max(d.height, 1);
    return m_pool.Get(d, [this](const RenderImageDesc& wanted) { return CreateRenderImage(wanted); });
}

void GraphicsDevice::ReleaseTemporary(RenderImage* image) {
    if (image) m_pool.Release(image);
}

std::shared_ptr<Shader> GraphicsDevice::FindShader(std::string_view resourcePath) {
    // No shader chosen is not a fault.
    if (resourcePath.empty()) return nullptr;
    // The entry stays in the map even when the lookup fails, so `fresh` is true once per path and
    // a malformed path is logged once.
    auto [it, fresh] = m_shaders.try_emplace(std::string(resourcePath));
    CachedShader& cached = it->second;
    const std::string& path = it->first;
    const std::string label = "shader \"" + path + "\"";

    if (auto why = Resources::CheckPath(path)) {
        if (fresh) Log::Error(label + ": " + *why);
        return nullptr;
    }
    std::filesystem::path file = Resources::ContentRoot() / (path + std::string(kShaderSuffix));
    std::error_code ec;
    // A missing file leaves the stamp empty and the size 0. The next call finds the same pair and
    // returns the cached null without logging again.
    std::optional<std::filesystem::file_time_type> stamp;
    std::uintmax_t size = 0;
    if (std::filesystem::is_regular_file(file, ec)) {
        stamp = std::filesystem::last_write_time(file, ec);
        size = std::filesystem::file_size(file, ec);
    }
    if (!fresh && stamp == cached.stamp && size == cached.size) return cached.shader;
    // Recorded before loading, so a file that fails to load or parse is not tried again until its
    // stamp or size changes.
    cached.stamp = stamp;
    cached.size = size;
    if (cached.shader) {
        // Holders of the old shader keep the released object; the rebuilt one reaches them only
        // through another FindShader call.
        cached.shader->Released();
        cached.shader->m_device = nullptr;
        cached.shader.reset();
    }

    if (!stamp) {
        Log::Error(label + ": there is no file " + file.string());
        return nullptr;
    }
    std::optional<std::string> text = Resources::LoadText(path, kShaderSuffix);
    if (!text) return nullptr;
    std::string error;
    std::optional<ShaderSource> source = ShaderSource::Parse(*text, &error);
    if (!source) {
        Log::Error(label + " (" + file.string() + "): " + error);
        return nullptr;
    }
    cached.shader = BuildShader(path, file.string(), *source);
    return cached.shader;
}

void GraphicsDevice::Blit(const RenderImage& source, RenderImage& destination, Material* material, int pass) {
    if (!material) {
        // Only draws that happened count as writes to the destination.
        if (Draw(source, destination, nullptr, -1)) ++destination.m_writes;
        return;
    }
    const Shader& shader = material->shader();
    if (!shader.isSupported() || shader.device() != this) return;
    if (pass < -1 || pass >= shader.passCount()) return;
    // With 3 passes, -1 runs 0, 1 and 2, while 1 runs just that one. Each pass is given the same
    // source image, not the previous pass's output. A shader without passes gives last = -1, so
    // the loop does not run.
    int first = pass < 0 ? 0 : pass;
    int last = pass < 0 ? shader.passCount() - 1 : pass;
    for (int p = first; p <= last; ++p)
        if (Draw(source, destination, material, p)) ++destination.m_writes;
}
