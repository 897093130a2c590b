#pragma once

namespace CLI {
class App;
}

// `level check`, `level solve` and `level rebuild`, added to the "level" group.
void AddLevelToolCommands(CLI::App& app);
