// Base of the camera image effects: a shader chosen in the scene setup, made
// into a material on first use. An enabled effect on a camera's object joins
// that camera's image effects.
#pragma once

#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Reflection.h"
#include "platform/render/ImageEffect.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"

class Camera;

class PostEffectBase : public Component, public ImageEffect {
    HB_COMPONENT(PostEffectBase)
public:
    // Resource path of the shader file ("Shaders/GaussianBlur"); empty for none.
    std::string shader;

    // The material, made on first read; null while the shader cannot be
    // used, and the next read tries again.
    Material* _Material();
    // Null for an absent shader or one the device cannot run.
    static std::unique_ptr<Material> GenerateMaterial(const std::shared_ptr<Shader>& shader);

    void OnEnable() override;
    void OnDisable() override;

protected:
    // `size` shifted right by `downSample` bits; a negative count does not
    // enlarge.
    static int Reduced(int size, int downSample);

    std::unique_ptr<Material> _material;

private:
    Ref<Camera> m_joined;
};
