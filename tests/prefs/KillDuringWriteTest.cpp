// Kills a writer at random moments and checks that the file on disk is always
// a complete state: the last one the writer finished, or the one it was writing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "support/TempFolder.h"

namespace {
constexpr int kFill = 200;  // a file of some kilobytes, so a write takes a while
// About 15 s: short enough for every test run.
constexpr int kRounds = 1000;

std::string FillKey(int i) { return "Fill" + std::to_string(i); }

// Reports each finished step through `out`; a step is "Counter" = n and then
// "Echo" = n, each persisted on its own.
[[noreturn]] void Writer(const std::filesystem::path& file, int out) {
    PreferenceStore store(file);
    for (;;) {
        int n = store.GetInt("Counter") + 1;
        store.SetInt("Counter", n);
        store.SetInt("Echo", n);
        if (!store.Save()) ::_exit(3);
        if (::write(out, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(4);
    }
}

// Reads whole ints until the writer's end is closed; returns the last, or `none`.
int LastReported(int in, int none) {
    int last = none, n = 0;
    while (::read(in, &n, sizeof n) == static_cast<ssize_t>(sizeof n)) last = n;
    return last;
}
}  // namespace

TEST(PreferenceStoreCrash, KilledWriterNeverLeavesAPartialFile) {
    TempFolder dir;
    const auto file = dir / "prefs.json";
    {
        PreferenceStore seed(file);
        for (int i = 0; i < kFill; ++i) seed.SetInt(FillKey(i), i * 7919);
        seed.SetInt("Counter", 0);
        seed.SetInt("Echo", 0);
    }
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(0, 3000);

    int done = 0;  // the last step known to be on disk
    int caughtBetween = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            Writer(file, fds[1]);
        }
        ::close(fds[1]);
        // Wait for a first finished step so that the kill lands among writes.
        int first = 0;
        bool started = ::read(fds[0], &first, sizeof first) == static_cast<ssize_t>(sizeof first);
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        int last = LastReported(fds[0], started ? first : done);
        ::close(fds[0]);
        ASSERT_TRUE(started) << "the writer stopped on its own, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        nlohmann::json doc;
        ASSERT_NO_THROW(doc = nlohmann::json::parse(TempFolder::ReadText(file)));
        ASSERT_TRUE(doc.is_object());
        ASSERT_EQ(doc.size(), static_cast<std::size_t>(kFill + 2));
        for (int i = 0; i < kFill; ++i) ASSERT_EQ(doc.value(FillKey(i), -1), i * 7919) << FillKey(i);
        const int counter = doc.at("Counter").get<int>();
        const int echo = doc.at("Echo").get<int>();
        // Finished steps are never lost; at most the step in hand is half done.
        ASSERT_GE(echo, last);
        ASSERT_LE(counter, last + 1);
        ASSERT_TRUE(echo == counter || echo == counter - 1) << "Counter " << counter << ", Echo " << echo;
        if (echo != counter) ++caughtBetween;

        CaptureLog log;
        PreferenceStore reopened(file);
        ASSERT_TRUE(log.lines.empty()) << log.lines.front().text;
        ASSERT_EQ(reopened.GetInt("Counter"), counter);
        ASSERT_GT(counter, done);
        done = echo;
        // The killed writer's temporary file is removed by the next start.
        ASSERT_LE(dir.OtherNames("prefs.json").size(), 1u);
    }
    RecordProperty("KilledBetweenCounterAndEcho", caughtBetween);
}
