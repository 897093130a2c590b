#include "motion/BaseEasingByDistance.h"

#include <cmath>

BaseEasingByDistance::BaseEasingByDistance(const EasingVector3ByDistanceData& data) : m_data(data) {
    if (m_data.m_pingPongCount <= 0) m_data.m_pingPongCount = 1;
}

bool BaseEasingByDistance::IsPlaying() const {
    return m_data.m_startDistance <= m_currentDistance && m_currentDistance <= m_data.m_endDistance;
}

float BaseEasingByDistance::Progress(float currentDistance) const {
    switch (m_data.m_easeProcess) {
        case EaseProcess::Once:
            return OnOnce(currentDistance, m_data.m_startDistance, m_data.m_endDistance);
        case EaseProcess::PingPong:
            return OnPingPong(currentDistance, m_data.m_startDistance, m_data.m_endDistance, m_data.m_pingPongCount);
    }
    return 0;
}

float BaseEasingByDistance::OnOnce(float c, float startDistance, float endDistance) const {
    if (c < startDistance) return 0;
    if (c <= endDistance) {
        const float span = m_data.m_startDistance - m_data.m_endDistance;
        // A zero-length window is passed the moment it is reached.
        if (span == 0) return 1;
        return (m_data.m_startDistance - c) / span;
    }
    if (c > endDistance) return 1;
    return 0;  // not a number
}

float BaseEasingByDistance::OnPingPong(float c, float startDistance, float endDistance, int pingPongCount) const {
    if (!(startDistance <= c && c <= endDistance)) return 0;
    // The count is widened before doubling so a huge stored count cannot overflow.
    const float segment = (m_data.m_endDistance - m_data.m_startDistance) / (2.0f * static_cast<float>(pingPongCount));
    // A zero-length window rests at the start, as ping-pong does outside it.
    if (segment == 0 || !std::isfinite(segment)) return 0;
    const float w = m_data.m_startDistance - c;
    // Remainder and segment parity from one division: remquo's remainder is
    // exact and its quotient bits agree with it, where fmod with a separately
    // rounded floor(w / segment) could disagree right at a boundary and jump
    // to the opposite end. Only the low bits are needed, so any size fits.
    int quotient = 0;
    float f = std::remquo(w, segment, &quotient);  // w = quotient * segment + f, |f| <= segment / 2
    // To floor form: w = n * segment + f with 0 <= f < segment.
    bool odd = (quotient & 1) != 0;
    if (f < 0) {
        f += segment;
        odd = !odd;
        if (f >= segment) {  // the sum rounded up to a whole segment
            f = 0;
            odd = !odd;
        }
    }
    return odd ? 1 - f / segment : f / segment;
}
