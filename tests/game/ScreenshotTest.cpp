// The real game in a real window under Xvfb: the curtain, then the HUD over
// the first level, must really be drawn.
#include <gtest/gtest.h>

#ifdef HOPBEAT_HAS_WINDOW
#include <array>
#include <cstdlib>
#include <set>

#include "RunGame.h"
#include "support/PngImage.h"

namespace {
using Image = PngImage;

bool Near(std::array<int, 3> c, std::array<int, 3> want, int tol) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(c[i] - want[i]) > tol) return false;
    return true;
}

std::string Describe(std::array<int, 3> c) {
    return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ")";
}

// Runs the game under a virtual X display and returns the screenshot.
Image Shoot(int frames, const std::string& name) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) ADD_FAILURE() << "xvfb-run is not installed";
    std::string prefs = TempPath(name + "-prefs.json");
    std::filesystem::remove(prefs);
    std::string png = TempPath(name + ".png");
    std::filesystem::remove(png);
    // Under the sanitizers the X and GL client libraries leave allocations from
    // modules they unload, which leak checking cannot name; our own leaks are
    // checked in-process by the window backend's tests.
    std::string cmd = "env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' " +
                      std::string(HOPBEAT_BUILD_DIR) + "/hopbeat --screenshot " + png + " --frames " +
                      std::to_string(frames) + " --prefs " + prefs + " > " + TempPath(name + ".log") + " 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << cmd;
    Image img;
    EXPECT_TRUE(img.Load(png)) << "no screenshot at " << png;
    return img;
}

const std::array<int, 3> kCurtain{28, 23, 56};  // the curtain halves' colour
const std::array<int, 3> kGold{255, 199, 51};   // HUD buttons and the current level badge
}  // namespace

TEST(Screenshot, CurtainCoversTheScreenWhileTheLevelLoads) {
    Image img = Shoot(1, "curtain");
    ASSERT_EQ(img.w, 1280);
    ASSERT_EQ(img.h, 720);
    for (auto [x, y] : {std::pair{20, 20}, {1260, 20}, {640, 700}, {20, 700}, {1000, 400}})
        EXPECT_TRUE(Near(img.At(x, y), kCurtain, 6)) << x << "," << y << " is " << Describe(img.At(x, y));
    // the logo on the upper half
    int gold = 0;
    for (int x = 500; x < 780; ++x)
        if (Near(img.At(x, 290), kGold, 40)) ++gold;
    EXPECT_GT(gold, 20);
}

TEST(Screenshot, HudWithStartButtonAndLevelNumbersOverTheFirstLevel) {
    Image img = Shoot(90, "hud");
    ASSERT_EQ(img.w, 1280);
    // Current level badge "1" (gold disc, dark digit) left of the progress bar,
    // next level badge "2" to its right.
    EXPECT_TRUE(Near(img.At(300, 63), kGold, 12)) << Describe(img.At(300, 63));
    EXPECT_FALSE(Near(img.At(955, 40), kCurtain, 12)) << Describe(img.At(955, 40));
    // The first run shows the tutorial start button across the bottom middle.
    EXPECT_TRUE(Near(img.At(470, 567), kGold, 12)) << Describe(img.At(470, 567));
    EXPECT_TRUE(Near(img.At(810, 567), kGold, 12)) << Describe(img.At(810, 567));
    // The level is drawn behind it: the open curtain leaves many colours, not
    // one flat fill.
    std::set<int> colours;
    for (int y = 150; y < 450; y += 10)
        for (int x = 0; x < 1280; x += 20) {
            auto c = img.At(x, y);
            colours.insert((c[0] / 16) * 256 + (c[1] / 16) * 16 + c[2] / 16);
        }
    EXPECT_GT(colours.size(), 12u);
    EXPECT_FALSE(Near(img.At(20, 700), kCurtain, 6)) << "the curtain is still closed";
}
#endif
