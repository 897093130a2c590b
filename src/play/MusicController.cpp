/*
 * Drives one background source through the phases of a run and plays the death and win sounds as
 * separate one-shots, which need no background source. OnInit readies the source, OnStartRun
 * starts it, and OnFail fades it. BarSeconds stands apart: it reads the music's recipe file once
 * and remembers the answer.
 */
#include "play/MusicController.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Resources.h"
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

std::optional<double> MusicController::BarSeconds() {
    if (m_barRead) return m_bar;
    // Set before any check, so a failure is remembered too: the file is not tried again and the
    // warning is not repeated. A source assigned after the first call is not looked at.
    m_barRead = true;
    if (!m_background || m_background->clipPath.empty()) return std::nullopt;
    const std::string& clip = m_background->clipPath;
    const std::string recipe = clip.substr(0, clip.rfind('.')) + ".json";
    auto file = Resources::Resolve(recipe);
    std::error_code ec;
    if (!file || !std::filesystem::is_regular_file(*file, ec)) return std::nullopt;
    try {
        std::ifstream in(*file);
        // The last two arguments make a parse error throw and let the recipe contain comments.
        auto j = nlohmann::json::parse(in, nullptr, true, true);
        const double tempo = j.at("tempo").get<double>();
        const double beats = j.value("beatsPerBar", 4.0);
        // Written as negations so that NaN is rejected as well.
        if (!(tempo > 0) || !(beats >= 1)) throw std::runtime_error("tempo and beatsPerBar must be positive");
        // Four beats at tempo 120 last 4 * 60 / 120 = 2 seconds.
        m_bar = beats * 60.0 / tempo;
    } catch (const std::exception& e) {
        Log::Warning("music recipe " + file->string() + ": no usable tempo (" + e.what() + ")");
    }
    // Still empty after a caught error, since m_bar is assigned last.
    return m_bar;
}
