/*
 * Turns a song into a playable level from the command line, or prints what the analyser heard in
 * it. Both subcommands share one options object and go through Analyse, so a song that cannot be
 * analysed stops either of them with an AuthorError. Generate then works in a fixed order: lay the
 * level out, put the music in the content folder, check the level under a trial name, rename it to
 * its final name and write the replay. The solver runs last and only reports.
 */
#include "main/author/SongCommands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "levelgen/SongAnalysis.h"
#include "levelgen/SongLevel.h"
#include "leveltools/LevelSolver.h"
#include "main/author/AuthorError.h"
#include "platform/AtomicFile.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;

namespace {
// These defaults are also the ones shown in the help. An empty `out` means the scene is named
// after the song.
struct SongOptions {
    std::string song;
    bool beats = false;
    std::string difficulty = "normal";
    unsigned seed = 1;
    std::string out;
    std::string content = "content";
};

// A bar on stderr that redraws in place, only when it is a terminal.
void ShowProgress(double fraction) {
    if (!::isatty(2)) return;
    // Adding 0.5 before the cast rounds to the nearest cell: a fraction of 0.25 gives 7.5 + 0.5,
    // so 8 of 30 cells.
    int filled = static_cast<int>(fraction * 30.0 + 0.5);
    // The precision cuts the bar to `filled` characters and the width pads it back to 30, so each
    // redraw covers the last one exactly.
    std::fprintf(stderr, "\r  analysing [%-30.*s] %3d%%", filled,
                 "==============================", static_cast<int>(fraction * 100.0 + 0.5));
    if (fraction >= 1.0) std::fprintf(stderr, "\n");
}
// The returned optional holds a value whenever this returns, as failure is thrown, so callers
// dereference it without a check.
std::optional<SongAnalysis> Analyse(const std::string& song) {
    SongAnalysisOptions options;
    options.progress = ShowProgress;
    std::string error;
    auto a = AnalyseSong(song, error, options);
    if (!a) throw AuthorError(error);
    return a;
}

void Write(const fs::path& file, const std::string& text) {
    // A returned value is the error text; an empty result means the file was written.
    if (auto error = AtomicFile::Write(file, text)) throw AuthorError(file.string() + ": " + *error);
}

// Lays a level out on the song, keeps the song beside the level's other music
// and writes the scene and the replay that wins it.
void Generate(const SongOptions& o) {
    // The options and the content folder are checked before the slow analysis, so a mistyped one
    // fails at once.
    auto difficulty = levelgen::ParseDifficulty(o.difficulty);
    if (!difficulty) throw AuthorError("--difficulty must be easy, normal or hard, not \"" + o.difficulty + "\"");
    fs::path out = o.out.empty() ? fs::path("Scenes") / fs::path(o.song).stem() : fs::path(o.out);
    // Scenes/Foo and Scenes/Foo.json both name the scene Foo.
    if (out.has_extension()) out.replace_extension();
    const std::string name = out.filename().string();
    // The parent must be exactly Scenes, so Scenes/a/b is refused: the bare name alone builds the
    // music, scene and replay paths below.
    if (name.empty() || out.parent_path() != "Scenes")
        throw AuthorError("--out must name a scene as Scenes/NAME, not \"" + o.out + "\"");
    const fs::path content = o.content;
    if (!fs::is_directory(content / "Scenes")) throw AuthorError(o.content + ": no Scenes folder; pass --content DIR");

    auto analysis = Analyse(o.song);
    levelgen::SongLevelOptions options;
    options.difficulty = *difficulty;
    options.seed = o.seed;
    options.scene = name;
    // Song.OGG is stored as NAME.ogg. The lambda takes unsigned char because std::tolower is
    // undefined for negative values.
    std::string ext = fs::path(o.song).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // The game plays WAV and Ogg Vorbis; other songs are kept decoded.
    const bool asItIs = PlaysAsItIs(o.song);
    options.music = "Music/" + name + (asItIs ? ext : ".wav");
    levelgen::SongLevel level;
    try {
        level = levelgen::GenerateSongLevel(*analysis, options);
    } catch (const levelgen::LayoutError& e) {
        throw AuthorError(o.song + ": " + e.message);
    }
    // Offsets are in seconds, hence the factor of 1000 in the message. Nothing has been written
    // yet when this throws.
    if (level.worstTapOffset > options.maxTapOffset)
        throw AuthorError(o.song + ": a required tap would sit " + std::to_string(level.worstTapOffset * 1000) +
                          " ms off the beat");

    std::error_code ec;
    fs::path clip = content / options.music;
    fs::create_directories(clip.parent_path(), ec);
    // Noted before the clip is written, so that a failed check removes only a clip this run
    // created.
    const bool newClip = !fs::exists(clip, ec);
    if (!asItIs) {
        if (std::string why = WriteSongAsWav(o.song, clip); !why.empty()) throw AuthorError(why);
    } else if (newClip || !fs::equivalent(clip, o.song, ec)) {
        // Not reached when the song given is the clip itself, as when regenerating from
        // content/Music/NAME.ogg; copying a file onto itself is an error.
        fs::copy_file(o.song, clip, fs::copy_options::overwrite_existing, ec);
        if (ec) throw AuthorError(clip.string() + ": " + ec.message());
    }
    // The level is played and checked before it takes its name, so a level
    // that cannot be won is never written.
    const fs::path scene = content / "Scenes" / (name + ".json");
    // The trial sits in the same folder as the final scene, so the rename below stays within one
    // file system.
    const fs::path trial = content / "Scenes" / ("." + name + ".trial.json");
    Write(trial, levelgen::SceneText(levelgen::WriteScene(level.planned, level.layout)));
    Resources::SetContentRoot(content);
    std::string fault = levelgen::VerifySongLevel(trial.string(), level);
    if (!fault.empty()) {
        // Errors from the clean-up go into `ec` and are not looked at, so the fault that matters
        // is the one reported.
        fs::remove(trial, ec);
        if (newClip) fs::remove(clip, ec);
        throw AuthorError(o.song + ": the level made from it fails its own test: " + fault);
    }
    // Replaces an earlier scene of the same name.
    fs::rename(trial, scene, ec);
    if (ec) throw AuthorError(scene.string() + ": " + ec.message());
    nlohmann::ordered_json replay = levelgen::WriteReplay(level.planned, level.layout);
    // The replay names the final scene, without extension, and not the trial file that was
    // checked.
    replay["level"] = "Scenes/" + name;
    fs::create_directories(content / "Replays", ec);
    Write(content / "Replays" / (name + ".json"), levelgen::ReplayText(replay));
    // The solver's view of it: whether a search over the steps wins it too, and
    // how much room the taps it finds have.
    SolveOptions solve;
    solve.beats = BeatGrid{level.planned.plan.tempo, 0.0, {}};
    // The outcome is only printed. A search that finds no win does not fail the command, since the
    // level has already passed its own check.
    SolveResult solved = SolveLevel(scene.string(), solve);
    if (solved.won) {
        int narrowest = 1 << 20;
        // The window counts the tap's own step as well as the slack on both sides: 2 early and 3
        // late make 6 steps, or 100 ms at 60 steps a second.
        for (const SolvedTap& t : solved.taps) narrowest = std::min(narrowest, t.early + t.late + 1);
        std::printf("solver: won with %zu taps; the tightest tap has a window of %d steps (%.0f ms)\n",
                    solved.taps.size(), narrowest, narrowest * 1000.0 / 60.0);
    } else {
        std::printf("solver: no win found within its limits (%s at %.1f s); the level's own taps win it\n",
                    solved.error.empty() ? solved.diedReason.c_str() : solved.error.c_str(), solved.diedTime);
    }
    // `winFrame` counts steps of 1/60 s, so 5400 prints as 90 s.
    std::printf(
        "%s: %.2f bpm, %s, seed %u: %zu taps over %.0f s, every tap within %.1f ms of the song's beat; "
        "checked and won by its replay\n",
        scene.c_str(), analysis->bpm, levelgen::DifficultyName(*difficulty), o.seed, level.tapTimes.size(),
        level.layout.winFrame / 60.0, level.worstTapOffset * 1000);
}
}  // namespace

// The "level" subcommand must already be on `app`, because get_subcommand throws when it is not
// found; call this after the function that adds it.
void AddSongCommands(CLI::App& app) {
    // The callbacks run during parsing, after this function has returned, so each holds a shared
    // pointer to keep the options alive.
    auto opts = std::make_shared<SongOptions>();
    CLI::App* song = app.add_subcommand("song", "Songs as the level generator hears them");
    song->require_subcommand(1);
    CLI::App* analyse = song->add_subcommand("analyse", "Print a song's tempo, beats, accents and loudness");
    analyse->add_option("SONG", opts->song, "A WAV, OGG, FLAC or MP3 file")->required();
    analyse->add_flag("--beats", opts->beats, "List every beat with its accent and loudness");
    analyse->callback([opts] {
        auto a = Analyse(opts->song);
        std::printf("%s: %.2f bpm, %zu beats over %.2f s, first beat at %.3f s, beat jitter %.1f ms, %zu onsets\n",
                    opts->song.c_str(), a->bpm, a->beats.size(), a->duration, a->beats.front(), a->beatJitter * 1000.0,
                    a->onsets.size());
        // The three arrays are read with one index, so accent and energy need an entry for every
        // beat.
        if (opts->beats)
            for (std::size_t i = 0; i < a->beats.size(); ++i)
                std::printf("%5zu %9.4f  accent %.2f  energy %.2f\n", i, a->beats[i], a->beatAccent[i],
                            a->beatEnergy[i]);
    });

    // Beside the other level commands.
    CLI::App* level = app.get_subcommand("level");
    CLI::App* generate = level->add_subcommand("generate", "Make a level from a song, with the replay that wins it");
    generate->add_option("SONG", opts->song, "A WAV, OGG, FLAC or MP3 file")->required();
    generate->add_option("--difficulty", opts->difficulty, "easy, normal or hard")->capture_default_str();
    generate->add_option("--seed", opts->seed, "Same song and seed, same level")->capture_default_str();
    generate->add_option("--out", opts->out, "Scene to write, Scenes/NAME (default: the song's name)");
    generate->add_option("--content", opts->content, "Content folder")->capture_default_str();
    generate->callback([opts] { Generate(*opts); });
}
