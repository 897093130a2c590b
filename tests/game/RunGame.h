// Runs the built `hopbeat` executable and collects what it printed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

struct GameRun {
    int exitCode = -1;
    std::vector<std::string> out;  // stdout lines
    std::string err;
};

// One folder for the whole test program, removed when it exits.
inline std::string TempPath(const std::string& name) {
    static TempFolder folder;
    return (folder.Path() / name).string();
}

// A whole shell command (environment settings first, then the program).
inline GameRun RunGameCommand(const std::string& command) {
    std::string errFile = TempPath("stderr.txt");
    std::string cmd = command + " 2>" + errFile;
    GameRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::string all;
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) all.append(buf, n);
    int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(all);
    for (std::string l; std::getline(lines, l);) r.out.push_back(l);
    std::ifstream e(errFile);
    std::ostringstream es;
    es << e.rdbuf();
    r.err = es.str();
    return r;
}

inline GameRun RunGame(const std::string& args) {
    return RunGameCommand(std::string(HOPBEAT_BUILD_DIR) + "/hopbeat " + args);
}

inline bool HasLine(const GameRun& r, const std::string& line) {
    for (auto& l : r.out)
        if (l == line) return true;
    return false;
}

inline long IndexOf(const GameRun& r, const std::string& line) {
    for (std::size_t i = 0; i < r.out.size(); ++i)
        if (r.out[i] == line) return static_cast<long>(i);
    return -1;
}
