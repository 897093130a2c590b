// How distance progress runs across its window; stored in level data.
// Once: 0 to 1 across the window, then holds at 1. PingPong: 0 to 1 and back,
// m_pingPongCount times; 0 outside the window.
#pragma once

#include <cstdint>

#include "platform/Reflection.h"

HB_ENUM(EaseProcess, (Once, 0), (PingPong, 1))
