/*
 * Swaps the world's active scene in two phases, reading and activation. LoadScene and
 * LoadSceneAsync both leave a future in the single m_pending slot, one already filled and the
 * other filled by a worker, and ActivatePending collects it at the end of a step. LoadSceneNow
 * bypasses the slot and activates at once. On either path Activate builds the new objects,
 * destroys the old scene's, and only then runs Awake on the new ones.
 */
#include "platform/SceneManager.h"

#include <chrono>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/World.h"

namespace {
// Also runs on LoadSceneAsync's worker thread, so it uses no manager state and reports each
// failure by throwing.
SceneFile::Document ReadScene(const std::string& name) {
    std::string path = SceneManager::SceneResourcePath(name);
    std::string file = path + ".json";
    if (auto why = Resources::CheckPath(name)) throw SceneFileError(file, "", "scene name refused: " + *why);
    if (!Resources::Exists(path, ".json")) throw SceneFileError(file, "", "no such scene");
    auto text = Resources::LoadText(path, ".json");
    if (!text) throw SceneFileError(file, "", "the scene file cannot be read");
    return SceneFile::ParseDocument(*text, file);
}
}  // namespace

SceneManager::SceneManager(World& world) : m_world(world) {}

SceneManager::~SceneManager() {
    if (m_pending && m_pending->parsed.valid()) m_pending->parsed.wait();
}

bool SceneManager::SceneExists(const std::string& name) {
    return !Resources::CheckPath(name) && Resources::Exists(SceneResourcePath(name), ".json");
}

std::shared_ptr<AsyncOperation> SceneManager::LoadScene(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    auto p = std::make_unique<Pending>();
    p->op = op;
    std::promise<SceneFile::Document> ready;
    try {
        ready.set_value(ReadScene(name));
    } catch (...) {
        // A read fault travels in the future, so it surfaces in ActivatePending as a failed
        // operation instead of being thrown at the caller.
        ready.set_exception(std::current_exception());
    }
    p->parsed = ready.get_future();
    m_pending = std::move(p);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    auto p = std::make_unique<Pending>();
    p->op = op;
    // The name is captured by value because the worker can outlive the caller's string.
    p->parsed = std::async(std::launch::async, [name] { return ReadScene(name); });
    // A newer request replaces an older one that has not been activated yet.
    if (m_pending && m_pending->parsed.valid()) m_pending->parsed.wait();
    m_pending = std::move(p);
    return op;
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    try {
        SceneFile::Document doc = ReadScene(name);
        std::string error;
        if (Activate(name, doc, &error)) return true;
        Log::Error(error);
    } catch (const SceneFileError& e) {
        Log::Error(std::string("scene \"") + name + "\" failed to load: " + e.what());
    }
    return false;
}

bool SceneManager::Activate(const std::string& name, const SceneFile::Document& doc, std::string* error) {
    // A failed build still uses up its handle: if handle 1 fails, the active handle returns to 0
    // and the next attempt gets 2.
    int handle = m_nextHandle++;
    int old = m_activeHandle;
    std::vector<GameObject*> roots;
    m_activeHandle = handle;  // objects made while building belong to the new scene
    try {
        // Build first so a broken file leaves the current scene in place.
        roots = SceneFile::BuildScene(m_world, doc, SceneResourcePath(name) + ".json", handle, false);
    } catch (const SceneFileError& e) {
        m_activeHandle = old;
        *error = std::string("scene \"") + name + "\" failed to load: " + e.what();
        return false;
    }
    m_activeName = name;
    // Goes by handle, so the new roots and the survivors are passed over. It must precede
    // RunAwake, or new components would wake among the old scene's objects.
    m_world.DestroySceneObjects(old);
    for (GameObject* g : roots) m_world.RunAwake(*g);
    return true;
}

void SceneManager::ActivatePending() {
    if (!m_pending) return;
    auto& f = m_pending->parsed;
    if (m_waitForLoads) f.wait();
    if (f.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        m_pending->op->progress = 0.5f;
        return;
    }
    // The slot is emptied before activating because an Awake hook may request another load, which
    // then waits for the next step's end.
    std::unique_ptr<Pending> p = std::move(m_pending);
    auto& op = *p->op;
    try {
        // Rethrows whatever ReadScene threw.
        SceneFile::Document doc = p->parsed.get();
        std::string error;
        if (!Activate(op.sceneName, doc, &error)) {
            op.failed = true;
            op.error = error;
        }
    } catch (const SceneFileError& e) {
        op.failed = true;
        op.error = std::string("scene \"") + op.sceneName + "\" failed to load: " + e.what();
    }
    if (op.failed) Log::Error(op.error);
    op.progress = 1;
    op.isDone = true;
}
