/*
 * Puts check, solve and rebuild under the existing "level" command and turns their parsed options
 * into calls on the level tools. Each callback hands the shared ToolOptions to its function, which
 * settles the content root first, then runs the tool and prints the outcome. Two kinds of failure
 * are kept apart: work that cannot be done throws AuthorError, while a failed check or a level
 * without winning taps is printed as a result and returns 1, which the callback turns into the
 * exit status.
 */
#include "main/author/LevelToolCommands.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "leveltools/LevelCheck.h"
#include "leveltools/LevelRebuild.h"
#include "leveltools/LevelSolver.h"
#include "main/author/AuthorError.h"
#include "platform/AtomicFile.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;

namespace {
// Check and solve bind --tempo and --offset to the same fields, which works because "level" takes
// exactly one subcommand per run. Solve copies maxEvaluations, jobs, windowLimit and startFrame
// every time, so the defaults here win over those in SolveOptions and ReplayPlan.
struct ToolOptions {
    std::string scene, out, content, map, base;
    double beatToleranceMs = 50;
    double tempo = 0, offset = 0;
    bool strict = false, layout = false;
    int maxEvaluations = 20000, jobs = 4, windowLimit = 20;
    long long startFrame = 200;
};

// `f` must hold exactly one conversion, for a double. Results longer than 47 characters are cut.
std::string Fmt(const char* f, double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Scenes live in <content>/Scenes/, so that is the default content root.
void SetContentFor(const std::string& file, const std::string& content) {
    if (!content.empty()) {
        Resources::SetContentRoot(content);
        return;
    }
    // For content/Scenes/Level1.json the folder is content/Scenes and the root becomes content.
    // The file itself is not opened here.
    fs::path folder = fs::absolute(file).parent_path();
    if (folder.filename() != "Scenes")
        throw AuthorError(file + ": not in a Scenes folder of a content root; pass --content DIR");
    Resources::SetContentRoot(folder.parent_path());
}

// Returns the exit status: 1 when the check fails, else 0.
int Check(const ToolOptions& o, CLI::App* cmd) {
    SetContentFor(o.scene, o.content);
    CheckOptions c;
    c.beatToleranceMs = o.beatToleranceMs;
    // Asks whether the option was given instead of looking at its value, since --offset 0 is a
    // real choice. When it is absent, the field stays as CheckOptions sets it up.
    if (cmd->count("--tempo")) c.tempo = o.tempo;
    if (cmd->count("--offset")) c.offset = o.offset;
    if (o.layout) std::cout << DescribeLayout(o.scene);
    LevelMessages messages = CheckLevel(o.scene, c);
    int errors = 0, warnings = 0;
    for (const LevelMessage& m : messages) {
        std::cout << m.Format() << "\n";
        (m.severity == LevelMessage::Severity::Error ? errors : warnings)++;
    }
    std::cout << o.scene << ": " << errors << " errors, " << warnings << " warnings\n";
    // With no errors and 2 warnings this gives 0, or 1 under --strict. Errors give 1 either way.
    return errors > 0 || (o.strict && warnings > 0) ? 1 : 0;
}
// Returns 0 for a win and 1 when the search ends without one. A level that cannot run at all
// throws instead.
int Solve(const ToolOptions& o, CLI::App* cmd) {
    SetContentFor(o.scene, o.content);
    SolveOptions so;
    so.maxEvaluations = o.maxEvaluations;
    so.jobs = o.jobs;
    so.windowLimit = o.windowLimit;
    // The offset counts only together with a tempo. Without --tempo `beats` stays empty and the
    // solver falls back to the level's music recipe.
    if (cmd->count("--tempo")) so.beats = BeatGrid{o.tempo, o.offset, ""};
    SolveResult r = SolveLevel(o.scene, so);
    // Tested before `won`, which is false by default and would make a level that never ran look
    // like a failed search.
    if (!r.error.empty()) throw AuthorError(o.scene + ": the level cannot run: " + r.error);
    if (!r.won) {
        std::cout << o.scene << ": no winning taps found (" << r.evaluations << " runs tried); the search died at z "
                  << Fmt("%.2f", r.diedZ) << " (run step " << r.diedFrame << ", " << Fmt("%.3f", r.diedTime)
                  << " s of music), where the role " << r.diedReason << "\n";
        // Leaves before the replay step, so a file already at --out stays as it was.
        return 1;
    }
    std::cout << o.scene << ": won at run step " << r.winFrame << " with " << r.taps.size() << " taps ("
              << r.evaluations << " runs tried)";
    if (r.beats) std::cout << ", beat grid " << Fmt("%g", r.beats->tempo) << " bpm";
    std::cout << "\n";
    std::cout << "  step      z   music s   off beat ms   window (steps early/late)\n";
    for (const SolvedTap& t : r.taps) {
        char line[160];
        // The offset is turned from seconds into milliseconds with its sign kept: -0.012 prints as
        // -12, a tap ahead of the beat. A window of 3 early and 5 late prints as -3/+5.
        std::snprintf(line, sizeof line, "  %4lld %7.2f %9.3f %+12.0f   -%d/+%d\n", t.frame, t.z, t.musicTime,
                      t.beatOffset * 1000, t.early, t.late);
        std::cout << line;
    }
    if (!o.out.empty()) {
        ReplayPlan plan;
        // The file name without folder and extension, "Level1" for content/Scenes/Level1.json, is
        // the scene name that the level number is looked up by.
        plan.scene = fs::path(o.scene).stem().string();
        plan.levelNum = LevelNumberForScene(plan.scene);
        // The button position and the tail after the win keep the defaults of ReplayPlan.
        plan.startFrame = o.startFrame;
        if (auto why = AtomicFile::Write(o.out, SolutionReplayJson(r, plan)))
            throw AuthorError(o.out + ": not written: " + *why);
        std::cout << o.out << ": replay written";
        if (!plan.levelNum) std::cout << " (no level number plays " << plan.scene << "; no prefs in it)";
        std::cout << "\n";
    }
    return 0;
}
// Has no status to return: it either finishes or throws AuthorError. When both --content and
// --base are given, the first sets the content root and the second still serves as the base scene.
void Rebuild(const ToolOptions& o) {
    // Map tables sit anywhere; the templates come from the content root.
    if (!o.content.empty())
        Resources::SetContentRoot(o.content);
    else if (!o.base.empty())
        SetContentFor(o.base, "");
    else
        throw AuthorError("level rebuild needs --content DIR or --base SCENE to find the brush templates");
    // Stays unset without --base, so RebuildLevel can tell "no base scene" from a path.
    std::optional<std::string> base;
    if (!o.base.empty()) base = o.base;
    RebuildResult r = RebuildLevel(o.map, base);
    if (!r.error.empty()) throw AuthorError(r.error);
    // Without --out the scene goes to stdout alone. The summary is skipped so that redirected
    // output holds nothing but the scene.
    if (o.out.empty()) {
        std::cout << r.sceneJson;
        return;
    }
    if (auto why = AtomicFile::Write(o.out, r.sceneJson)) throw AuthorError(o.out + ": not written: " + *why);
    std::cout << o.out << ": " << r.grids << " grids, " << r.elements << " elements";
    if (r.withoutBrush) std::cout << " (" << r.withoutBrush << " brushless triggers with a plain 1x1x1 collider)";
    std::cout << "\n";
}
}  // namespace

void AddLevelToolCommands(CLI::App& app) {
    // Finds the group that AddLevelDataCommands made; CLI11 throws here if that has not run yet.
    CLI::App* level = app.get_subcommand("level");
    // Replaces the description given when the group held only export.
    level->description("Levels: export a scene to its map table, check, solve and rebuild");
    auto o = std::make_shared<ToolOptions>();

    CLI::App* check = level->add_subcommand("check", "Check a level scene: faults the game relies on, design lints");
    check->add_option("scene", o->scene, "Level scene file, e.g. content/Scenes/Level1.json")->required();
    check->add_option("--content", o->content, "Content root (default: the folder above the scene's Scenes/)");
    check
        ->add_option("--beat-tolerance", o->beatToleranceMs,
                     "Milliseconds a needed tap may lie off the beat before it is linted")
        ->check(CLI::Range(0.0, 1000.0));
    // The range is tested only on a value that was typed, so the default tempo of 0 does not trip
    // it.
    check->add_option("--tempo", o->tempo, "Beats per minute (default: the level's music recipe)")
        ->check(CLI::Range(1.0, 1000.0));
    check->add_option("--offset", o->offset, "Seconds of music time of beat 0 (default 0)");
    check->add_flag("--layout", o->layout, "Print the path as the lints measure it");
    check->add_flag("--strict", o->strict, "Warnings fail the check too");
    CLI::App* solve = level->add_subcommand("solve", "Find taps that win a level and write them as a replay");
    solve->add_option("scene", o->scene, "Level scene file")->required();
    solve->add_option("--out", o->out, "Replay file to write (plays from start-up)");
    solve->add_option("--content", o->content, "Content root (default: the folder above the scene's Scenes/)");
    solve->add_option("--tempo", o->tempo, "Beats per minute to prefer taps on (default: the music recipe)")
        ->check(CLI::Range(1.0, 1000.0));
    solve->add_option("--offset", o->offset, "Seconds of music time of beat 0, with --tempo");
    solve->add_option("--max-runs", o->maxEvaluations, "Give up after this many tried runs")
        ->check(CLI::PositiveNumber);
    solve->add_option("--jobs", o->jobs, "Window probes run at once")->check(CLI::Range(1, 64));
    solve->add_option("--window", o->windowLimit, "Steps each way probed for every tap's window")
        ->check(CLI::Range(0, 600));
    solve->add_option("--start-frame", o->startFrame, "Replay frame the start button is pressed in")
        ->check(CLI::Range(1, 100000));
    // CLI11 carries the code out of parsing as an exception, and a 0 simply returns. The raw
    // `solve` pointer is needed for count() and stays valid because the parser owns its
    // subcommands.
    solve->callback([o, solve] {
        if (int code = Solve(*o, solve)) throw CLI::RuntimeError(code);
    });

    CLI::App* rebuild = level->add_subcommand("rebuild", "Make a level scene back from its exported map table");
    rebuild->add_option("map", o->map, "Map table written by level export (encoded or --json)")->required();
    rebuild->add_option("--out", o->out, "Scene file to write (default: print it)");
    rebuild->add_option("--base", o->base,
                        "Level scene whose grid group object is replaced by the rebuilt one (camera, music, role "
                        "and scenery come from it)");
    rebuild->add_option("--content", o->content, "Content root (default: the one of --base)");
    rebuild->callback([o] { Rebuild(*o); });

    check->callback([o, check] {
        if (int code = Check(*o, check)) throw CLI::RuntimeError(code);
    });
}
