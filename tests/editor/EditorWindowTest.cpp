// A scripted editor session in a real window under Xvfb: the palette, the
// timeline (waveform, beat grid, element lanes, play head) and the inspector
// must really be drawn.
#include <gtest/gtest.h>

#ifdef HOPBEAT_HAS_WINDOW
#include <array>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/PngImage.h"
#include "support/TempFolder.h"

namespace {
using Image = PngImage;

auto Exactly(int r, int g, int b) {
    return [=](std::array<int, 3> c) { return c[0] == r && c[1] == g && c[2] == b; };
}

TEST(EditorWindow, AScriptedSessionDrawsPaletteTimelineAndInspector) {
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null 2>&1"), 0) << "xvfb-run is not installed";
    TempFolder folder;
    // Play head near the moving columns, a brush picked, a column selected.
    TempFolder::WriteText(folder / "session.txt", "playhead 215\nbrush 3 5\ndivision 2\nselect 91\n");
    std::string png = (folder / "editor.png").string();
    std::string cmd = "env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' " +
                      std::string(HOPBEAT_BUILD_DIR) + "/hopbeat --edit Scenes/Level2 --edit-script " +
                      (folder / "session.txt").string() + " --screenshot " + png + " --frames 3 > " +
                      (folder / "log.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << TempFolder::ReadText(folder / "log.txt");
    EXPECT_NE(TempFolder::ReadText(folder / "log.txt").find("editor: select 91 -> ok"), std::string::npos);
    Image img;
    ASSERT_TRUE(img.Load(png));
    ASSERT_EQ(img.w, 1280);
    ASSERT_EQ(img.h, 720);

    // The timeline along the bottom: its canvas, the music's waveform, tiles
    // and triggers in their lanes, the play head.
    const int top = 480;
    EXPECT_GT(img.Count(0, top, 1280, 720, Exactly(25, 25, 32)), 20000);
    EXPECT_GT(img.Count(0, top, 1280, 720, Exactly(110, 110, 150)), 300) << "waveform";
    EXPECT_GT(img.Count(0, top, 1280, 720, Exactly(90, 170, 255)), 1000) << "tiles";
    EXPECT_GT(img.Count(0, top, 1280, 720, Exactly(255, 200, 60)), 100) << "triggers";
    EXPECT_GT(img.Count(0, top, 1280, 720, Exactly(255, 230, 0)), 100) << "play head";

    // The palette on the left and the inspector on the right: dark panels
    // with text in them; the level shows between.
    auto dark = [](std::array<int, 3> c) { return c[0] < 50 && c[1] < 50 && c[2] < 60; };
    auto bright = [](std::array<int, 3> c) { return c[0] > 180 && c[1] > 180 && c[2] > 180; };
    int paletteArea = 220 * 400, inspectorArea = 320 * 400;
    EXPECT_GT(img.Count(0, 50, 220, 450, dark), paletteArea / 2);
    EXPECT_GT(img.Count(0, 50, 220, 450, bright), 800) << "brush names";
    EXPECT_GT(img.Count(955, 50, 1275, 450, dark), inspectorArea / 3);
    EXPECT_GT(img.Count(955, 50, 1275, 450, bright), 800) << "inspector fields";
    EXPECT_LT(img.Count(300, 100, 900, 450, dark), 600 * 350 / 2) << "the level's view";
}

// The timeline under a scripted pointer: a drag moves an element onto the beat
// grid; a box over the lanes selects what it touches, and dragging one of
// those moves them all, as one step. Beats are 5 units in the small level.
TEST(EditorWindow, TheTimelineDragsAndBoxSelectsUnderThePointer) {
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null 2>&1"), 0) << "xvfb-run is not installed";
    TempFolder folder;
    std::filesystem::copy_file(std::string(HOPBEAT_SOURCE_DIR) + "/tests/leveltools/SmallLevel.json",
                               folder / "Level.json");
    TempFolder::WriteText(folder / "session.txt",
                          // The enemy (z 31, lane 1) dragged to z 36: it lands on the beat at 35.
                          "mouse 31 1\nmouse 31 1 down\nmouse 33.5 1 down\nmouse 36 1 down\nmouse 36 1 up\n"
                          // A box from empty space in lane 1 to the trigger lane: the enemy and the win.
                          "mouse 25 1 down\nmouse 32 2 down\nmouse 39 3 down\nmouse 39 3 up\n"
                          // The win (z 38) dragged to 43 snaps to 45: both go 7 on.
                          "mouse 38 3 down\nmouse 41 3 down\nmouse 43 3 down\nmouse 43 3 up\n"
                          "save\nundo\nsave " +
                              (folder / "undone.json").string() + "\n");
    std::string cmd = "env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' " +
                      std::string(HOPBEAT_BUILD_DIR) + "/hopbeat --edit " + (folder / "Level.json").string() +
                      " --edit-script " + (folder / "session.txt").string() + " --screenshot " +
                      (folder / "editor.png").string() + " --frames 30 > " + (folder / "log.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << TempFolder::ReadText(folder / "log.txt");
    auto zOf = [&](const std::string& file, int i) {
        auto doc = nlohmann::json::parse(TempFolder::ReadText(folder / file));
        return doc["objects"][6]["children"][1]["children"][i]["position"][2].get<double>();
    };
    std::string log = TempFolder::ReadText(folder / "log.txt");
    ASSERT_NE(log.find("editor: save -> ok saved"), std::string::npos) << log;
    EXPECT_DOUBLE_EQ(zOf("Level.json", 3), 42) << log;  // enemy: 31 -> 35 -> 42
    EXPECT_DOUBLE_EQ(zOf("Level.json", 4), 45) << log;  // win: 38 -> 45
    EXPECT_DOUBLE_EQ(zOf("Level.json", 2), 33.15);      // the tile under the box stays
    // One undo takes back the whole group move, not one element of it.
    EXPECT_DOUBLE_EQ(zOf("undone.json", 3), 35);
    EXPECT_DOUBLE_EQ(zOf("undone.json", 4), 38);
}

// A rail's control point taken in the level's view and dragged up the screen:
// it rises in the saved file and keeps its x; the other points stay.
TEST(EditorWindow, APathPointIsDraggedInTheLevelsView) {
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null 2>&1"), 0) << "xvfb-run is not installed";
    TempFolder folder;
    std::filesystem::copy_file(std::string(HOPBEAT_CONTENT_DIR) + "/Scenes/Level7.json", folder / "Level.json");
    // The level's first rail: its point 3 is (0, 4, 6.2) on the rail.
    auto elementsOf = [&] {
        return nlohmann::json::parse(
            TempFolder::ReadText(folder / "Level.json"))["objects"][6]["children"][1]["children"];
    };
    int rail = -1;
    double railZ = 0;
    auto before = elementsOf();
    for (std::size_t i = 0; i < before.size() && rail < 0; ++i)
        for (const auto& c : before[i].value("components", nlohmann::json::array()))
            if (c.value("type", "") == "TriggerBoxPathToMoveByRole") {
                rail = static_cast<int>(i);
                railZ = before[i]["position"][2].get<double>();
            }
    ASSERT_GE(rail, 0);
    TempFolder::WriteText(folder / "session.txt",
                          "playhead " + std::to_string(railZ - 8) + "\nselect " + std::to_string(rail) +
                              "\nwait 2\nmouse-point 3 0 0\nmouse-point 3 0 0 down\n"
                              "mouse-point 3 0 -30 down\nmouse-point 3 0 -60 down\nmouse-point 3 0 -60 up\nsave\n");
    std::string cmd = "env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' " +
                      std::string(HOPBEAT_BUILD_DIR) + "/hopbeat --edit " + (folder / "Level.json").string() +
                      " --edit-script " + (folder / "session.txt").string() + " --screenshot " +
                      (folder / "editor.png").string() + " --frames 20 > " + (folder / "log.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << TempFolder::ReadText(folder / "log.txt");
    std::string log = TempFolder::ReadText(folder / "log.txt");
    ASSERT_NE(log.find("editor: save -> ok saved"), std::string::npos) << log;
    auto after = elementsOf()[static_cast<std::size_t>(rail)];
    const auto& pts = after["components"][0]["m_data"]["pathToMove"]["positions"];
    const auto& was = before[static_cast<std::size_t>(rail)]["components"][0]["m_data"]["pathToMove"]["positions"];
    EXPECT_EQ(pts[3][0].get<double>(), was[3][0].get<double>());
    EXPECT_GT(pts[3][1].get<double>(), was[3][1].get<double>() + 0.3) << pts.dump();
    EXPECT_EQ(pts[2], was[2]);
    EXPECT_EQ(pts[4], was[4]);
}
}  // namespace
#endif
