// A graphics device with no GPU: it draws nothing and records, in order,
// every temporary image taken and given back, every material parameter set
// and every blit, so that image effects can be checked without a window.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/render/GraphicsDevice.h"

struct RecordedCall {
    enum class Kind { GetTemporary, ReleaseTemporary, SetFloat, SetVector, SetTexture, Blit };
    Kind kind = Kind::Blit;
    std::uint64_t image = 0;  // the temporary image; a blit's source
    std::uint64_t destination = 0;
    RenderImageDesc desc;
    std::string name;  // parameter name
    float value = 0;
    Vec4 vector;
    std::uint64_t texture = 0;
    const Material* material = nullptr;
    std::string shader;  // the material's shader
    int pass = -1;
};

class RecordingGraphicsDevice : public GraphicsDevice {
public:
    const std::vector<RecordedCall>& calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }
    // One line per call. Images are named by `names` where listed, the others
    // T1, T2... in the order they first appear.
    std::vector<std::string> Transcript(const std::map<std::uint64_t, std::string>& names = {}) const;

    // Shaders of this path build but are not supported (a device that cannot
    // run them), until allowed again.
    void SetSupported(const std::string& resourcePath, bool supported);
    bool IsAllowed(const std::string& resourcePath) const { return !m_unsupported.contains(resourcePath); }
    // Shaders built so far, by resource path, in order.
    const std::vector<std::string>& built() const { return m_built; }

    std::shared_ptr<RenderImage> CreateRenderImage(const RenderImageDesc& desc) override;
    RenderImage* GetTemporary(const RenderImageDesc& desc) override;
    void ReleaseTemporary(RenderImage* image) override;
    void Blit(const RenderImage& source, RenderImage& destination, Material* material = nullptr,
              int pass = -1) override;
    void OnMaterialParameter(const Material& material, const std::string& name,
                             const MaterialParameter& parameter) override;

protected:
    std::shared_ptr<Shader> BuildShader(const std::string& resourcePath, const std::string& file,
                                        const ShaderSource& source) override;
    bool Draw(const RenderImage&, RenderImage&, const Material*, int) override { return true; }

private:
    std::vector<RecordedCall> m_calls;
    std::set<std::string, std::less<>> m_unsupported;
    std::vector<std::string> m_built;
};
