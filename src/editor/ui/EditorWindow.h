// The level editor in the game's window: Dear ImGui panels (menu, brush
// palette, timeline along z with the music's waveform and beat grid,
// inspector) over the game's own view of the level. Every edit goes through
// LevelEditor's commands.
#pragma once

#include <atomic>
#include <string>

struct EditorRunOptions {
    std::string scene;   // resource path ("Scenes/Level2") or a file
    std::string script;  // editor command lines run first (a scripted session)
    std::string screenshotPath;
    int frames = -1;
    const std::atomic<bool>* stop = nullptr;
};

// Runs the editor until its window closes; the content root must be set.
// Returns the process exit code.
int RunEditorWindow(const EditorRunOptions& options);
