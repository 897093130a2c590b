// A scripted editor session in a real window under Xvfb: the palette, the
// timeline (waveform, beat grid, element lanes, play head) and the inspector
// must really be drawn.
#include <gtest/gtest.h>

#ifdef HOPBEAT_HAS_WINDOW
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "support/TempFolder.h"

namespace {
struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool Load(const std::string& file) {
        int n = 0;
        unsigned char* d = stbi_load(file.c_str(), &w, &h, &n, 3);
        if (!d) return false;
        rgb.assign(d, d + w * h * 3);
        stbi_image_free(d);
        return true;
    }
    std::array<int, 3> At(int x, int y) const {
        const unsigned char* p = &rgb[static_cast<std::size_t>((y * w + x) * 3)];
        return {p[0], p[1], p[2]};
    }
    // Pixels of the box for which `pred` holds.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pred(At(x, y))) ++n;
        return n;
    }
};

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
}  // namespace
#endif
