// How distance progress runs across its window; stored in level data.
#pragma once

#include <cstdint>

#include "platform/Reflection.h"

enum class EaseProcess : std::int32_t {
    Once = 0,      // 0 to 1 across the window, then holds at 1
    PingPong = 1,  // 0 to 1 and back, m_pingPongCount times; 0 outside the window
};
HB_REFLECT_ENUM(EaseProcess, {"Once", 0}, {"PingPong", 1})
