// The bootstrap: creates and registers the data modules, the view modules and
// the app states.
#pragma once

#include "app/Singleton.h"

class GameApp : public Singleton<GameApp> {
public:
    GameApp() = default;
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Data modules, then view modules, then states.
    void StarUp();
    // No message is registered at start.
    void RegisterAllMessage() {}
    void RegisterAllDataModules();
    void RegisterAllViewModules();
    void RegisterAllStates();
};
