#include "play/MusicController.h"

#include "platform/audio/AudioSource.h"

HB_REGISTER_COMPONENT(MusicController, Component, HB_FIELD(MusicController, m_background))

void MusicController::OnInit() {
    if (!m_background) return;
    m_background->SetTime(0);
    m_background->Stop();
}

void MusicController::OnStartRun() {
    if (m_background) m_background->Play();
}

void MusicController::OnFail(GameController::FailType) {
    if (m_background) m_background->Stop();
}

void MusicController::OnWin() {
    if (m_background) m_background->Stop();
}
