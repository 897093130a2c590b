/*
 * Each setter fills a fresh MaterialParameter and hands it to Set, which replaces the stored one
 * whole, so no value of an earlier type lingers, and then tells the shader's device. The shader
 * must not be null, as it is dereferenced unchecked.
 */
#include "platform/render/Material.h"

#include "platform/render/GraphicsDevice.h"

Material::Material(std::shared_ptr<Shader> shader) : m_shader(std::move(shader)) {}

int Material::passCount() const { return m_shader->passCount(); }

void Material::SetFloat(const std::string& name, float value) {
    MaterialParameter p;
    p.type = MaterialParameter::Type::Float;
    p.value = value;
    Set(name, std::move(p));
}

void Material::SetVector(const std::string& name, Vec4 value) {
    MaterialParameter p;
    p.type = MaterialParameter::Type::Vector;
    p.vector = value;
    Set(name, std::move(p));
}

void Material::SetTexture(const std::string& name, RenderImage* image) {
    MaterialParameter p;
    p.type = MaterialParameter::Type::Texture;
    // A null image still stores a parameter, with an empty texture and id 0.
    if (image) {
        p.texture = image->weak_from_this();
        p.textureId = image->id();
    }
    Set(name, std::move(p));
}

const MaterialParameter* Material::Find(const std::string& name) const {
    auto it = m_parameters.find(name);
    return it == m_parameters.end() ? nullptr : &it->second;
}

void Material::Set(const std::string& name, MaterialParameter parameter) {
    MaterialParameter& stored = m_parameters[name] = std::move(parameter);
    // Reported even when the value is unchanged; without a device the value is only stored.
    if (GraphicsDevice* device = m_shader->device()) device->OnMaterialParameter(*this, name, stored);
}
