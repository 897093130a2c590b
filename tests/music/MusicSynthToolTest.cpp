// The command-line tool, run as the build runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "MusicTestSupport.h"
#include "musicsynth/WavFile.h"
#include "tables/TableTestSupport.h"

namespace {
// The tool is looked up in the build directory, so these tests run the program the build produced.
const std::filesystem::path kTool = std::filesystem::path(HOPBEAT_BUILD_DIR) / "hopbeat-musicsynth";

const char* kRecipe = R"({"tempo": 128, "bars": 1, "sampleRate": 8000,
  "tracks": [{"name": "kick", "instrument": {"wave": "sine", "sweep": {"semitones": 24, "time": 0.05}},
              "parts": [{"loop": 1, "notes": [["A1", 0, 0.5]]}]}]})";

// Runs the real program through the shell and collects its exit status and both output streams for
// each test.
class MusicSynthTool : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so an unbuilt tool is reported
        // as skipped, not failed.
        if (!std::filesystem::exists(kTool)) GTEST_SKIP() << kTool << " is not built";
    }
    // The exit status; what the tool printed is left in `out` and `err`.
    int Run(const std::filesystem::path& recipe, const std::filesystem::path& wav) {
        // The quotes keep a path with spaces together as one argument.
        const std::string command = "'" + kTool.string() + "' '" + recipe.string() + "' '" + wav.string() + "' >'" +
                                    (logs.Path() / "out").string() + "' 2>'" + (logs.Path() / "err").string() + "'";
        // std::system returns a wait status, not the exit code, so it is unpacked below; a run
        // that did not exit normally gives -1.
        const int raw = std::system(command.c_str());
        out = ReadText(logs.Path() / "out");
        err = ReadText(logs.Path() / "err");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // The logs have a folder of their own so that counting the files in `folder` sees only the
    // recipe and what the tool left there.
    TempFolder folder, logs;
    std::string out, err;
};
}  // namespace

TEST_F(MusicSynthTool, RendersARecipeToTheClipAndSaysItsBeat) {
    WriteAll(folder.Path() / "song.json", std::string(kRecipe));
    ASSERT_EQ(Run(folder.Path() / "song.json", folder.Path() / "song.wav"), 0) << err;
    EXPECT_EQ(err, "");
    // 60 / 128 is 0.46875 s per beat, and one bar of 4 beats lasts 1.875 s.
    EXPECT_NE(out.find("128 bpm (a beat every 0.468750 s), 1.875 s"), std::string::npos) << out;
    const musicsynth::Sound expected = musictest::RenderOf(nlohmann::json::parse(kRecipe));
    EXPECT_TRUE(ReadAll(folder.Path() / "song.wav") == musicsynth::WavFile::Encode(expected));
}

TEST_F(MusicSynthTool, RefusesABrokenRecipeAndLeavesTheOldClipAlone) {
    std::string broken = kRecipe;
    // The replacement is still valid JSON, so the refusal comes from the note name and not from a
    // syntax error.
    broken.replace(broken.find("\"A1\""), 4, "\"Z1\"");
    WriteAll(folder.Path() / "broken.json", broken);
    WriteAll(folder.Path() / "broken.wav", std::string("old clip"));
    EXPECT_EQ(Run(folder.Path() / "broken.json", folder.Path() / "broken.wav"), 1);
    EXPECT_NE(err.find("broken.json: /tracks/0/parts/0/notes/0/0: is not a note name"), std::string::npos) << err;
    EXPECT_EQ(ReadText(folder.Path() / "broken.wav"), "old clip");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Path())) ++files;
    EXPECT_EQ(files, 2u) << "nothing half-written beside the recipe and the old clip";
}

// An unreadable recipe must not leave a clip behind.
TEST_F(MusicSynthTool, RefusesAMissingRecipe) {
    EXPECT_EQ(Run(folder.Path() / "none.json", folder.Path() / "none.wav"), 1);
    EXPECT_NE(err.find("none.json: (document): cannot be read"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "none.wav"));
}
