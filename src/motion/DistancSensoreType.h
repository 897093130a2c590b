#pragma once

#include <cstdint>

enum class DistancSensoreType : std::int32_t {
    Once = 0,       // fires on the first distance inside the window, never again
    Continued = 1,  // true on every distance inside the window
};
