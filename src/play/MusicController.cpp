#include "play/MusicController.h"

#include "platform/audio/AudioSource.h"
#include "play/SoundEffects.h"

HB_REGISTER_COMPONENT(MusicController, Component, HB_FIELD(MusicController, m_background))

void MusicController::OnInit() {
    if (!m_background) return;
    m_background->SetTime(0);
    m_background->Stop();
}

void MusicController::OnStartRun() {
    if (m_background) m_background->Play();
}

void MusicController::OnFail(GameController::FailType failType) {
    // A cut clicks; a short fade does not.
    if (m_background) m_background->FadeOut(kFailFade);
    // A restart the player asked for (Null) is no death.
    if (failType != GameController::FailType::Null) AudioSource::PlayOneShot(SoundEffects::kDeath);
}

void MusicController::OnWin() {
    // The music plays its outro under the win; the next scene's load ends it.
    AudioSource::PlayOneShot(SoundEffects::kWin);
}
