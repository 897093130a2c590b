// hopbeat-levelbuild PLAN.json [--content DIR] [--check]
// Lays a level out from its plan and writes Scenes/<scene>.json and
// Replays/<scene>.json under the content folder. --check writes nothing and
// fails when the committed files differ from what the plan builds.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "levelgen/PlanFiles.h"
#include "levelgen/PlanLayout.h"

namespace {

// A file that cannot be opened gives an empty text, so --check reports a missing file as differing
// from any non-empty one. Binary mode keeps line endings as they are, making the comparison byte
// for byte.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes to a neighbouring ".tmp" file and renames it over the target, so readers see the old text
// or the new one, not a partly written file. The folder must already exist, since nothing here
// creates it.
bool WriteAll(const std::filesystem::path& p, const std::string& text) {
    const auto tmp = p.string() + ".tmp";
    {
        // This inner scope closes the stream, and so flushes it, before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, p, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Builds a level scene and its winning replay from a plan on the song's beat grid"};
    std::vector<std::string> plans;
    std::string content = "content";
    bool check = false;
    app.add_option("plans", plans, "Plan files")->required()->check(CLI::ExistingFile);
    app.add_option("--content", content, "Content folder (scenes, replays, music recipes)");
    app.add_flag("--check", check, "Write nothing; fail if a committed file differs from its plan");
    // Returns from main on bad arguments and also for --help, with the exit code CLI11 chooses.
    CLI11_PARSE(app, argc, argv);

    // One failed plan sets this to 1 and the loop goes on, so a single run reports on all the
    // plans; later successes do not reset it.
    int status = 0;
    for (const std::string& plan : plans) {
        try {
            const levelgen::PlannedLevel level = levelgen::ReadPlan(plan, content);
            // Scene and replay are both written from this one layout, which keeps the recorded
            // taps in step with the pieces.
            const levelgen::Layout layout = levelgen::LayOut(level.plan);
            const std::string scene = levelgen::SceneText(levelgen::WriteScene(level, layout));
            const std::string replay = levelgen::ReplayText(levelgen::WriteReplay(level, layout));
            const std::filesystem::path scenePath = std::filesystem::path(content) / "Scenes" / (level.scene + ".json");
            const std::filesystem::path replayPath =
                std::filesystem::path(content) / "Replays" / (level.scene + ".json");
            if (check) {
                // Both files are compared even when the first differs, so each stale one gets its
                // own message.
                for (const auto& [path, text] : {std::pair{scenePath, scene}, std::pair{replayPath, replay}})
                    if (ReadAll(path) != text) {
                        std::cerr << path.string() << " differs from what " << plan << " builds\n";
                        status = 1;
                    }
                continue;
            }
            // The replay is not attempted when the scene fails to write.
            if (!WriteAll(scenePath, scene) || !WriteAll(replayPath, replay)) {
                std::cerr << plan << ": cannot write " << scenePath.string() << " or " << replayPath.string() << "\n";
                status = 1;
                continue;
            }
            // Distance divided by speed gives the seconds to the goal: z 120 at speed 8 prints 15
            // s.
            std::cout << level.scene << ": " << layout.tapFrames.size() << " taps, " << layout.pieces.size()
                      << " pieces, goal at z " << layout.winZ << " (" << layout.winZ / layout.speed << " s), speed "
                      << layout.speed << "\n";
        } catch (const levelgen::LayoutError& e) {
            std::cerr << plan << ": " << e.message << "\n";
            status = 1;
        }
    }
    return status;
}
