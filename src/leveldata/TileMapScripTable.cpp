/*
 * Builds once the type description of the table's grid list.
 */
#include "leveldata/TileMapScripTable.h"

const TypeDesc& TileMapScripTable::Reflect() {
    static const TypeDesc d =
        MakeRecord<TileMapScripTable>("TileMapScripTable", {HB_FIELD(TileMapScripTable, m_gridDatas)});
    return d;
}
