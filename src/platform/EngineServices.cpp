/*
 * Holds one process-wide set of service pointers, built on first use and replaced whole.
 */
#include "platform/EngineServices.h"

namespace Engine {
EngineServices& services() {
    static EngineServices installed;
    return installed;
}

EngineServices Install(const EngineServices& installed) {
    EngineServices before = services();
    services() = installed;
    return before;
}
}  // namespace Engine
