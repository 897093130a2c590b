// "song analyse": what the level generator hears in a song (tempo, beats,
// accents, loudness), for a designer to check before generating from it.
#pragma once

#include <CLI/CLI.hpp>

void AddSongCommands(CLI::App& app);
