// The scene's UI pool: one root per UI layer, and the pre-placed roots of the
// login, in-level and loading views. All fields are set by the scene file.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Reflection.h"

class UIPool : public Component {
    HB_COMPONENT(UIPool)
public:
    // Indexed by UILayers.
    std::vector<Ref<GameObject>> m_layerObjects;
    Ref<GameObject> m_loginUI;
    Ref<GameObject> m_gameUI;
    Ref<GameObject> m_loadingUI;
};
