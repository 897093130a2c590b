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
#include <string>

#include "app/State.h"
#include "screens/SongLevels.h"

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
    // The next entry makes (or finds) the level of one of the player's songs
    // and plays it; a song that cannot be played is said on the curtain and in
    // the log, and the level select comes back. Used once.
    void RequestSong(std::string file) { m_requestedSong = std::move(file); }
    bool makingSongLevel() const { return m_songJob != nullptr; }
    // A scene ("Scenes/" + name) the first entry plays instead of the stored
    // current level: a replay of a level that is in no level table.
    static inline std::string s_firstScene;

    int levelID() const { return m_levelID; }
    const std::shared_ptr<AsyncOperation>& sceneLoading() const { return m_sceneLoading; }

private:
    // Starts the background load of the row's scene; false with an error line.
    bool StartLoading(int levelID);
    // After a failed load: the first level once, else stop the game.
    void LoadFallback();
    void StartSong(const std::string& file);
    // While a song's level is made: progress on the curtain, then its scene.
    void UpdateSong(float unscaledDeltaTime);

    int m_levelID = 0;
    std::shared_ptr<AsyncOperation> m_sceneLoading;
    std::optional<int> m_requestedLevelID;
    bool m_triedFallback = false;
    std::optional<std::string> m_requestedSong;
    std::unique_ptr<ISongLevels::Job> m_songJob;
    std::string m_songTitle, m_songFile;
    float m_songErrorShown = -1;  // seconds the curtain has said why a song cannot play
};
