// The start scene's one component. When its object is created it marks itself
// (and the UI pool under it) to survive scene loads, runs the bootstrap, hands
// the pool to the view manager and enters the loading state; every frame it
// updates the open views, then the current state.
#pragma once

#include "app/UIPool.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Reflection.h"

class GameLauncher : public Component {
    HB_COMPONENT(GameLauncher)
public:
    // Set by the scene file.
    Ref<UIPool> m_uiPool;

    void Awake() override;
    void Update() override;
};
