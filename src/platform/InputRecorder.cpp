/*
 * Turns the events that a world's steps apply into a list of presses, each with its first step and
 * its release step. Attach hooks Record into the world, Record opens a press on a down event and
 * closes it on the up event of the same name, and Slice copies out a range of steps with new frame
 * numbers.
 */
#include "platform/InputRecorder.h"

#include "platform/World.h"

void InputRecorder::Attach(World& world) {
    Detach();
    m_world = &world;
    // The hook holds a bare `this`, so the recorder must detach, as its destructor does, before it
    // goes away.
    world.onInput = [this, chained = std::move(world.onInput)](World& w, const std::vector<InputEvent>& events) {
        Record(w, events);
        if (chained) chained(w, events);
    };
}

void InputRecorder::Detach() {
    if (!m_world) return;
    m_world->onInput = nullptr;
    m_world = nullptr;
}

// Both go together, since m_open holds indices into m_presses.
void InputRecorder::Clear() {
    m_presses.clear();
    m_open.clear();
}

void InputRecorder::Record(World& world, const std::vector<InputEvent>& events) {
    const long long step = world.stepNumber();
    auto canvas = [&](const InputEvent& e) -> std::optional<Vec2> {
        if (e.canvas) return e.canvas;
        if (e.window) return world.WindowToCanvas(*e.window);
        return std::nullopt;
    };
    for (const InputEvent& e : events) {
        bool isKey = e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::KeyUp;
        const std::string& name = isKey ? e.key : std::string();
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
            case InputEvent::Kind::KeyDown: {
                ReplayPress p;
                p.frame = step;
                p.key = name;
                if (!isKey) p.canvas = canvas(e);
                m_open[name] = m_presses.size();
                m_presses.push_back(std::move(p));
                break;
            }
            case InputEvent::Kind::PointerUp:
            case InputEvent::Kind::KeyUp: {
                auto it = m_open.find(name);
                // The press began before recording or before a Clear, so its release has nothing
                // to close.
                if (it == m_open.end()) break;
                ReplayPress& p = m_presses[it->second];
                p.release = step;
                if (!isKey) p.releaseCanvas = canvas(e);
                m_open.erase(it);
                break;
            }
            case InputEvent::Kind::PointerMove:
                break;
        }
    }
}

std::vector<ReplayPress> InputRecorder::Slice(long long from, long long to, long long firstFrame) const {
    std::vector<ReplayPress> out;
    const long long shift = firstFrame - from;
    for (const ReplayPress& p : m_presses) {
        if (p.frame < from || p.frame > to) continue;
        ReplayPress q = p;
        q.frame += shift;
        // 0 means not released within the slice. With from = 100, to = 200 and firstFrame = 1 the
        // shift is -99: a release at 150 becomes 51, one at 205 becomes 0.
        if (q.release) q.release = p.release <= to ? p.release + shift : 0;
        out.push_back(std::move(q));
    }
    return out;
}
