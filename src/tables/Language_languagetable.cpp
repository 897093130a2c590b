#include "tables/Language_languagetable.h"

#include <tuple>

#include "tables/TableSchema.h"

namespace {
using L = Language_languagetable;
constexpr std::tuple kFields{
    TableField<&L::id>{"id"},
    TableField<&L::notes>{"notes"},
    TableField<&L::english>{"english"},
    TableField<&L::spanish>{"spanish"},
    TableField<&L::chinesesimplified>{"chinesesimplified"},
    TableField<&L::chinesetraditional>{"chinesetraditional"},
    TableField<&L::japanese>{"japanese"},
    TableField<&L::french>{"french"},
    TableField<&L::german>{"german"},
    TableField<&L::italian>{"italian"},
    TableField<&L::dutch>{"dutch"},
    TableField<&L::russian>{"russian"},
    TableField<&L::arabic>{"arabic"},
    TableField<&L::korean>{"korean"},
};
}  // namespace

bool Language_languagetable::readImpl() {
    std::apply([this](const auto&... f) { ReadTableFields(*this, f...); }, kFields);
    return true;
}

const TableSchema& Language_languagetable::Schema() {
    static const TableSchema schema{
        "Language_languagetable",
        MakeTableColumns(kFields),
        "id",
        [] { return std::make_unique<L>(); },
    };
    return schema;
}
