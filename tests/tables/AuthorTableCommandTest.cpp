// The authoring tool's table commands, run as the build runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "TableTestSupport.h"

namespace {
const std::filesystem::path kAuthor = std::filesystem::path(HOPBEAT_BUILD_DIR) / "hopbeat-author";

// `status` is the exit code, or -1 when the command could not be started or did not exit normally,
// for instance when a signal ended it.
struct CommandRun {
    int status;
    std::string output;  // stdout, then stderr
};

// Runs the tool through the shell. `args` is pasted in as it stands, so callers quote their paths
// with Quoted(). Only stdout comes through the pipe; stderr goes to `errFile`, which the
// redirection truncates on each run, and is appended once the process has ended.
CommandRun Author(const std::string& args, const std::filesystem::path& errFile) {
    const std::string command = "'" + kAuthor.string() + "' " + args + " 2>'" + errFile.string() + "'";
    CommandRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.output.append(buf, n);
    // The pipe has been drained to its end by now, so the child cannot be stuck writing to it
    // while pclose() waits.
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output += ReadText(errFile);
    return run;
}

class AuthorTableCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp() keeps the test body from running, so a build without the tool reports
        // skipped tests rather than failed ones.
        if (!std::filesystem::exists(kAuthor)) GTEST_SKIP() << kAuthor << " is not built";
    }
    std::string Quoted(const std::filesystem::path& p) const { return "'" + p.string() + "'"; }
    TempFolder folder;
    // Has to stay below `folder`: members are initialised in declaration order and this one uses
    // its path.
    std::filesystem::path err = folder.Path() / "stderr.txt";
};

TEST_F(AuthorTableCommand, BuildsAndDumpsATable) {
    // The comma inside `a, b` forces quotes around that field, and the dump must write the same
    // quotes for the final comparison to hold.
    const std::string csv = "id,notes,levelName,titleName,isShow\n10000,\"a, b\",Level1,2001,1\n";
    WriteAll(folder.Path() / "in.csv", csv);
    // The `out` folder does not exist yet, so a successful build has to create it.
    const auto out = folder.Path() / "out" / "Levels_table";
    const CommandRun build =
        Author("table build " + Quoted(folder.Path() / "in.csv") + " " + Quoted(out) + " --record Levels_table", err);
    EXPECT_EQ(build.status, 0) << build.output;
    EXPECT_EQ(build.output, "");
    const CommandRun dump = Author("table dump " + Quoted(out) + " --record Levels_table", err);
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.output, csv);
}

TEST_F(AuthorTableCommand, FailuresGoToStderrWithANonZeroStatus) {
    WriteAll(folder.Path() / "bad.csv", std::string("id,notes,levelName,titleName,isShow\n1,a,b,c,1\n"));
    const auto out = folder.Path() / "Levels_table";
    const CommandRun build =
        Author("table build " + Quoted(folder.Path() / "bad.csv") + " " + Quoted(out) + " --record Levels_table", err);
    EXPECT_NE(build.status, 0);
    EXPECT_NE(build.output.find("bad.csv:2:4: titleName: \"c\" is not a 32-bit integer"), std::string::npos)
        << build.output;
    EXPECT_FALSE(std::filesystem::exists(out));

    const CommandRun unknown = Author("table build x y --record Nope", err);
    EXPECT_NE(unknown.status, 0);
    EXPECT_NE(unknown.output.find("Nope"), std::string::npos) << unknown.output;

    // The header promises three records but one follows, so the dump prints row 1 and then fails
    // on record 2.
    WriteAll(out, TableFile(3, {LevelRow(1, "", "Login", 0, 0)}));
    const CommandRun dump = Author("table dump " + Quoted(out) + " --record Levels_table", err);
    EXPECT_NE(dump.status, 0);
    EXPECT_NE(dump.output.find("id,notes,levelName,titleName,isShow\n1,,Login,0,0\n"), std::string::npos)
        << dump.output;
    EXPECT_NE(dump.output.find("record 2 of 3"), std::string::npos) << dump.output;

    EXPECT_NE(Author("", err).status, 0) << "a subcommand is required";
}
}  // namespace

// Every command that reads a file says which one when it is given a folder.
TEST_F(AuthorTableCommand, AFolderWhereAFileBelongsIsNamed) {
    const std::filesystem::path dir = folder.Path() / "Scenes" / "Level.json";
    // Makes `Level.json` itself a directory, so a path that looks like a file leads to a folder.
    std::filesystem::create_directories(dir);
    for (const std::string& command :
         {"table dump --record Levels_table " + Quoted(dir),
          "table build --record Levels_table " + Quoted(dir) + " " + Quoted(folder.Path() / "out"),
          "bson dump " + Quoted(dir), "level export " + Quoted(dir) + " " + Quoted(folder.Path() / "o")}) {
        const CommandRun run = Author(command, err);
        EXPECT_NE(run.status, 0) << command;
        EXPECT_NE(run.output.find(dir.string() + ": is a folder"), std::string::npos) << command << "\n" << run.output;
        // Only the build command is given this path; it must fail before creating its output.
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out")) << command;
    }
}
