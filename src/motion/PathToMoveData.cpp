/*
 * Supplies the default path settings and the record's field table, which is built once on first
 * use.
 */
#include "motion/PathToMoveData.h"

PathToMoveData PathToMoveData::DefaultValue() {
    PathToMoveData d;
    // At t = 0.5 the two raised controls weigh 0.375 each, which gives the 0.75 peak.
    d.positions = std::vector<Vec3>{{0, 0, 0}, {0, 1, 0.3f}, {0, 1, 0.7f}, {0, 0, 1}};
    // Present but empty, unlike the absent array of a plainly constructed record.
    d.bezierPositions = std::vector<Vec3>{};
    d.smooth = 20;
    d.isLookAt = false;
    return d;
}

const TypeDesc& PathToMoveData::Reflect() {
    using T = PathToMoveData;
    static const TypeDesc d = MakeRecord<T>("PathToMoveData", {HB_FIELD(T, positions), HB_FIELD(T, bezierPositions),
                                                               HB_FIELD(T, smooth), HB_FIELD(T, isLookAt)});
    return d;
}
