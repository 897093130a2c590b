// Brings the player into a level: shows the curtain closed, loads the level's
// scene in the background, opens the curtain on it, then hands over to
// GameState.
//
// A level that cannot be loaded (no table row, a scene name that is refused
// or has no file, a scene file that fails to build) is an error line; the
// first level is tried instead, once. If that fails too, the game asks its
// run loop to stop, with an error line saying why.
#pragma once

#include <memory>
#include <optional>

#include "app/State.h"

struct AsyncOperation;

class LoadingSelectToGameState : public State, public std::enable_shared_from_this<LoadingSelectToGameState> {
public:
    LoadingSelectToGameState() = default;

    void OnEnter() override;
    void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
    void OnExit() override {}
    StateNames GetName() const override { return StateNames::LoadingSelectToGameState; }
    void RegisterEvents(EventSystemManager&) override {}
    void UnRegisterEvents(EventSystemManager&) override {}

    // The curtain's opening callback: GameState becomes current, the curtain view closes.
    void LoadingOpenHandler();

    // The next entry loads this level table row instead of the stored current
    // level (a tapped level-select entry). Used once.
    void RequestLevel(int levelID) { m_requestedLevelID = levelID; }

    int levelID() const { return m_levelID; }
    const std::shared_ptr<AsyncOperation>& sceneLoading() const { return m_sceneLoading; }

private:
    // Starts the background load of the row's scene; false with an error line.
    bool StartLoading(int levelID);
    // After a failed load: the first level once, else stop the game.
    void LoadFallback();

    int m_levelID = 0;
    std::shared_ptr<AsyncOperation> m_sceneLoading;
    std::optional<int> m_requestedLevelID;
    bool m_triedFallback = false;
};
