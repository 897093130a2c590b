/*
 * Plays a level step by step in a World with a preference store of its own. Start builds the
 * scene, lets it initialise and starts the run, and hands out only a simulation whose controller
 * reached the Run state, so the other methods use the controller unchecked. After that Step alone
 * moves the run on, and the remaining methods read its state. The controller instance and the
 * current preference store are reached through statics, and the previous store is put back on
 * destruction.
 */
#include "leveltools/LevelSim.h"

#include <cstring>

#include "leveltools/LevelScene.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneFile.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics.h"
#include "play/BaseRole.h"
#include "play/BaseTile.h"
#include "play/GameController.h"
#include "play/InputController.h"
#include "play/MusicController.h"
#include "play/PlayerController.h"

LevelSim::LevelSim() : m_prefs(std::make_unique<PreferenceStore>()) {
    // The private store becomes current before the World exists, so that nothing built in the
    // World reads or writes the previous one.
    m_previousPrefs = PreferenceStore::SetCurrent(m_prefs.get());
    m_world = std::make_unique<World>();
}

LevelSim::~LevelSim() {
    // The World goes first, while its objects can still reach the private store. The store itself
    // is freed later, with the members.
    m_world.reset();
    PreferenceStore::SetCurrent(m_previousPrefs);
}

std::unique_ptr<LevelSim> LevelSim::Start(const std::string& sceneFile, std::string* why) {
    std::unique_ptr<LevelSim> sim(new LevelSim());
    auto text = ReadTextFile(sceneFile, why);
    if (!text) return nullptr;
    try {
        SceneFile::BuildScene(*sim->m_world, SceneFile::ParseDocument(*text, sceneFile), sceneFile,
                              sim->m_world->scenes().activeSceneHandle());
    } catch (const SceneFileError& e) {
        if (why) *why = e.what();
        return nullptr;
    }
    // The controller and role are looked up only after this step, which lets the scene initialise.
    // It is not counted in m_frame.
    sim->m_world->Step(kStep);
    sim->m_controller = GameController::Instance.Get();
    if (!sim->m_controller || !GameController::CurrentRole()) {
        if (why)
            *why =
                sim->m_log.lastError.empty() ? "the scene has no level controller with a role" : sim->m_log.lastError;
        return nullptr;
    }
    sim->m_controller->StartRun();
    // StartRun gives no answer that is used here; the state shows whether it worked, and the last
    // logged error serves as the reason.
    if (sim->m_controller->m_state != GameController::State::Run) {
        if (why) *why = "the run does not start: " + sim->m_log.lastError;
        return nullptr;
    }
    return sim;
}

bool LevelSim::Step(bool tap) {
    BaseRole* role = GameController::CurrentRole();
    Vec3 before = role ? role->m_roleJumpData.startPos : Vec3{};
    // The press goes in before the step so that the step sees it, and the release follows so that
    // a later step can press again.
    if (tap) m_world->input().PressPointerNoPosition();
    // Taken before the step because the step may end the run, after which musicTime returns this
    // value.
    m_lastMusicTime = musicTime();
    m_world->Step(kStep);
    if (tap) m_world->input().ReleasePointer({});
    ++m_frame;
    // Every accepted tap makes a new jump record, starting where the role is.
    role = GameController::CurrentRole();
    // A tap that is ignored in mid-jump leaves startPos as it was and gives false, though the
    // state is Jump. A jump marked isPassiveSkill does not count as the tap's either.
    return tap && role && role->m_state == BaseRole::State::Jump && !role->m_roleJumpData.isPassiveSkill &&
           !(role->m_roleJumpData.startPos == before);
}

LevelSim::Outcome LevelSim::outcome() const {
    switch (m_controller->m_state) {
        case GameController::State::Win:
            return Outcome::Won;
        case GameController::State::Fail:
            return Outcome::Failed;
        default:
            return Outcome::Running;
    }
}

double LevelSim::musicTime() const {
    if (outcome() != Outcome::Running) return m_lastMusicTime;
    if (MusicController* m = m_controller->m_musicController.Get())
        if (AudioSource* a = m->m_background.Get()) return a->time();
    // Without a music source the time follows from the steps: 90 steps give 1.5 s.
    return m_frame * kStep;
}

float LevelSim::roleZ() const {
    BaseRole* role = GameController::CurrentRole();
    return role ? role->transform().position().z : 0.0f;
}

std::vector<std::int64_t> LevelSim::Fingerprint() const {
    std::vector<std::int64_t> f{static_cast<std::int64_t>(m_controller->m_state), m_frame};
    BaseRole* role = GameController::CurrentRole();
    if (!role) return f;
    // Floats are compared by bit pattern, so only exactly equal positions match; 0 and -0 count as
    // different.
    auto bits = [&](float v) {
        std::int32_t i = 0;
        std::memcpy(&i, &v, sizeof i);
        f.push_back(i);
    };
    Vec3 p = role->transform().position();
    bits(p.x);
    bits(p.y);
    bits(p.z);
    f.push_back(static_cast<std::int64_t>(role->m_state));
    // Instance ids stand for the tile and colliders. Objects built before a fork carry the same
    // ids in each copy, so the solver can compare fingerprints across processes.
    f.push_back(role->m_currentTile ? role->m_currentTile->GetInstanceID() : 0);
    for (const auto& c : role->m_enterColliders) f.push_back(c ? c->GetInstanceID() : 0);
    if (InputController* in = m_controller->m_inputController.Get()) f.push_back(in->m_jumpCount);
    return f;
}

std::string LevelSim::failReason() const {
    // Reached when a caller stops at its step limit, as the solver does, and asks about a run that
    // has not ended.
    if (outcome() == Outcome::Running) return "was still running when the search stopped waiting";
    switch (m_controller->m_failType) {
        case GameController::FailType::Fall:
            return "fell";
        case GameController::FailType::Overcome:
            return "was hit";
        default:
            return "failed";
    }
}
