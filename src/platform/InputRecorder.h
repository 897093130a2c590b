// Records the input a world's steps apply, as replay presses by step, so a
// run can be played again exactly (positions kept on the reference canvas,
// which does not depend on the window's size).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Replay.h"

class World;

class InputRecorder {
public:
    // Chains onto `world.onInput`; the hook is put back by Detach.
    void Attach(World& world);
    void Detach();
    ~InputRecorder() { Detach(); }

    void Record(World& world, const std::vector<InputEvent>& events);
    // Presses by absolute step number (World::stepNumber).
    const std::vector<ReplayPress>& presses() const { return m_presses; }
    // The presses from step `from` to `to` (inclusive), renumbered so that
    // step `from` becomes frame `firstFrame`.
    std::vector<ReplayPress> Slice(long long from, long long to, long long firstFrame = 1) const;
    void Clear();

private:
    World* m_world = nullptr;
    std::vector<ReplayPress> m_presses;
    // Presses not let go yet, by key ("" for the pointer).
    std::map<std::string, std::size_t> m_open;
};
