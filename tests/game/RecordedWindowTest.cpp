// A person's run in the real window under Xvfb — the start button clicked,
// Space tapped, on real time with the music steering the clock — recorded,
// then replayed headless: the game says the same things in the same order.
#include <gtest/gtest.h>

#ifdef HOPBEAT_HAS_WINDOW
#include <cstdlib>
#include <fstream>

#include "RunGame.h"
#include "support/TempFolder.h"

namespace {
// The game's own lines about its flow (not the libraries' or the window's).
std::vector<std::string> Flow(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        for (const char* mark : {": onEnter", ": onExit", "GameController , ", "CurrentLevelNum=", "ButtonHandler"})
            if (l.find(mark) != std::string::npos) {
                out.push_back(l);
                break;
            }
    return out;
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}
}  // namespace

TEST(RecordedWindow, AWindowRunReplaysHeadlessTheSameAndKeepsItsAttempt) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
        ADD_FAILURE() << "xvfb-run and xdotool are needed (scripts/setup.sh installs them)";
    TempFolder dir;
    const std::string d = dir.Path().string();
    // The start button sits at (0, -230) on the 1280x800 canvas: (640, 567) in
    // a 1280x720 window. It is clicked until the game says so; the taps wait
    // for the level's own start (the second GameState), not for a fixed time,
    // so a slow machine does not tap into the loading screen.
    const std::string script = d + "/play.sh";
    std::ofstream(script) << "XDG_DATA_HOME=" << d << " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "
                          << HOPBEAT_BUILD_DIR << "/hopbeat --prefs " << d << "/prefs.json --record " << d
                          << "/session.json 2>" << d << R"(/window.log & p=$!
w=""
for i in $(seq 100); do w=$(xdotool search --name '^hopbeat$' 2>/dev/null | head -1); [ -n "$w" ] && break; sleep 0.1; done
xdotool windowfocus --sync "$w" 2>/dev/null
for i in $(seq 60); do
  grep -q ButtonHandler )" << d
                          << R"(/window.log && break
  xdotool mousemove --window "$w" 640 567 click 1; sleep 0.25
done
for i in $(seq 150); do [ "$(grep -c 'GameState: onEnter' )"
                          << d << R"sh(/window.log)" -ge 2 ] && break; sleep 0.1; done
sleep 1; xdotool key space; sleep 2; xdotool key space; sleep 1.5
kill -TERM $p; wait $p
)sh";
    int rc = std::system(("xvfb-run -a -s '-screen 0 1280x800x24' sh " + script + " >/dev/null 2>&1").c_str());
    ASSERT_EQ(rc, 0);
    std::vector<std::string> live = Flow(Lines(dir / "window.log"));
    ASSERT_FALSE(live.empty()) << "the window run logged nothing";
    bool clicked = false;
    for (const auto& l : live) clicked = clicked || l.find("StartButtonHandler") != std::string::npos;
    ASSERT_TRUE(clicked) << "the start button was never pressed";

    GameRun replayed = RunGame("--replay " + d + "/session.json");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(Flow(replayed.out), live);

    // The attempt at the first level was kept beside the preferences; from a
    // fresh start it plays the same.
    const std::string attempt = d + "/hopbeat/replays/Level1.json";
    ASSERT_TRUE(std::filesystem::exists(attempt));
    GameRun again = RunGame("--replay " + attempt);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(Flow(again.out), live);
}
#endif
