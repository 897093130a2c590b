// Named scenes ("Level1" is the file Scenes/Level1.json in the content root).
// A load replaces the active scene at the end of a frame; survivors stay.
#pragma once

#include <future>
#include <memory>
#include <string>

#include "platform/SceneFile.h"

class World;

struct AsyncOperation {
    std::string sceneName;
    bool isDone = false;
    bool failed = false;  // done, but the scene could not be loaded
    std::string error;
    float progress = 0;
};

class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();

    int activeSceneHandle() const { return m_activeHandle; }
    const std::string& activeSceneName() const { return m_activeName; }

    static bool SceneExists(const std::string& name);
    static std::string SceneResourcePath(const std::string& name) { return "Scenes/" + name; }

    // Reads the file now; the scene replaces the active one at the end of this
    // frame (the point where background loads are activated too).
    std::shared_ptr<AsyncOperation> LoadScene(const std::string& name);
    // Reads and parses the file on a worker thread; activation as above, in the
    // first frame end after the parse has finished.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Replaces the active scene at once; for start-up and tests. False (and an
    // error line) when the scene cannot be loaded.
    bool LoadSceneNow(const std::string& name);

    // Called by the World at the end of each frame.
    void ActivatePending();

    // Headless runs wait for a background parse at the first frame end after
    // the request, so the frame a level appears in never depends on the
    // machine's speed. The window keeps loading truly in the background.
    void SetWaitForBackgroundLoads(bool wait) { m_waitForLoads = wait; }
    bool WaitsForBackgroundLoads() const { return m_waitForLoads; }

private:
    struct Pending {
        std::shared_ptr<AsyncOperation> op;
        std::future<SceneFile::Document> parsed;
        std::string error;  // a read error found before parsing
    };
    bool Activate(const std::string& name, const SceneFile::Document& doc, std::string* error);

    World& m_world;
    int m_activeHandle = 0;
    int m_nextHandle = 1;
    std::string m_activeName;
    std::unique_ptr<Pending> m_pending;
    bool m_waitForLoads = false;
};
