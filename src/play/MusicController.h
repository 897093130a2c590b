// Plays the level's music from its start when the run starts, fades it out
// when an attempt fails and lets it play on under a win. Without a source
// every operation does nothing.
#pragma once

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
};
