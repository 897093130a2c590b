// Names of the data modules.
#pragma once

#include <cstdint>

#include "platform/Reflection.h"

enum class DataNames : std::int32_t {
    PlayerDataModule = 0,
    LanguageDataModule = 1,
    LevelDataModule = 2,
};
HB_REFLECT_ENUM(DataNames, {"PlayerDataModule", 0}, {"LanguageDataModule", 1}, {"LevelDataModule", 2})
