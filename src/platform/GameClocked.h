// A component whose look follows a clock of its own on game time (clip
// players, particles, tweens). Its clock can be saved and put back, so a run
// carried back to an earlier moment (a practice checkpoint) shows them as
// they were then, in time with the music.
#pragma once

#include <any>

class GameClocked {
public:
    virtual ~GameClocked() = default;
    // Empty when there is nothing to keep (a tween on real time).
    virtual std::any SaveClock() const = 0;
    // Takes what SaveClock gave; anything else is ignored.
    virtual void RestoreClock(const std::any& saved) = 0;
};
