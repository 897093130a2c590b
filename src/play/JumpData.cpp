/*
 * Describes JumpData's two fields for reflection, built once on first use.
 */
#include "play/JumpData.h"

const TypeDesc& JumpData::Reflect() {
    static const TypeDesc d =
        MakeRecord<JumpData>("JumpData", {HB_FIELD(JumpData, height), HB_FIELD(JumpData, distance)});
    return d;
}
