// The game. With a display it opens a window; `--headless` runs the same game
// on a virtual clock with no window and no sound, printing the log.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "levelgen/GameSongLevels.h"
#include "platform/EngineServices.h"
#include "platform/HostBridge.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Replay.h"
#include "platform/Resources.h"
#include "platform/RunRecording.h"
#include "platform/SceneManager.h"
#include "platform/StateHash.h"
#include "platform/World.h"
#include "platform/headless/HeadlessRunner.h"
#include "screens/LanguageSetting.h"
#include "screens/LoadingSelectToGameState.h"
#include "tables/LanguageTexts.h"
#if defined(HOPBEAT_HAS_WINDOW) && __has_include("platform/sdl/SdlRunner.h")
#include "platform/sdl/SdlRunner.h"
#define HB_WINDOW 1
#endif
#if defined(HOPBEAT_HAS_EDITOR) && __has_include("editor/ui/EditorWindow.h")
#include "editor/ui/EditorWindow.h"
#include "play/GameController.h"
#include "screens/EditorLink.h"
#define HB_EDITOR 1
#endif

namespace fs = std::filesystem;

namespace {
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

#ifndef HOPBEAT_APP_ID
#define HOPBEAT_APP_ID "org.hopbeat.Hopbeat"
#endif
#ifndef HOPBEAT_INSTALLED_CONTENT
#define HOPBEAT_INSTALLED_CONTENT "../share/hopbeat"
#endif

bool IsContentFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p / "Scenes" / "Start.json", ec);
}

// The shipped content: where the install put it relative to the executable,
// so an installed tree can be moved as a whole; else the build's content tree,
// named by content-root.txt beside a built executable.
std::optional<fs::path> FindContent() {
    fs::path dir = ExecutableDir();
    fs::path installed = (dir / HOPBEAT_INSTALLED_CONTENT).lexically_normal();
    if (IsContentFolder(installed)) return installed;
    std::ifstream marker(dir / "content-root.txt");
    std::string line;
    if (marker && std::getline(marker, line) && IsContentFolder(line)) return fs::path(line);
    return std::nullopt;
}

bool ParsePref(const std::string& kv, std::string& key, int& value) {
    auto eq = kv.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    key = kv.substr(0, eq);
    try {
        std::size_t used = 0;
        long long v = std::stoll(kv.substr(eq + 1), &used);
        if (used != kv.size() - eq - 1 || v < INT32_MIN || v > INT32_MAX) return false;
        value = static_cast<int>(v);
        return true;
    } catch (...) {
        return false;
    }
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"hopbeat: tap to jump, run to the beat."};
    bool headless = false, traceFrames = false, stateHash = false;
    long long frames = -1;
    double dt = 1.0 / 60.0, dtJitter = 0;
    std::uint64_t seed = 1;
    std::string contentDir, prefsFile, replayFile, screenshot, pluginDir, recordFile, editScene, editScript, langCode;
    std::vector<std::string> prefs, songFiles;
    app.add_option("SONG", songFiles, "A song (WAV, OGG, FLAC or MP3) to play a level made from");
    app.add_flag("--headless", headless, "Run without a window or sound device, on a fixed step, printing the log");
    app.add_option("--frames", frames, "Stop after this many steps of 1/60 s")
        ->check(CLI::Range(0LL, Replay::kMaxFrame));
    app.add_option("--dt", dt,
                   "Render frame period in seconds (headless and screenshots); the game steps at 1/60 s whatever it is")
        ->check(CLI::Range(1e-4, 1.0));
    app.add_option("--dt-jitter", dtJitter, "Let each headless frame period stray by up to S seconds either way")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--seed", seed, "Seed of the --dt-jitter frame periods");
    app.add_option("--record", recordFile, "Write this session's presses as a replay to FILE when the game quits");
    app.add_option("--content", contentDir, "Content folder (default: the shipped content)");
    app.add_option("--prefs", prefsFile,
                   "Preference file (default: the per-user file; a replay runs on its own preferences in memory)");
    app.add_option("--pref", prefs, "KEY=VALUE stored in the preferences before start-up (repeatable)");
    app.add_option("--replay", replayFile, "Play a replay headless and exit at its end frame");
    app.add_option("--screenshot", screenshot,
                   "Render --frames steps in a window and write a PNG (with --replay: that step of the replay)");
    app.add_option("--plugins", pluginDir, "Folder of host-bridge plug-ins to load");
    app.add_option("--lang", langCode,
                   "Play this run in a language: en, es, zh-CN, zh-TW, ja, fr, de, it, nl, ru, ar or ko (the stored "
                   "choice stays)");
    app.add_option("--edit", editScene, "Open a level in the level editor (\"Scenes/Level2\" or a file)");
    app.add_option("--edit-script", editScript, "With --edit: editor command lines to run first");
    app.add_flag("--trace-frames", traceFrames, "Prefix printed log lines with step number and game time");
    app.add_flag("--state-hash", stateHash, "At the end, print a hash of where every object stands");
    CLI11_PARSE(app, argc, argv);
    // CLI11's range check lets NaN through (every comparison with it is false).
    if (!(dt >= 1e-4 && dt <= 1.0)) {
        std::fprintf(stderr, "hopbeat: --dt must be a time step from 0.0001 to 1 second\n");
        return 2;
    }
    if (!(dtJitter >= 0 && dtJitter <= 1.0)) {
        std::fprintf(stderr, "hopbeat: --dt-jitter must be from 0 to 1 second\n");
        return 2;
    }
    if (headless && !screenshot.empty()) {
        std::fprintf(stderr, "hopbeat: --screenshot draws in a window and cannot be used with --headless\n");
        return 2;
    }
    if (!prefsFile.empty())
        if (auto problem = PreferenceStore::PathProblem(prefsFile)) {
            std::fprintf(stderr, "hopbeat: --prefs %s %s; pass the path of a preference file\n", prefsFile.c_str(),
                         problem->c_str());
            return 2;
        }

    std::optional<Replay> replay;
    if (!replayFile.empty()) {
        std::string error;
        replay = Replay::Load(replayFile, &error);
        if (!replay) {
            std::fprintf(stderr, "hopbeat: %s\n", error.c_str());
            return 2;
        }
        // With --screenshot the replay plays headless up to --frames and the
        // last frame is drawn: a picture of any moment of a run.
        if (screenshot.empty()) headless = true;
    }

    World* worldForTrace = nullptr;
    std::function<std::string()> prefix;
    if (traceFrames)
        prefix = [&worldForTrace] {
            char buf[64];
            double t = worldForTrace ? worldForTrace->time().time : 0.0;
            long long step = worldForTrace ? worldForTrace->stepNumber() : 0;
            std::snprintf(buf, sizeof buf, "[%lld %.3f] ", step, t);
            return std::string(buf);
        };
    StreamLog log(headless ? stdout : stderr, prefix);

    fs::path content;
    if (!contentDir.empty()) {
        content = contentDir;
    } else if (auto found = FindContent()) {
        content = *found;
    } else {
        std::fprintf(stderr, "hopbeat: the game's content folder was not found next to %s; pass --content DIR\n",
                     ExecutableDir().c_str());
        return 2;
    }
    if (!IsContentFolder(content)) {
        std::fprintf(stderr, "hopbeat: %s is not a content folder (it has no Scenes/Start.json)\n", content.c_str());
        return 2;
    }
    Resources::SetContentRoot(content);

    // A replay is self-contained: it starts from its own preferences, in
    // memory, and never reads or writes the player's file (unless one is
    // named on purpose).
    std::optional<PreferenceStore> fileStore, memoryStore;
    if (replay && prefsFile.empty())
        memoryStore.emplace();
    else
        fileStore.emplace(prefsFile.empty() ? PreferenceStore::DefaultPath() : fs::path(prefsFile));
    PreferenceStore& store = fileStore ? *fileStore : *memoryStore;
    // The engine's services for this run. The world installs itself when it
    // is made below; the window backend installs its devices while it runs.
    EngineServices services;
    services.prefs = &store;
    services.hostBridge = &HostBridge::Instance();
    services.texts = &LanguageTexts::Instance();
    Engine::Install(services);
    auto setPref = [&](const std::string& kv) {
        std::string key;
        int value = 0;
        if (!ParsePref(kv, key, value)) {
            std::fprintf(stderr, "hopbeat: --pref expects KEY=INTEGER, got \"%s\"\n", kv.c_str());
            return false;
        }
        store.SetInt(key, value);
        return true;
    };
    if (replay)
        for (auto& [k, v] : replay->prefs) store.SetValue(k, v);
    for (const std::string& kv : prefs)
        if (!setPref(kv)) return 2;

    Language language = LanguageSetting::Stored(store);
    if (!langCode.empty()) {
        auto chosen = LanguageTexts::FromCode(langCode);
        if (!chosen) {
            std::fprintf(stderr,
                         "hopbeat: --lang \"%s\" is none of en, es, zh-CN, zh-TW, ja, fr, de, it, nl, ru, ar, ko\n",
                         langCode.c_str());
            return 2;
        }
        language = *chosen;
    }
    LanguageSetting::Use(language);

    if (!pluginDir.empty()) HostBridge::Instance().LoadPlugins(pluginDir);

    // The player's own songs, and any named here, become levels on demand.
    GameSongLevels songLevels;
    for (const std::string& song : songFiles) {
        std::error_code ec;
        if (!fs::is_regular_file(song, ec)) {
            std::fprintf(stderr, "hopbeat: %s: no such song file\n", song.c_str());
            return 2;
        }
        songLevels.AddStartSong(song);
    }
    ISongLevels::Install(&songLevels);
    struct SongLevelsOff {
        ~SongLevelsOff() { ISongLevels::Install(nullptr); }
    } songLevelsOff;
    if (replay && !replay->level.empty()) LoadingSelectToGameState::s_firstScene = replay->level;

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    if (!editScene.empty()) {
#ifdef HB_EDITOR
        EditorRunOptions e;
        e.scene = editScene;
        e.script = editScript;
        e.screenshotPath = screenshot;
        e.frames = static_cast<int>(frames);
        e.stop = &g_stop;
        return RunEditorWindow(e);
#else
        std::fprintf(stderr, "hopbeat: this build has no level editor (it needs the window)\n");
        return 2;
#endif
    }

    World world;
    worldForTrace = &world;
    // Every real-time window run keeps the last attempt at each level, beside
    // the player's preferences; --record keeps the whole session.
    const bool realTimeWindow = !headless && screenshot.empty();
    std::optional<RunRecording> recording;
    if (realTimeWindow || !recordFile.empty()) {
        recording.emplace(world, store.Values());
        if (realTimeWindow) recording->SetAttemptFolder(PreferenceStore::DefaultPath().parent_path() / "replays");
        RunRecording::SetCurrent(&*recording);
    }
    if (!world.scenes().LoadSceneNow("Start")) {
        std::fprintf(stderr, "hopbeat: the start scene could not be loaded (see the log above)\n");
        return 1;
    }

    int code = 0;
    // A fault nothing else caught ends the run cleanly: progress is already on
    // disk (every change is written at once) and is saved once more below.
    try {
        if (headless) {
            HeadlessOptions o;
            o.dt = dt;
            o.dtJitter = dtJitter;
            o.seed = seed;
            o.frames = frames;
            o.replay = replay ? &*replay : nullptr;
            o.stop = &g_stop;
            code = HeadlessRunner::Run(world, o);
        } else {
#ifdef HB_WINDOW
            // Desktops match a window to its desktop entry by this class (X11)
            // or id (Wayland); one set by the user stays.
            setenv("SDL_VIDEO_X11_WMCLASS", HOPBEAT_APP_ID, 0);
            setenv("SDL_VIDEO_WAYLAND_WMCLASS", HOPBEAT_APP_ID, 0);
            WindowOptions o;
            o.frames = static_cast<int>(frames);
            o.stop = &g_stop;  // our signal handlers stand in for SDL's
            o.screenshotPath = screenshot;
            if (!screenshot.empty()) {
                // A screenshot run is on a virtual clock: the same picture of
                // step --frames every time, whatever the frame period.
                o.fixedDt = dt;
                o.frames = -1;
                o.steps = frames > 0 ? frames : 1;
                world.scenes().SetWaitForBackgroundLoads(true);
                if (replay) {
                    HeadlessOptions h;
                    h.dt = dt;
                    h.replay = &*replay;
                    h.frames = o.steps - 1;
                    h.stop = &g_stop;
                    HeadlessRunner::Run(world, h);
                }
            }
#ifdef HB_EDITOR
            // The level select's edit buttons: the game's loop stops, the
            // editor runs on that level, and the game goes on where it was.
            std::string editRequest;
            EditorLink::SetOpener([&](const std::string& scene) {
                editRequest = scene;
                world.RequestQuit(0);
            });
            for (;;) {
                code = RunWindowed(world, o);
                if (editRequest.empty() || g_stop) break;
                EditorRunOptions e;
                e.scene = editRequest;
                e.stop = &g_stop;
                editRequest.clear();
                Ref<GameController> playing = GameController::Instance;
                if (RunEditorWindow(e) != 0) Log::Warning("hopbeat: the editor could not open " + e.scene);
                GameController::Instance = playing;
                world.ClearQuitRequest();
            }
            EditorLink::SetOpener(nullptr);
#else
            code = RunWindowed(world, o);
#endif
#else
            std::fprintf(stderr, "hopbeat: this build has no window; run with --headless\n");
            code = 2;
#endif
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("hopbeat: stopped by an internal error: ") + e.what());
        code = 70;  // the window's own codes 2 to 5 mean other things
    }
    if (stateHash) std::printf("state hash: %s\n", StateHashText(HashWorldState(world)).c_str());
    if (recording) {
        recording->Finish();
        if (!recordFile.empty()) {
            std::string error;
            if (recording->Session().Save(recordFile, &error))
                std::fprintf(stderr, "hopbeat: the session was recorded to %s\n", recordFile.c_str());
            else
                std::fprintf(stderr, "hopbeat: the session could not be recorded to %s: %s\n", recordFile.c_str(),
                             error.c_str());
        }
        RunRecording::SetCurrent(nullptr);
    }
    if (!store.Save()) std::fprintf(stderr, "hopbeat: progress could not be saved to %s\n", store.File().c_str());
    return code;
}
