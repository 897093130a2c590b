// Shared by the benchmarks: the shipped content, a quiet log, a level loaded
// into its own World, and a count of heap allocations.
#pragma once

#include <atomic>
#include <cstddef>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "LevelGen.h"
#include "app/DataModuleManager.h"
#include "app/EventSystemManager.h"
#include "app/StateManager.h"
#include "app/ViewModuleManager.h"
#include "platform/Log.h"
#include "platform/ObjectPool.h"
#include "platform/PreferenceStore.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/SceneManager.h"
#include "platform/World.h"

namespace Bench {

// Heap allocations so far, counted by a benchmark program that replaces the
// global operator new (bench/simulation.cpp does).
inline std::atomic<long long>& Allocations() {
    static std::atomic<long long> n{0};
    return n;
}

// The same, with the blocks scene objects and components take from their
// pool (which the replaced operator new does not see).
inline long long HeapAllocations() { return Allocations().load(std::memory_order_relaxed) + ObjectPool::Allocations(); }

inline std::string Content() { return HOPBEAT_BENCH_CONTENT_DIR; }

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Swallows the log so that benchmark output stays readable.
class QuietLog : public LogSink {
public:
    QuietLog() { Log::AddSink(this); }
    ~QuietLog() override { Log::RemoveSink(this); }
    void Write(LogLevel, std::string_view) override {}
};

inline void ResetApp() {
    EventSystemManager::Instance().ResetForTesting();
    StateManager::Instance().ResetForTesting();
    ViewModuleManager::Instance().ResetForTesting();
    DataModuleManager::Instance().ResetForTesting();
}

// A level scene's text built into a fresh World, the way a level is loaded.
struct LoadedLevel {
    QuietLog quiet;
    PreferenceStore prefs;
    PreferenceStore* previousPrefs;
    std::unique_ptr<World> world;

    explicit LoadedLevel(const std::string& text, const std::string& name = "Generated") {
        previousPrefs = PreferenceStore::SetCurrent(&prefs);
        ResetApp();
        Resources::SetContentRoot(Content());
        world = std::make_unique<World>();
        SceneFile::BuildScene(*world, SceneFile::Parse(text, name), name, world->scenes().activeSceneHandle());
    }
    ~LoadedLevel() {
        world.reset();
        ResetApp();
        PreferenceStore::SetCurrent(previousPrefs);
    }
};

}  // namespace Bench
