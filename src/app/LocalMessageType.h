// Message types of the app-wide event bus. Stored as 32-bit integers.
#pragma once

#include <cstdint>

#include "platform/Reflection.h"

HB_ENUM(LocalMessageType, (None, 0), (CC_REFRESH_LANGUAGE, 1), (CC_GAME_FAIL, 2), (CC_GAME_WIN, 3))
