/*
 * Builds once the type description of a grid record; the by-point index is a field of its own
 * beside the cell list.
 */
#include "leveldata/GridData.h"

const TypeDesc& GridData::Reflect() {
    using T = GridData;
    static const TypeDesc d = MakeRecord<T>(
        "GridData", {HB_FIELD(T, m_id), HB_FIELD(T, m_parentIds), HB_FIELD(T, m_samplingInterval),
                     HB_FIELD(T, m_position), HB_FIELD(T, m_rotation), HB_FIELD(T, m_height), HB_FIELD(T, m_width),
                     HB_FIELD(T, m_gridCellDatas), HB_FIELD(T, m_gridCellDatasDictionary)});
    return d;
}
