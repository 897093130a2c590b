// A shader with named float, vector and texture parameters, for blits.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/Math.h"

class RenderImage;
class Shader;

struct MaterialParameter {
    enum class Type { Float, Vector, Texture };
    Type type = Type::Float;
    float value = 0;
    Vec4 vector;
    // Does not keep the image alive: once it is freed the parameter reads empty.
    std::weak_ptr<RenderImage> texture;
    std::uint64_t textureId = 0;
};

class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    Shader& shader() const { return *m_shader; }
    const std::shared_ptr<Shader>& shaderPointer() const { return m_shader; }
    int passCount() const;

    void SetFloat(const std::string& name, float value);
    void SetVector(const std::string& name, Vec4 value);
    void SetTexture(const std::string& name, RenderImage* image);

    // Null when the parameter has not been set.
    const MaterialParameter* Find(const std::string& name) const;
    const std::map<std::string, MaterialParameter>& parameters() const { return m_parameters; }

private:
    void Set(const std::string& name, MaterialParameter parameter);
    std::shared_ptr<Shader> m_shader;
    std::map<std::string, MaterialParameter> m_parameters;
};
