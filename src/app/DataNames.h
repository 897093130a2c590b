// Names of the data modules.
#pragma once

#include <cstdint>

#include "platform/Reflection.h"

HB_ENUM(DataNames, (PlayerDataModule, 0), (LanguageDataModule, 1), (LevelDataModule, 2))
