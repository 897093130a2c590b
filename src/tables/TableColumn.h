// One column of a record class: its name, its field type and how to read it
// into / get it out of a record. The per-record column lists built from these
// drive the record reader, the table builder and the dumper alike, so the three
// cannot disagree about order or encoding.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "tables/LocalBean.h"
#include "tables/TableText.h"

// Alternatives in TableFieldType order.
enum class TableFieldType { Short, Int, Long, Bool, Float, Double, Date, String };
using TableValue =
    std::variant<std::int16_t, std::int32_t, std::int64_t, bool, float, double, LocalBean::Date, std::string>;

struct TableColumn {
    std::string name;
    TableFieldType type;
    std::function<void(LocalBean&)> read;
    std::function<TableValue(const LocalBean&)> get;
};

namespace tablecolumn_detail {
template <typename F>
constexpr TableFieldType FieldTypeOf() {
    if constexpr (std::is_same_v<F, std::int16_t>)
        return TableFieldType::Short;
    else if constexpr (std::is_same_v<F, std::int32_t>)
        return TableFieldType::Int;
    else if constexpr (std::is_same_v<F, std::int64_t>)
        return TableFieldType::Long;
    else if constexpr (std::is_same_v<F, bool>)
        return TableFieldType::Bool;
    else if constexpr (std::is_same_v<F, float>)
        return TableFieldType::Float;
    else if constexpr (std::is_same_v<F, double>)
        return TableFieldType::Double;
    else if constexpr (std::is_same_v<F, LocalBean::Date>)
        return TableFieldType::Date;
    else {
        static_assert(std::is_same_v<F, std::string> || std::is_same_v<F, TableText>,
                      "no table encoding for this field type");
        return TableFieldType::String;
    }
}

template <typename F>
void ReadField(LocalBean& bean, F& out) {
    if constexpr (std::is_same_v<F, std::int16_t>)
        out = bean.readShort();
    else if constexpr (std::is_same_v<F, std::int32_t>)
        out = bean.readInt();
    else if constexpr (std::is_same_v<F, std::int64_t>)
        out = bean.readLong();
    else if constexpr (std::is_same_v<F, bool>)
        out = bean.readBool();
    else if constexpr (std::is_same_v<F, float>)
        out = bean.readFloat();
    else if constexpr (std::is_same_v<F, double>)
        out = bean.readDouble();
    else if constexpr (std::is_same_v<F, LocalBean::Date>)
        out = bean.readDate();
    else if constexpr (std::is_same_v<F, TableText>)
        bean.readLocalText(out);
    else
        out = bean.readLocalString();
}

// A field as a column value: texts become strings of their own.
template <typename F>
TableValue ValueOf(const F& field) {
    if constexpr (std::is_same_v<F, TableText>)
        return TableValue(field.str());
    else
        return TableValue(field);
}

template <typename M>
struct MemberOf;
template <typename C, typename F>
struct MemberOf<F C::*> {
    using Class = C;
    using Field = F;
};
}  // namespace tablecolumn_detail

// A column bound to its member at compile time. A record class lists its
// columns once as these; its reader and its TableSchema are both made from
// that one list.
template <auto Member>
struct TableField {
    static constexpr auto member = Member;
    const char* name;
};

// Reads the fields in list order straight into the record: the per-row path,
// with no call through a column. A record that is not plain (cut short, a bad
// length, broken text) is read field by field by the readers that report it.
template <typename C, auto... Members>
[[gnu::always_inline]] inline void ReadTableFields(C& bean, const TableField<Members>&...) {
    if (bean.readPlainFields(bean.*Members...)) return;
    (tablecolumn_detail::ReadField(bean, bean.*Members), ...);
}

template <ListsTableFields C>
bool ReadTableRecord(C& bean) {
    std::apply([&bean](const auto&... f) { ReadTableFields(bean, f...); }, C::TableFields());
    return true;
}

// MakeTableColumn<&Levels_table::id>("id")
template <auto Member>
TableColumn MakeTableColumn(std::string name) {
    using C = typename tablecolumn_detail::MemberOf<decltype(Member)>::Class;
    using F = typename tablecolumn_detail::MemberOf<decltype(Member)>::Field;
    return TableColumn{
        std::move(name),
        tablecolumn_detail::FieldTypeOf<F>(),
        [](LocalBean& bean) { tablecolumn_detail::ReadField(bean, dynamic_cast<C&>(bean).*Member); },
        [](const LocalBean& bean) { return tablecolumn_detail::ValueOf(dynamic_cast<const C&>(bean).*Member); },
    };
}

template <auto Member>
TableColumn MakeTableColumn(const TableField<Member>& field) {
    return MakeTableColumn<Member>(field.name);
}

// The columns of a list of TableFields, in list order.
template <typename Fields>
std::vector<TableColumn> MakeTableColumns(const Fields& fields) {
    return std::apply([](const auto&... f) { return std::vector<TableColumn>{MakeTableColumn(f)...}; }, fields);
}
