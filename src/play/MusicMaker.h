// Level-authoring aid: plays a clip from a chosen time and converts music
// time into run length at a given speed. The level controllers do not use it.
#pragma once

#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Reflection.h"

class AudioSource;
class GameObject;
struct AudioClip;

class MusicMaker : public Component {
    HB_COMPONENT(MusicMaker)
public:
    float m_speed = 5;
    Ref<GameObject> m_startPoint;
    // Resource path of the music clip; loaded on first use.
    std::string m_audioClipPath;
    std::string m_musicTrackGUID;
    float m_currentMusicTime = 0;
    float m_minMusicTime = 0;
    float m_maxMusicTime = 0;
    Ref<AudioSource> m_audioSource;

    // m_audioSource, or the source on this object (then remembered).
    AudioSource* GetAudioSource();
    std::shared_ptr<const AudioClip> audioClip();
    void Play();
    void Stop();
    // Resets the times; the maximum becomes the clip's length.
    void Refresh();
    // The run length covered in `time` seconds at m_speed.
    float GetLenghtByTime(float time) const;

private:
    std::shared_ptr<const AudioClip> m_audioClip;
};
