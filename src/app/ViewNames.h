// Names of the UI view modules.
#pragma once

#include <cstdint>

#include "platform/Reflection.h"

enum class ViewNames : std::int32_t {
    LoginViewModule = 0,
    GameViewModule = 1,
    SelectViewModule = 2,
    LoadingViewModule = 3,
    RunViewModule = 4,
    PauseViewModule = 5,
    SettingsViewModule = 6,
};
HB_REFLECT_ENUM(ViewNames, {"LoginViewModule", 0}, {"GameViewModule", 1}, {"SelectViewModule", 2},
                {"LoadingViewModule", 3}, {"RunViewModule", 4}, {"PauseViewModule", 5}, {"SettingsViewModule", 6})
