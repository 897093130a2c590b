/*
 * Drives the whole app from one component: Awake wires the managers together once, and Update
 * passes them the frame times. The steps in Awake depend on each other, so their order matters.
 */
#include "app/GameLauncher.h"

#include "app/GameApp.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/Log.h"
#include "platform/World.h"

HB_REGISTER_COMPONENT(GameLauncher, Component, HB_FIELD(GameLauncher, m_uiPool))

void GameLauncher::Awake() {
    World& world = gameObject().world();
    world.DontDestroyOnLoad(gameObject());
    // The views opened before a level load must still be there after it.
    if (m_uiPool) world.DontDestroyOnLoad(m_uiPool->gameObject());
    GameApp::Instance().StarUp();
    if (!m_uiPool) Log::Error("GameLauncher \"" + name() + "\": m_uiPool is not set, so no view can open");
    ViewModuleManager::Instance().SetPool(m_uiPool.Get());
    // Last, because StarUp must have registered the state and an entering state may open views,
    // which need the pool's layers.
    StateManager::Instance().ActiveState(StateNames::LoadingSelectToGameState);
}

void GameLauncher::Update() {
    const FrameTime& time = gameObject().world().time();
    ViewModuleManager::Instance().OnUpdate(time.deltaTime, time.unscaledDeltaTime);
    // A view opened by the state here gets its first update next frame.
    StateManager::Instance().OnUpdate(time.deltaTime, time.unscaledDeltaTime);
}
