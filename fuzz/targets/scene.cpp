// Scene and template files: the bytes as a scene (or a template, whose object
// is built as the scene's one object) against the shipped content, awoken and
// run for a few frames. Faults are errors naming the file; a broken file
// leaves nothing behind; nothing a file can say crashes the frames after.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "app/DataModuleManager.h"
#include "app/EventSystemManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/SceneManager.h"
#include "platform/World.h"

namespace {
// The app's managers outlive a world; each input starts from none of them.
void ResetApp() {
    EventSystemManager::Instance().ResetForTesting();
    StateManager::Instance().ResetForTesting();
    ViewModuleManager::Instance().ResetForTesting();
    DataModuleManager::Instance().ResetForTesting();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
    const std::string file = "Scenes/Fuzz.json";
    nlohmann::json doc;
    try {
        doc = SceneFile::Parse(fuzz::Text(data, size), file);
    } catch (const SceneFileError& e) {
        fuzz::Expect(e.file() == file, std::string("a parse error without the file: ") + e.what());
        return 0;
    }
    if (doc.is_object() && doc.size() == 1 && doc.contains("object"))
        doc = nlohmann::json{{"objects", nlohmann::json::array({doc["object"]})}};
    ResetApp();
    {
        World world;
        bool built = false;
        try {
            SceneFile::BuildScene(world, doc, file, world.scenes().activeSceneHandle(), true);
            built = true;
        } catch (const SceneFileError& e) {
            fuzz::Expect(e.file() == file || e.file().ends_with(".json"),
                         std::string("a scene error without a file: ") + e.what());
            fuzz::Expect(world.objects().empty(), "a refused scene left objects behind");
        }
        if (built)
            for (int frame = 0; frame < 3; ++frame) world.Step(1.0 / 60.0);
    }
    ResetApp();
    return 0;
}
