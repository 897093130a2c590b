/*
 * Builds the worlds that the level tests play in and drives them one fixed step at a time. Scenes
 * come either from the shipped content through the scene manager or from JSON beside the tests,
 * parsed straight into the active scene. Input is pressed before a step and released after it, so
 * the step sees the pointer down. The accessors look the controller and role up afresh on each
 * call and throw when there is none, so a scene must be built first.
 */
#include "play/PlayTest.h"

#include <fstream>
#include <sstream>

#include "app/UIPool.h"
#include "app/ViewModuleData.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "play/PlayerController.h"
#include "screens/LoadingViewModule.h"

namespace {
// Updates the open views each frame, standing in for the launcher.
class ViewDriver : public Component {
public:
    void Update() override { ViewModuleManager::Instance().OnUpdate(Time::deltaTime(), Time::unscaledDeltaTime()); }
};
}  // namespace

PlayTest::PlayTest() {
    // The instance is static and outlives a single fixture, so it is cleared here and again in the
    // destructor; no test then starts with another's controller.
    GameController::Instance.Reset();
    Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
}

PlayTest::~PlayTest() { GameController::Instance.Reset(); }

void PlayTest::LoadLevel(const std::string& name) { ASSERT_TRUE(world.scenes().LoadSceneNow(name)) << LogText(); }

void PlayTest::BuildTestScene(const std::string& file) {
    std::string path = std::string(HOPBEAT_SOURCE_DIR) + "/tests/play/" + file;
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    SceneFile::BuildScene(world, SceneFile::Parse(text.str(), file), file, world.scenes().activeSceneHandle());
}

void PlayTest::RunMiniLevel() {
    BuildTestScene("MiniLevel.json");
    // One frame passes between building the scene and starting the run. The three after it bring
    // the role to where RoleTest expects it, with exactly one ground collider entered.
    Frame();
    Controller().StartRun();
    Frames(3);
}

void PlayTest::UseCurtain() {
    BuildTestScene("Curtain.json");
    UIPool* pool = world.FindObjectOfType<UIPool>();
    ASSERT_NE(pool, nullptr);
    // The driver sits on the pool's own object, so the views are updated by world.Step like any
    // other component.
    pool->gameObject().AddComponent<ViewDriver>();
    auto& views = ViewModuleManager::Instance();
    views.SetPool(pool);
    views.RegisterViewModule(std::make_shared<ViewModuleData>(std::make_shared<LoadingViewModule>(), nullptr));
}

bool PlayTest::CurtainOpen() const { return ViewModuleManager::Instance().IsOpened(ViewNames::LoadingViewModule); }

void PlayTest::Frame(bool tap) {
    if (tap) world.input().PressPointerNoPosition();
    world.Step(kDt);
    // Without the release, a tap in the next frame would be a pointer still held, which does not
    // count as a new press.
    if (tap) world.input().ReleasePointer({});
}

void PlayTest::Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

// Returns 0 if the controller is not in Run. A result equal to limit does not tell whether the run
// ended on the last frame or is still going, so check the state as well.
int PlayTest::RunUntilEnd(int limit) {
    int n = 0;
    while (n < limit && Controller().m_state == GameController::State::Run) {
        Frame();
        ++n;
    }
    return n;
}

GameController& PlayTest::Controller() const {
    GameController* gc = GameController::Instance.Get();
    // Throws because gtest's fatal asserts work only in functions returning void.
    if (!gc) throw std::runtime_error("no level controller is running");
    return *gc;
}

BaseRole& PlayTest::Role() const {
    BaseRole* r = Controller().m_playerController->m_currentRole.Get();
    if (!r) throw std::runtime_error("the level has no role");
    return *r;
}

void PlayTest::Click(Vec2 canvas) {
    Canvas* c = world.FindObjectOfType<Canvas>();
    ASSERT_NE(c, nullptr);
    Vec2 at = c->CanvasToWindow(canvas, world.input().windowSize());
    world.input().PressPointer(at);
    world.Step(kDt);
    world.input().ReleasePointer(at);
    world.Step(kDt);
}
