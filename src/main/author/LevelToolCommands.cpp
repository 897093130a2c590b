#include "main/author/LevelToolCommands.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "leveltools/LevelCheck.h"
#include "main/author/AuthorError.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;

namespace {
struct ToolOptions {
    std::string scene, out, content, map, base;
    double beatToleranceMs = 50;
    double tempo = 0, offset = 0;
    bool strict = false, layout = false;
};

// Scenes live in <content>/Scenes/, so that is the default content root.
void SetContentFor(const std::string& file, const std::string& content) {
    if (!content.empty()) {
        Resources::SetContentRoot(content);
        return;
    }
    fs::path folder = fs::absolute(file).parent_path();
    if (folder.filename() != "Scenes")
        throw AuthorError(file + ": not in a Scenes folder of a content root; pass --content DIR");
    Resources::SetContentRoot(folder.parent_path());
}

int Check(const ToolOptions& o, CLI::App* cmd) {
    SetContentFor(o.scene, o.content);
    CheckOptions c;
    c.beatToleranceMs = o.beatToleranceMs;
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
    return errors > 0 || (o.strict && warnings > 0) ? 1 : 0;
}
}  // namespace

void AddLevelToolCommands(CLI::App& app) {
    CLI::App* level = app.get_subcommand("level");
    auto o = std::make_shared<ToolOptions>();

    CLI::App* check = level->add_subcommand("check", "Check a level scene: faults the game relies on, design lints");
    check->add_option("scene", o->scene, "Level scene file, e.g. content/Scenes/Level1.json")->required();
    check->add_option("--content", o->content, "Content root (default: the folder above the scene's Scenes/)");
    check
        ->add_option("--beat-tolerance", o->beatToleranceMs,
                     "Milliseconds a needed tap may lie off the beat before it is linted")
        ->check(CLI::Range(0.0, 1000.0));
    check->add_option("--tempo", o->tempo, "Beats per minute (default: the level's music recipe)")
        ->check(CLI::Range(1.0, 1000.0));
    check->add_option("--offset", o->offset, "Seconds of music time of beat 0 (default 0)");
    check->add_flag("--layout", o->layout, "Print the path as the lints measure it");
    check->add_flag("--strict", o->strict, "Warnings fail the check too");
    check->callback([o, check] {
        if (int code = Check(*o, check)) throw CLI::RuntimeError(code);
    });
}
