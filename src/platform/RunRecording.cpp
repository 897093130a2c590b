/*
 * Cuts the presses of one run into attempts and writes each as a replay. LevelReady closes the
 * open attempt and starts the next, Finish closes the last, and both go through CloseAttempt,
 * which slices the recorder's presses and moves them to the step of the first ready mark. Session
 * returns the whole run unshifted. The world is held by reference and must outlive calls that read
 * its step.
 */
#include "platform/RunRecording.h"

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"

namespace {
RunRecording*& Slot() {
    static RunRecording* current = nullptr;
    return current;
}
}  // namespace

RunRecording::RunRecording(World& world, std::map<std::string, PreferenceStore::Value> startPrefs)
    : m_world(world), m_startPrefs(std::move(startPrefs)) {
    m_recorder.Attach(world);
}

RunRecording::~RunRecording() {
    // A newer recording may have taken the slot; it stays current.
    if (Slot() == this) Slot() = nullptr;
}

RunRecording* RunRecording::Current() { return Slot(); }
void RunRecording::SetCurrent(RunRecording* recording) { Slot() = recording; }

void RunRecording::LevelReady(const std::string& scene, std::map<std::string, PreferenceStore::Value> prefs) {
    const long long step = m_world.stepNumber();
    CloseAttempt(step);
    if (!m_firstReady) m_firstReady = step;
    m_lastScene = scene;
    m_open = Attempt{scene, step, std::move(prefs)};
}

// The end step is exclusive, so adding 1 keeps presses made in the current step.
void RunRecording::Finish() { CloseAttempt(m_world.stepNumber() + 1); }

void RunRecording::CloseAttempt(long long endStep) {
    if (!m_open) return;
    Attempt a = std::move(*m_open);
    m_open.reset();
    if (m_attemptFolder.empty() || !m_firstReady) return;
    // A scene name that could leave the folder names no file.
    if (Resources::CheckPath(a.scene)) return;
    Replay r;
    r.scene = a.scene;
    r.prefs = std::move(a.prefs);
    r.presses = m_recorder.Slice(a.readyStep, endStep - 1, *m_firstReady);
    if (r.presses.empty()) return;  // the level stood there; nobody played
    // First ready at 10, this attempt from 500 to 800: it ends at 10 + 300 = 310, or later if a
    // release falls after that.
    r.endFrame = *m_firstReady + (endStep - a.readyStep);
    for (const ReplayPress& p : r.presses) r.endFrame = std::max(r.endFrame, p.releaseFrame());
    std::filesystem::path file = m_attemptFolder / (a.scene + ".json");
    std::string error;
    if (r.Save(file.string(), &error)) {
        m_lastWritten = file;
    } else {
        Log::Warning("replays: the last attempt at " + a.scene + " could not be kept: " + error);
    }
}

Replay RunRecording::Session() const {
    Replay r;
    r.scene = m_lastScene;
    r.prefs = m_startPrefs;
    r.presses = m_recorder.presses();
    r.endFrame = m_world.stepNumber();
    for (const ReplayPress& p : r.presses) r.endFrame = std::max(r.endFrame, p.releaseFrame());
    return r;
}
