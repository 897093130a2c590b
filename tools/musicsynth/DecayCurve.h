// An exponential fall from 1 to 0 that lands exactly on 0 after its time: the
// shape of envelope decays and releases, filter and pitch sweeps and ducking.
// A plain exponential never reaches 0, which leaves a click where a voice is
// cut off; this one is shifted down by its value at the end.
#pragma once

#include <cmath>
#include <cstddef>

namespace musicsynth {

class DecayCurve {
public:
    // ln(1000): the unshifted curve has fallen by 60 dB at the end.
    static constexpr double kRate = 6.907755278982137;
    static constexpr double kFloor = 0.001;

    // The value `t` seconds after the start of a fall lasting `time` seconds.
    static double At(double t, double time) {
        if (t >= time) return 0;
        if (t <= 0) return 1;
        return (std::exp(-kRate * t / time) - kFloor) / (1 - kFloor);
    }

    DecayCurve() = default;  // already at 0
    DecayCurve(double time, int sampleRate)
        : m_left(std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(time * sampleRate)))),
          m_step(std::exp(-kRate / static_cast<double>(m_left))) {}

    // The value at this sample, then one sample on.
    double Next() {
        if (m_left == 0) return 0;
        const double v = (m_e - kFloor) / (1 - kFloor);
        m_e *= m_step;
        --m_left;
        return v > 0 ? v : 0;
    }
    bool Done() const { return m_left == 0; }

private:
    std::size_t m_left = 0;
    double m_step = 0;
    double m_e = 1;
};

}  // namespace musicsynth
