// Names of the UI view modules.
#pragma once

#include <cstdint>

#include "platform/Reflection.h"

HB_ENUM(ViewNames, (LoginViewModule, 0), (GameViewModule, 1), (SelectViewModule, 2), (LoadingViewModule, 3),
        (RunViewModule, 4), (PauseViewModule, 5), (SettingsViewModule, 6), (LanguageViewModule, 7))
