// What image effects draw with: temporary images, shaders and blits. A
// backend implements the drawing (the window's OpenGL device, or a device
// that only records the calls); one device is current at a time.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/Material.h"
#include "platform/render/RenderImage.h"
#include "platform/render/RenderImagePool.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderSource.h"

class GraphicsDevice {
public:
    GraphicsDevice() = default;
    // Its shaders stop being supported and its images are freed; it stops
    // being current.
    virtual ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // The installed device (Engine::services().graphics); null when none is.
    static GraphicsDevice* Current();
    // Installs `device` (not owned); null uninstalls it.
    static void SetCurrent(GraphicsDevice* device);
    // What image effects draw with: the installed device, or one that makes
    // no image, builds no shader and draws nothing.
    static GraphicsDevice& Device();

    // --- images
    virtual RenderImage* GetTemporary(const RenderImageDesc& desc);
    virtual void ReleaseTemporary(RenderImage* image);
    // Frees pooled images left unused for a while; once per drawn frame.
    void EndFrame() { m_pool.EndFrame(); }
    const RenderImagePool& pool() const { return m_pool; }
    // A new image outside the pool (a camera's target, a test's input); null
    // when the device cannot make it.
    virtual std::shared_ptr<RenderImage> CreateRenderImage(const RenderImageDesc& desc) = 0;

    // --- shaders
    // The shader of a content file, built on this device and kept. The file
    // is looked at again on each call, and read again only when it changed,
    // so a fault is logged once and a fixed file is picked up.
    std::shared_ptr<Shader> FindShader(std::string_view resourcePath);

    // --- drawing
    // Draws `source` into `destination`: a plain copy without a material;
    // with one, the given pass, or every pass in order for -1. A pass the
    // shader does not have, or a shader this device cannot draw, draws
    // nothing.
    virtual void Blit(const RenderImage& source, RenderImage& destination, Material* material = nullptr, int pass = -1);
    // Every parameter change of a material passes here.
    virtual void OnMaterialParameter(const Material& /*material*/, const std::string& /*name*/,
                                     const MaterialParameter& /*parameter*/) {}

protected:
    // A shader for a well-formed file; unsupported (with the compiler's
    // message in the log) when it does not build. `file` names the file for
    // messages.
    virtual std::shared_ptr<Shader> BuildShader(const std::string& resourcePath, const std::string& file,
                                                const ShaderSource& source) = 0;
    // One pass (or a plain copy for a null material); false when nothing
    // was drawn.
    virtual bool Draw(const RenderImage& source, RenderImage& destination, const Material* material, int pass) = 0;

private:
    RenderImagePool m_pool;
    struct CachedShader {
        std::optional<std::filesystem::file_time_type> stamp;  // empty: the file was missing
        std::uintmax_t size = 0;
        std::shared_ptr<Shader> shader;
    };
    std::map<std::string, CachedShader, std::less<>> m_shaders;
};
