// The recording of one run of the game: every press by step (InputRecorder),
// the preferences it started from, and the last attempt at each level.
//
// The game says when a level stands ready for an attempt (set up, or reset
// after a fail); an attempt runs from there to the next time a level stands
// ready, or to the end of the run. Each finished attempt with a press in it is
// written as "<folder>/<scene>.json", a replay that starts the game afresh
// with the preferences of that moment and repeats the attempt's presses from
// the step where the level first stood ready in this run.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/InputRecorder.h"

class World;

class RunRecording {
public:
    RunRecording(World& world, std::map<std::string, PreferenceStore::Value> startPrefs);
    ~RunRecording();
    RunRecording(const RunRecording&) = delete;
    RunRecording& operator=(const RunRecording&) = delete;

    // The recording in use, or null (headless runs and tests record nothing
    // unless they ask).
    static RunRecording* Current();
    static void SetCurrent(RunRecording* recording);

    // Where attempts are kept; empty (the default): nowhere.
    void SetAttemptFolder(std::filesystem::path folder) { m_attemptFolder = std::move(folder); }
    const std::filesystem::path& attemptFolder() const { return m_attemptFolder; }

    // The game's mark: `scene` stands ready for an attempt, with these
    // preferences.
    void LevelReady(const std::string& scene, std::map<std::string, PreferenceStore::Value> prefs);
    // Writes the attempt still open (at the end of the run).
    void Finish();

    // The whole run so far as a replay from its start.
    Replay Session() const;
    // The last attempt written, for the log and tests.
    const std::optional<std::filesystem::path>& lastWritten() const { return m_lastWritten; }

private:
    void CloseAttempt(long long endStep);

    World& m_world;
    InputRecorder m_recorder;
    std::map<std::string, PreferenceStore::Value> m_startPrefs;
    std::filesystem::path m_attemptFolder;
    std::optional<long long> m_firstReady;
    struct Attempt {
        std::string scene;
        long long readyStep = 0;
        std::map<std::string, PreferenceStore::Value> prefs;
    };
    std::optional<Attempt> m_open;
    std::string m_lastScene;
    std::optional<std::filesystem::path> m_lastWritten;
};
