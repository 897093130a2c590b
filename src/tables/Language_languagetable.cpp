#include "tables/Language_languagetable.h"

#include "tables/TableSchema.h"

bool Language_languagetable::readImpl() {
    Schema().ReadFields(*this);
    return true;
}

const TableSchema& Language_languagetable::Schema() {
    using L = Language_languagetable;
    static const TableSchema schema{
        "Language_languagetable",
        {
            MakeTableColumn<&L::id>("id"),
            MakeTableColumn<&L::notes>("notes"),
            MakeTableColumn<&L::english>("english"),
            MakeTableColumn<&L::spanish>("spanish"),
            MakeTableColumn<&L::chinesesimplified>("chinesesimplified"),
            MakeTableColumn<&L::chinesetraditional>("chinesetraditional"),
            MakeTableColumn<&L::japanese>("japanese"),
            MakeTableColumn<&L::french>("french"),
            MakeTableColumn<&L::german>("german"),
            MakeTableColumn<&L::italian>("italian"),
            MakeTableColumn<&L::dutch>("dutch"),
            MakeTableColumn<&L::russian>("russian"),
            MakeTableColumn<&L::arabic>("arabic"),
            MakeTableColumn<&L::korean>("korean"),
        },
        "id",
        [] { return std::make_unique<L>(); },
    };
    return schema;
}
