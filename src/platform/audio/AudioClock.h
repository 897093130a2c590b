// What the listener hears of a stream, from the audio callback's bookkeeping.
// The callback fills one buffer at a time; a buffer filled at time T starts
// to sound about one buffer later (the one before it is still playing). In
// between callbacks the position moves on with the clock, so it is smooth
// even though callbacks come in bursts; it never goes back, holds at the
// start until sound comes out, and does not run past what has been written
// while a callback is merely late. When callbacks stop altogether (the device
// was unplugged) it goes on with the clock, so the game is not held up by
// music nobody can hear. Not thread-safe: the device guards it.
#pragma once

#include <cstdint>

class AudioClock {
public:
    // A new stream starts at `startSeconds` of its clip, at time `now`.
    void Start(double startSeconds, int sampleRate, double now);
    // The callback at time `now` is about to fill `bufferFrames` frames, of
    // which the first is the `framesBefore`-th written since Start.
    void OnFill(std::int64_t framesBefore, int bufferFrames, double now);
    // Clip seconds (not wrapped for loops) heard at `now`.
    double Heard(double now) const;
    // The delay assumed between writing a frame and hearing it.
    double latency() const;
    double start() const { return m_start; }

    // Longer without a callback than this, and the device has stopped.
    static constexpr double kStalledAfter = 0.25;

private:
    double m_start = 0;
    int m_rate = 48000;
    bool m_filled = false;
    std::int64_t m_framesBefore = 0;
    int m_bufferFrames = 0;
    double m_fillTime = 0;
    double m_startTime = 0;
    mutable double m_lastHeard = 0;
};
