// A shader loaded from a content file by resource path ("Shaders/GaussianBlur"
// is content/Shaders/GaussianBlur.glsl), with named passes. A device makes
// and keeps it; it stays usable while that device lives and supports it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GraphicsDevice;

class Shader {
public:
    Shader(GraphicsDevice& device, std::string resourcePath, std::vector<std::string> passNames);
    virtual ~Shader() = default;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // Through the current device; absent without one, or when the file is
    // missing or malformed (said in the log once per version of the file).
    static std::shared_ptr<Shader> Find(std::string_view resourcePath);

    const std::string& name() const { return m_name; }
    int passCount() const { return static_cast<int>(m_passes.size()); }
    const std::string& passName(int pass) const { return m_passes.at(static_cast<std::size_t>(pass)); }
    // The pass's index, or -1.
    int FindPass(std::string_view passName) const;

    // It can draw on its device: built there, and the device still lives.
    bool isSupported() const { return m_device != nullptr && Supported(); }
    GraphicsDevice* device() const { return m_device; }

protected:
    virtual bool Supported() const = 0;
    // The device is going away: give back what it holds for this shader.
    virtual void Released() {}

private:
    friend class GraphicsDevice;
    GraphicsDevice* m_device;
    std::string m_name;
    std::vector<std::string> m_passes;
};
