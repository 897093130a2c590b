// Everything a player expects around a run: starting it from the keyboard,
// a click anywhere or a gamepad; pausing (Esc, P, the pad's Start, focus
// loss) with game time stopped and the music held where it is heard; the
// resume countdown; restarting (R, the pad's Back); the results cards and the
// per-level records; the way to the level select and the settings.
//
// Lives on the launcher's object, so it survives scene loads, and runs before
// the level's controller in each frame (the start tap is taken before the
// level could read it as a jump). Menus and the countdown run on real time.
#pragma once

#include <cstdint>
#include <string>

#include "app/LocalMessageType.h"
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Reflection.h"
#include "play/GameController.h"
#include "screens/MenuNav.h"

class AudioSource;

class RunShell : public Component {
    HB_COMPONENT(RunShell)
public:
    enum class CardKind { None, Fail, Win, AllComplete };
    struct Card {
        CardKind kind = CardKind::None;
        std::string level;  // scene name
        int percent = 0;
        int attempt = 0;  // the attempt's number on this level
        bool newBest = false;
        // A win's card offers Next / Replay / Levels once the next level stands ready.
        bool choices = false;
        int levelID = 0;  // the won level's row (Replay loads it again)
    };

    // The shell of the running game; empty in a world without the launcher.
    static Ref<RunShell> Instance;

    // Seconds of the resume countdown (shown 3, 2, 1).
    static constexpr float kCountdown = 3.0f;
    static constexpr const char* kMenuMusic = "Music/Menu.ogg";
    // Whether the menu music is playing now.
    bool menuMusicPlaying() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // --- what the menus call
    void Pause();
    // Closes the pause menu; a run goes on after the countdown.
    void Resume();
    // A fresh attempt of the level being played, through the curtain.
    void RestartRun();
    // Practice on or off for this level: checkpoints (C or the pad's X, and
    // every few bars by themselves), a fall goes back to the last one, and
    // nothing is recorded.
    void TogglePractice();
    void OpenLevels();
    void OpenSettings();
    void CloseSettings();
    void Quit();
    // The win card's choices.
    void CardNext();
    void CardReplay();
    void CardLevels();
    // Back from the level select: the current level again.
    void LeaveLevelSelect();

    // --- state the views show
    bool paused() const { return m_paused; }
    float countdown() const { return m_countdown; }
    const Card& card() const { return m_card; }
    // The start pill is up: a tap, Space, Enter or the pad's A starts the run.
    bool StartShown() const;

    // Asked by the level's next-level step: after the last level the game
    // goes to the level select instead of loading the next one. Clears it.
    bool TakeLevelSelectAfterWin();
    // The level select over the closed curtain, then the curtain opens.
    void ShowLevelSelectBehindCurtain();

    void HandleFail(LocalMessageType type, const std::any& eventObject);
    void HandleWin(LocalMessageType type, const std::any& eventObject);

private:
    void Tick();
    // Notices a run that has just started (from whichever control).
    void TrackAttempt(GameController* gc);
    void BeginAttempt(GameController& gc);
    // Ends the attempt in progress (if any) at the role's progress now.
    void EndAttempt(GameController& gc);
    void FinishResume();
    // Undoes a pause without resuming the run (leaving it, or restarting).
    void DropPause();
    void StartFromPill();
    bool IsLastLevel(const std::string& level) const;

    bool m_paused = false;
    float m_timeScaleBefore = 1;
    float m_countdown = 0;
    long long m_countdownFrame = -1;  // the frame the pause menu was closed in
    long long m_settingsFrame = -10;  // the last frame the settings were seen open
    bool m_inAttempt = false;
    std::string m_attemptLevel;
    GameController::State m_lastState = GameController::State::Idle;
    Ref<GameController> m_lastController;
    Ref<GameController> m_cardController;  // the level the card was made on
    Card m_card;
    MenuNav m_selectNav;
    std::uintptr_t m_selectNavFor = 0;  // the list the highlight was made for
    bool m_toSelectAfterWin = false;
    // The start screen's and the level select's music.
    Ref<AudioSource> m_menuMusic;
    // No run yet on the level standing ready: its start screen has menu music.
    bool m_freshLevel = true;
    bool m_fullscreenSeen = false;
};
