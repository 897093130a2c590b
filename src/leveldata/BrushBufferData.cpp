/*
 * Describes the record's three fields for reflection, in one descriptor built on first use.
 */
#include "leveldata/BrushBufferData.h"

const TypeDesc& BrushBufferData::Reflect() {
    using T = BrushBufferData;
    static const TypeDesc d =
        MakeRecord<T>("BrushBufferData", {HB_FIELD(T, m_type), HB_FIELD(T, m_id), HB_FIELD(T, m_size)});
    return d;
}
