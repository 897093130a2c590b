/*
 * Finds shaders through the current graphics device and passes by exact name; a pass's index is
 * its position in the list given to the constructor.
 */
#include "platform/render/Shader.h"

#include "platform/render/GraphicsDevice.h"

Shader::Shader(GraphicsDevice& device, std::string resourcePath, std::vector<std::string> passNames)
    : m_device(&device), m_name(std::move(resourcePath)), m_passes(std::move(passNames)) {}

std::shared_ptr<Shader> Shader::Find(std::string_view resourcePath) {
    return GraphicsDevice::Device().FindShader(resourcePath);
}

int Shader::FindPass(std::string_view passName) const {
    for (std::size_t i = 0; i < m_passes.size(); ++i)
        if (m_passes[i] == passName) return static_cast<int>(i);
    return -1;
}
