// The solver's one window onto the simulation: a level scene built in a World
// of its own, the run started, then advanced one fixed step at a time with or
// without a tap. Everything the solver knows about play goes through here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Log.h"

class GameController;
class PreferenceStore;
class World;

class LevelSim {
public:
    enum class Outcome { Running, Won, Failed };
    static constexpr double kStep = 1.0 / 60.0;

    ~LevelSim();
    // Builds the scene, lets it initialise for one step, and starts the run
    // (as the HUD's start button does). Null with `why` set when the level
    // cannot run. The content root must already be set.
    static std::unique_ptr<LevelSim> Start(const std::string& sceneFile, std::string* why);

    // One step; with `tap` the primary pointer goes down in it. Returns
    // whether the tap made a jump (false without a tap).
    bool Step(bool tap);
    Outcome outcome() const;
    // Steps since the run started (the first step after StartRun is 1).
    long long frame() const { return m_frame; }
    // The level music's position, seconds; once the run has ended, where it
    // was in the run's last step (the music stops with the run).
    double musicTime() const;
    float roleZ() const;
    // What decides the rest of the run as far as the role goes: two runs
    // with equal fingerprints at the same step go on alike.
    std::vector<std::int64_t> Fingerprint() const;
    // The fail type's name once failed ("Fall", "Overcome").
    std::string failReason() const;

private:
    LevelSim();
    class QuietLog : public LogSink {
    public:
        QuietLog() { Log::AddSink(this); }
        ~QuietLog() override { Log::RemoveSink(this); }
        void Write(LogLevel level, std::string_view text) override {
            if (level == LogLevel::Error) lastError = text;
        }
        std::string lastError;
    };
    QuietLog m_log;
    std::unique_ptr<PreferenceStore> m_prefs;
    PreferenceStore* m_previousPrefs = nullptr;
    std::unique_ptr<World> m_world;
    GameController* m_controller = nullptr;
    long long m_frame = 0;
    double m_lastMusicTime = 0;
};
