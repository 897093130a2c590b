/*
 * Names the platform passed when analytics ids are read or saved.
 */
#pragma once

#include <cstdint>

enum class QRLPlatformType : std::int32_t { Plat_ANDROID = 0, Plat_IOS = 1 };
