// The fuzz targets without libFuzzer, for the normal build and CI: every file
// of the given folders (seeds and kept findings) is run once, then a fixed
// number of inputs made from them by simple deterministic mutations. A
// finding aborts, naming the input it came from.
//
//   fuzz_<target>_replay [--mutations N] FILE|FOLDER...
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// The input being run, written out by the handler when it aborts or crashes,
// so a finding of the mutation run can be kept in regressions/.
const Bytes* g_current = nullptr;
// Filled once in main before the handlers are installed, because formatting a path is not safe
// inside a signal handler.
char g_findingPath[4096];
// Says which input is running: a file path, or a mutation number with the index of its base input.
// It is rewritten before each run so that the handler only has to copy it out.
char g_source[4096];

// Uses plain open, write and close on buffers prepared beforehand, since the heap or stdio may be
// in a broken state when the signal arrives. With no current input it goes straight to the
// re-raise.
void OnFatal(int sig) {
    if (g_current) {
        int fd = ::open(g_findingPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            if (::write(fd, g_current->data(), g_current->size()) < 0) {
            }
            ::close(fd);
            const char note[] = "fuzz: the failing input (", note2[] = ") is in ";
            // The sizes less one leave out each literal's closing NUL. A failed write ends the
            // chain, and nothing more is tried.
            if (::write(2, note, sizeof note - 1) < 0 || ::write(2, g_source, std::strlen(g_source)) < 0 ||
                ::write(2, note2, sizeof note2 - 1) < 0 || ::write(2, g_findingPath, std::strlen(g_findingPath)) < 0 ||
                ::write(2, "\n", 1) < 0) {
            }
        }
    }
    // With the default action back in place, the second raise ends the process by the original
    // signal, so the caller still sees an abort or crash rather than a normal exit.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Must not be zero: the shifts and xors would then yield zero forever. All draws share this one
// stream, so an added or removed draw changes every later mutation.
std::uint64_t g_state = 0x9E3779B97F4A7C15ull;
std::uint64_t Next() {  // xorshift64*: the same inputs on every run
    g_state ^= g_state >> 12;
    g_state ^= g_state << 25;
    g_state ^= g_state >> 27;
    return g_state * 2685821657736338717ull;
}
// Gives 0 to n - 1. For n = 0 it returns 0 without dividing or using up a draw.
std::size_t Below(std::size_t n) { return n ? static_cast<std::size_t>(Next() % n) : 0; }

// Texts that often break readers of numbers, names and lengths.
const char* const kTokens[] = {"1e400",
                               "-1",
                               "2147483648",
                               "18446744073709551615",
                               "NaN",
                               "\"\"",
                               "null",
                               "[]",
                               "{}",
                               "\\u0000",
                               "..",
                               "/",
                               ",",
                               "\"",
                               "\n",
                               "\xff\xff\xff\x7f",
                               "\x00\x00\x00\x80"};

// Takes a copy, so the base input stays intact, and stacks one to four edits on it. Edits that
// need an existing byte do nothing on an empty buffer.
Bytes Mutate(Bytes b) {
    const int steps = 1 + static_cast<int>(Below(4));
    for (int s = 0; s < steps; ++s) {
        switch (Below(7)) {
            case 0:
                if (!b.empty()) b[Below(b.size())] ^= static_cast<std::uint8_t>(1u << Below(8));
                break;
            case 1:
                if (!b.empty()) b[Below(b.size())] = static_cast<std::uint8_t>(Next());
                break;
            case 2:
                b.insert(b.begin() + static_cast<long>(Below(b.size() + 1)), static_cast<std::uint8_t>(Next()));
                break;
            case 3:
                if (!b.empty()) {
                    // The length is capped by what is left: with 10 bytes and at = 7, n is 1 to 3,
                    // so the erase never passes the end.
                    std::size_t at = Below(b.size()), n = 1 + Below(std::min<std::size_t>(16, b.size() - at));
                    b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
                }
                break;
            case 4:
                // The new size is at most the old one, so this only truncates, possibly to
                // nothing.
                b.resize(Below(b.size() + 1));
                break;
            case 5: {
                const char* t = kTokens[Below(std::size(kTokens))];
                // A token that begins with NUL measures 0 and goes in as that single byte.
                std::size_t n = std::strlen(t) ? std::strlen(t) : 1;
                b.insert(b.begin() + static_cast<long>(Below(b.size() + 1)), t, t + n);
                break;
            }
            default:
                if (!b.empty()) {
                    std::size_t at = Below(b.size()), n = 1 + Below(std::min<std::size_t>(64, b.size() - at));
                    // Copied out first, because a vector's insert may not take a range from the
                    // vector itself.
                    Bytes copy(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
                    b.insert(b.begin() + static_cast<long>(Below(b.size() + 1)), copy.begin(), copy.end());
                }
        }
    }
    return b;
}

// A file named directly is taken even if its name starts with a dot; inside folders such files are
// skipped. A path that is neither file nor folder adds nothing.
void Collect(const std::filesystem::path& p, std::vector<std::filesystem::path>& out) {
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
        for (auto& e : std::filesystem::recursive_directory_iterator(p, ec))
            if (e.is_regular_file(ec) && e.path().filename().string()[0] != '.') out.push_back(e.path());
    } else if (std::filesystem::is_regular_file(p, ec)) {
        out.push_back(p);
    }
}
}  // namespace

int main(int argc, char** argv) {
    long mutations = 0;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mutations") == 0 && i + 1 < argc)
            mutations = std::strtol(argv[++i], nullptr, 10);
        else
            Collect(argv[i], files);
    }
    // Folder iteration has no fixed order, and mutations pick their base by index, so repeatable
    // runs depend on this sort.
    std::sort(files.begin(), files.end());
    std::snprintf(g_findingPath, sizeof g_findingPath, "%s/hopbeat-fuzz-finding-%d.bin",
                  std::filesystem::temp_directory_path().c_str(), static_cast<int>(::getpid()));
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnFatal);
    std::vector<Bytes> inputs;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        Bytes b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (std::getenv("HOPBEAT_FUZZ_VERBOSE")) std::fprintf(stderr, "input %s\n", f.c_str());
        std::snprintf(g_source, sizeof g_source, "%s", f.c_str());
        g_current = &b;
        LLVMFuzzerTestOneInput(b.data(), b.size());
        // Moved only after the run, as the target and the handler both read b until then.
        inputs.push_back(std::move(b));
    }
    // Mutations need at least one base to index; without files they grow from an empty input.
    if (inputs.empty()) inputs.emplace_back();
    for (long m = 0; m < mutations; ++m) {
        const std::size_t from = Below(inputs.size());
        // The result is not added to inputs, so mutations do not build on one another.
        Bytes b = Mutate(inputs[from]);
        // Said before the run, so an abort shows which input and step it was.
        if (std::getenv("HOPBEAT_FUZZ_VERBOSE")) std::fprintf(stderr, "mutation %ld of input %zu\n", m, from);
        std::snprintf(g_source, sizeof g_source, "mutation %ld of input %zu", m, from);
        g_current = &b;
        LLVMFuzzerTestOneInput(b.data(), b.size());
    }
    // The last buffer is gone by now, so a crash during exit must not try to save it.
    g_current = nullptr;
    std::printf("%zu inputs and %ld mutations ran without a finding\n", files.size(), mutations);
    return 0;
}
