// "level export" (a level scene to its level map table) and "bson dump"
// (encoded bytes as readable JSON).
#pragma once

#include <CLI/CLI.hpp>

void AddLevelDataCommands(CLI::App& app);
