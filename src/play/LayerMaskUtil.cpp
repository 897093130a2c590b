/*
 * Copies the enumerator names and numbers of LayerMaskUtil into the physics layer table.
 */
#include "play/LayerMaskUtil.h"

#include "platform/physics/Physics.h"

void RegisterLayerMaskNames() {
    for (const auto& [name, value] : ReflectEnum(static_cast<LayerMaskUtil*>(nullptr)).enumerators)
        Physics::SetLayerName(value, name.c_str());
}

namespace {
// Exists for its initialiser, which runs the registration; the value is not read.
[[maybe_unused]] const bool g_layerNamesRegistered = [] {
    RegisterLayerMaskNames();
    return true;
}();
}  // namespace
