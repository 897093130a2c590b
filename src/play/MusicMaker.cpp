/*
 * Finds its audio source and clip on demand and keeps both, so Play, Stop and Refresh need no
 * set-up call. Refresh sets the time range from the clip, and Play starts at the lower end of that
 * range.
 */
#include "play/MusicMaker.h"

#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

HB_REGISTER_COMPONENT(MusicMaker, Component, HB_FIELD(MusicMaker, m_speed), HB_FIELD(MusicMaker, m_startPoint),
                      HB_FIELD(MusicMaker, m_audioClipPath), HB_FIELD(MusicMaker, m_musicTrackGUID),
                      HB_FIELD(MusicMaker, m_audioSource))

AudioSource* MusicMaker::GetAudioSource() {
    if (!m_audioSource) m_audioSource.Reset(gameObject().GetComponent<AudioSource>());
    return m_audioSource.Get();
}

std::shared_ptr<const AudioClip> MusicMaker::audioClip() {
    // Once loaded, the clip is kept even if m_audioClipPath changes.
    if (!m_audioClip && !m_audioClipPath.empty()) m_audioClip = AudioClip::Load(m_audioClipPath);
    return m_audioClip;
}

void MusicMaker::Play() {
    AudioSource* source = GetAudioSource();
    if (!source) return;
    source->SetClip(audioClip());
    source->SetTime(m_minMusicTime);
    source->Play();
}

void MusicMaker::Stop() {
    if (AudioSource* source = GetAudioSource()) source->Stop();
}

void MusicMaker::Refresh() {
    auto clip = audioClip();
    // Without a clip the three times keep their old values.
    if (!clip) return;
    m_currentMusicTime = 0;
    m_minMusicTime = 0;
    m_maxMusicTime = static_cast<float>(clip->length);
}

float MusicMaker::GetLenghtByTime(float time) const {
    // Written as distance per frame times frames; with no frame yet (a zero
    // step) that would be 0/0, so the plain product is used instead.
    float dt = Time::deltaTime();
    if (dt <= 0) return time * m_speed;
    // For 2 seconds at speed 5 and a step of 0.02 this is 100 frames of 0.1 units, so 10 units.
    return (time / dt) * (m_speed * dt);
}
