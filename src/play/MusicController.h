// Plays the level's music from its start when the run starts, fades it out
// when an attempt fails and lets it play on under a win. Without a source
// every operation does nothing.
#pragma once

#include <optional>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Reflection.h"
#include "play/GameController.h"

class AudioSource;

class MusicController : public Component {
    HB_COMPONENT(MusicController)
public:
    Ref<AudioSource> m_background;

    // Rewinds and stops.
    void OnInit();
    void OnStartRun();
    void OnUpdate(float) {}
    void OnRefresh() {}
    void OnFail(GameController::FailType failType);
    void OnWin();

    static constexpr double kFailFade = 0.3;  // seconds

    // Seconds of one bar of the music, from the tempo and bar length of the
    // recipe it is made from ("Music/Level1.wav" from "Music/Level1.json");
    // empty without a clip or a readable recipe (a broken one is named once).
    std::optional<double> BarSeconds();

private:
    bool m_barRead = false;
    std::optional<double> m_bar;
};
