/*
 * Describes the row number and brush list for reflection, in one descriptor built once.
 */
#include "leveldata/BrushBufferScripTabel.h"

const TypeDesc& BrushBufferScripTabel::Reflect() {
    using T = BrushBufferScripTabel;
    static const TypeDesc d =
        MakeRecord<T>("BrushBufferScripTabel", {HB_FIELD(T, inRowNum), HB_FIELD(T, brushBufferDataList)});
    return d;
}
