#include "effects/PostEffectBase.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/ImageEffectChain.h"

HB_REGISTER_COMPONENT(PostEffectBase, Component, HB_FIELD(PostEffectBase, shader))

Material* PostEffectBase::_Material() {
    // A material outlives the device it was made on (a window closed and
    // opened again): then it is made afresh on the current one.
    if (_material && !_material->shader().isSupported()) _material.reset();
    if (!_material) _material = GenerateMaterial(Shader::Find(shader));
    return _material.get();
}

std::unique_ptr<Material> PostEffectBase::GenerateMaterial(const std::shared_ptr<Shader>& shader) {
    if (!shader || !shader->isSupported()) return nullptr;
    return std::make_unique<Material>(shader);
}

void PostEffectBase::OnEnable() {
    if (Camera* camera = gameObject().GetComponent<Camera>()) {
        ImageEffectChain::Add(*camera, *this);
        m_joined = camera;
    }
}

void PostEffectBase::OnDisable() {
    if (Camera* camera = m_joined.Get()) ImageEffectChain::Remove(*camera, *this);
    m_joined.Reset();
}

int PostEffectBase::Reduced(int size, int downSample) { return size >> std::clamp(downSample, 0, 30); }
