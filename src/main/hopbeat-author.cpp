// The level designer's command line. Each group of subcommands adds itself
// from its own file in main/author/.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "main/author/LevelDataCommands.h"
#include "main/author/LevelToolCommands.h"
#include "main/author/SongCommands.h"
#include "main/author/TableCommands.h"

int main(int argc, char** argv) {
    CLI::App app{"hopbeat-author: build and check the game's content"};
    app.require_subcommand(1);
    AddTableCommands(app);
    AddLevelDataCommands(app);
    AddLevelToolCommands(app);
    AddSongCommands(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const std::exception& e) {
        std::cerr << "hopbeat-author: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
