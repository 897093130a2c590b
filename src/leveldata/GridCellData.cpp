/*
 * Builds once the type description of a cell's point and element list.
 */
#include "leveldata/GridCellData.h"

const TypeDesc& GridCellData::Reflect() {
    using T = GridCellData;
    static const TypeDesc d = MakeRecord<T>("GridCellData", {HB_FIELD(T, m_point), HB_FIELD(T, m_substanceDatas)});
    return d;
}
