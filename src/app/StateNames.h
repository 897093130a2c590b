// Names of the app states; the state manager's log lines use the enumerator names.
#pragma once

#include <cstdint>

#include "platform/Reflection.h"

HB_ENUM(StateNames, (LoginState, 0), (SelectState, 1), (LoadingSelectToGameState, 2), (LoadingGameToSelectState, 3),
        (GameState, 4))
