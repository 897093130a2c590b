/*
 * Temporaries and blits are both recorded and passed on to the base class, while material
 * parameters, which Material::Set reports, are only recorded. Transcript later turns the records
 * into text. They hold ids and copied names, so a transcript can still be made after the images
 * and materials are gone.
 */
#include "platform/render/RecordingGraphicsDevice.h"

#include <sstream>

namespace {
class RecordingShader : public Shader {
public:
    using Shader::Shader;

protected:
    // The cast holds because BuildShader makes these shaders with its own device, and isSupported
    // has already ruled out a null one. Support is looked up on each query, so SetSupported also
    // affects shaders already built.
    bool Supported() const override { return static_cast<const RecordingGraphicsDevice*>(device())->IsAllowed(name()); }
};

const char* FormatName(RenderImageFormat f) { return f == RenderImageFormat::RGBAHalf ? "RGBAHalf" : "RGBA8"; }
}  // namespace

void RecordingGraphicsDevice::SetSupported(const std::string& resourcePath, bool supported) {
    if (supported)
        m_unsupported.erase(resourcePath);
    else
        m_unsupported.insert(resourcePath);
}

std::shared_ptr<RenderImage> RecordingGraphicsDevice::CreateRenderImage(const RenderImageDesc& desc) {
    return std::make_shared<RenderImage>(desc);
}

RenderImage* RecordingGraphicsDevice::GetTemporary(const RenderImageDesc& desc) {
    // Done before recording, because the id is known only afterwards. The record holds the
    // description the image really has, or the requested one with id 0 when no image could be had.
    RenderImage* image = GraphicsDevice::GetTemporary(desc);
    RecordedCall c;
    c.kind = RecordedCall::Kind::GetTemporary;
    c.image = image ? image->id() : 0;
    c.desc = image ? image->desc() : desc;
    m_calls.push_back(c);
    return image;
}

void RecordingGraphicsDevice::ReleaseTemporary(RenderImage* image) {
    RecordedCall c;
    c.kind = RecordedCall::Kind::ReleaseTemporary;
    // The id is read before the base class takes the image back.
    c.image = image ? image->id() : 0;
    m_calls.push_back(c);
    GraphicsDevice::ReleaseTemporary(image);
}

void RecordingGraphicsDevice::Blit(const RenderImage& source, RenderImage& destination, Material* material, int pass) {
    RecordedCall c;
    c.kind = RecordedCall::Kind::Blit;
    c.image = source.id();
    c.destination = destination.id();
    // Transcript tests this pointer for null but never dereferences it; the shader's name comes
    // from the copy made here.
    c.material = material;
    if (material) c.shader = material->shader().name();
    c.pass = pass;
    m_calls.push_back(c);
    GraphicsDevice::Blit(source, destination, material, pass);
}

void RecordingGraphicsDevice::OnMaterialParameter(const Material& material, const std::string& name,
                                                  const MaterialParameter& parameter) {
    using T = MaterialParameter::Type;
    RecordedCall c;
    c.kind = parameter.type == T::Float    ? RecordedCall::Kind::SetFloat
             : parameter.type == T::Vector ? RecordedCall::Kind::SetVector
                                           : RecordedCall::Kind::SetTexture;
    c.material = &material;
    c.shader = material.shader().name();
    c.name = name;
    c.value = parameter.value;
    c.vector = parameter.vector;
    // Unlike the weak pointer, the id still names the image after it is freed; 0 means no image.
    c.texture = parameter.textureId;
    m_calls.push_back(c);
}

// Only the pass names are taken from the source: nothing is compiled, and an unsupported path is
// built and listed all the same.
std::shared_ptr<Shader> RecordingGraphicsDevice::BuildShader(const std::string& resourcePath, const std::string&,
                                                             const ShaderSource& source) {
    std::vector<std::string> passes;
    for (const ShaderPassSource& p : source.passes) passes.push_back(p.name);
    m_built.push_back(resourcePath);
    return std::make_shared<RecordingShader>(*this, resourcePath, std::move(passes));
}

std::vector<std::string> RecordingGraphicsDevice::Transcript(const std::map<std::uint64_t, std::string>& names) const {
    std::map<std::uint64_t, std::string> known = names;
    int next = 1;
    // Numbers unlisted ids as they are first met. With ids 7 and 9 and no names given, a blit from
    // 7 to 9 prints "T1 -> T2", and a later use of 7 prints T1 again.
    auto image = [&](std::uint64_t id) -> std::string {
        if (id == 0) return "none";
        auto [it, added] = known.try_emplace(id);
        if (added) it->second = "T" + std::to_string(next++);
        return it->second;
    };
    std::vector<std::string> out;
    for (const RecordedCall& c : m_calls) {
        std::ostringstream s;
        switch (c.kind) {
            case RecordedCall::Kind::GetTemporary:
                s << "GetTemporary " << c.desc.width << "x" << c.desc.height << (c.desc.depth ? " depth " : " ")
                  << FormatName(c.desc.format) << " -> " << image(c.image);
                break;
            case RecordedCall::Kind::ReleaseTemporary:
                s << "ReleaseTemporary " << image(c.image);
                break;
            case RecordedCall::Kind::SetFloat:
                // The stream's default of six significant digits applies, so a third prints as
                // 0.333333.
                s << "SetFloat " << c.name << " " << c.value;
                break;
            case RecordedCall::Kind::SetVector:
                s << "SetVector " << c.name << " (" << c.vector.x << ", " << c.vector.y << ", " << c.vector.z << ", "
                  << c.vector.w << ")";
                break;
            case RecordedCall::Kind::SetTexture:
                s << "SetTexture " << c.name << " " << image(c.texture);
                break;
            case RecordedCall::Kind::Blit:
                s << "Blit " << image(c.image) << " -> " << image(c.destination);
                if (c.material) {
                    s << " " << c.shader << " pass ";
                    if (c.pass < 0)
                        s << "all";
                    else
                        s << c.pass;
                }
                break;
        }
        out.push_back(s.str());
    }
    return out;
}
