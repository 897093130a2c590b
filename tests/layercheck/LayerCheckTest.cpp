/*
 * Builds small source trees in a temporary folder and checks which includes between their folders
 * the layer rules accept. The tree tests write files, then ask twice: once through the library for
 * the exact problem texts, once through the built command for its exit status and stamp file. Both
 * answers come from the same layer text, so they have to agree. Faults in the layer text itself
 * are tested apart, without a tree.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "layercheck/LayerCheck.h"
#include "support/TempFolder.h"

using layercheck::Check;
using layercheck::Format;
using layercheck::LayerFileError;
using layercheck::ParseLayers;

namespace {
// core <- util <- game, core <- side, and sub as its own layer inside core.
constexpr const char* kLayers =
    "# name folder deps\n"
    "core core\n"
    "sub core/sub core\n"
    "util util core\n"
    "side side core\n"
    "game game util sub\n";

class LayerTree : public ::testing::Test {
protected:
    // Creates the parent folders first, so a nested path such as core/sub/Nested.h can be written
    // in one call.
    void Write(const std::string& file, const std::string& text) {
        std::filesystem::create_directories((m_root / file).parent_path());
        TempFolder::WriteText(m_root / file, text);
    }
    // The texts keep the order in which Check reports them, and the tests compare that order as
    // well.
    std::vector<std::string> Problems() {
        std::vector<std::string> out;
        for (const auto& p : Check(ParseLayers(kLayers), m_root)) out.push_back(Format(p));
        return out;
    }
    // The build's command: its exit status, and whether it wrote the stamp.
    std::pair<int, bool> RunTool() {
        // The layer file and the stamp lie beside src, not in it, so the checked tree holds just
        // what the test wrote.
        TempFolder::WriteText(m_dir / "layers.txt", kLayers);
        const std::filesystem::path stamp = m_dir / "checked";
        const std::string cmd = std::string(HOPBEAT_BUILD_DIR) + "/hopbeat-layercheck " +
                                (m_dir / "layers.txt").string() + " " + m_root.string() + " " + stamp.string() +
                                " 2>/dev/null";
        // system() gives a wait status, not the exit code, so it is unpacked first; a command
        // ended by a signal becomes -1 and matches no expected code.
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::filesystem::exists(stamp)};
    }

    // Must stay declared before m_root, whose initializer uses it.
    TempFolder m_dir;
    std::filesystem::path m_root = m_dir / "src";
};
}  // namespace

TEST_F(LayerTree, IncludesDownwardThroughDeclaredLayersPass) {
    // Includes outside the declared folders are ignored, and core/Other.h is judged by its path
    // alone: no such file exists here.
    Write("core/Base.h", "#pragma once\n#include <vector>\n#include \"stb_image.h\"\n#include \"core/Other.h\"\n");
    Write("core/sub/Nested.h", "#include \"core/Base.h\"\n");
    Write("util/Tool.cpp", "  #  include \"core/Base.h\"\n");
    // game reaches core only through util: what a layer uses, it may use too.
    Write("game/Play.cpp", "#include \"util/Tool.h\"\n#include \"core/Base.h\"\n#include \"core/sub/Nested.h\"\n");
    // game may not use side, yet this passes because a .txt file is not checked.
    Write("game/notes.txt", "#include \"side/Ignored.h\"\n");
    EXPECT_EQ(Problems(), std::vector<std::string>{});
    EXPECT_EQ(RunTool(), std::make_pair(0, true));
}

TEST_F(LayerTree, UpwardSidewaysAndStrayFilesFailWithFileAndLine) {
    Write("core/Base.h", "#pragma once\n#include \"game/Play.h\"\n");
    // sub lies inside core's folder but is a layer of its own, so the deeper folder decides, and
    // core has not declared it.
    Write("core/Other.cpp", "// a comment\n#include \"core/sub/Nested.h\"\n");
    Write("side/Edge.cpp", "#include \"core/Base.h\"\n\n#include <util/Tool.h>\n");
    Write("util/Tool.h", "// #include \"game/Play.h\" in a comment is no include\n");
    Write("stray/Loose.cpp", "int x;\n");
    EXPECT_EQ(Problems(),
              (std::vector<std::string>{
                  "core/Base.h:2: core may not include \"game/Play.h\" of layer game (core may use: nothing)",
                  "core/Other.cpp:2: core may not include \"core/sub/Nested.h\" of layer sub (core may use: nothing)",
                  "side/Edge.cpp:3: side may not include \"util/Tool.h\" of layer util (side may use: core)",
                  "stray/Loose.cpp: this folder belongs to no declared layer",
              }));
    // The build's step fails and leaves no stamp, so the next build checks again.
    EXPECT_EQ(RunTool(), std::make_pair(1, false));
}

TEST(LayerFile, RefusesWhatWouldLetTheLayersDisagree) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"a a b\nb b a\n", "the layers form a cycle: a -> b -> a"},
        {"a a a\n", "the layers form a cycle: a -> a"},
        {"a a b\n", "layer a uses b, which is no layer"},
        {"a a\na b\n", "layer a is declared twice"},
        {"a x\nb x/\n", "layers a and b share the folder x"},
        {"\n# only a name\na\n", "line 3: a layer needs a name and a folder"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseLayers(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const LayerFileError& e) {
            // The whole message is compared, since it has to tell the reader which layer or line
            // to mend.
            EXPECT_EQ(std::string(e.what()), message) << text;
        }
    }
}
