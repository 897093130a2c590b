// Waiting routines: C++20 coroutines owned by a component's scene object.
//
//   Routine Sequence() { co_await WaitSeconds{1.0f}; DoThing(); }
//   StartCoroutine(Sequence());
//
// A routine runs at once up to its first wait, then resumes in the routine phase
// of the first frame whose scaled game time has reached the wait's end. It is
// destroyed (never resumed again) when its object is destroyed.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

class Routine {
public:
    struct promise_type {
        double wakeTime = 0;  // game time (scaled) or real time, see realTime
        bool realTime = false;
        bool nextFrame = false;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_h(h) {}
    Routine(Routine&& o) noexcept : m_h(std::exchange(o.m_h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_h) m_h.destroy();
            m_h = std::exchange(o.m_h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (m_h) m_h.destroy();
    }
    Handle Release() { return std::exchange(m_h, {}); }

private:
    Handle m_h;
};

// Waits `seconds` of scaled game time.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits `seconds` of real time, whatever the time scale.
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes in the next frame's routine phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
