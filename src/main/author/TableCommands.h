// "table build" and "table dump".
#pragma once

#include <CLI/CLI.hpp>

void AddTableCommands(CLI::App& app);
