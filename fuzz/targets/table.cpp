// Table files: the bytes as either record's file, read by its model (as the
// game reads it) and by the dumper (as the authoring tool prints it). Whatever
// the dumper reads without a problem builds back to the same bytes.
#include <fstream>

#include "FuzzSupport.h"
#include "platform/Resources.h"
#include "tables/Language_languagetableModel.h"
#include "tables/Levels_tableModel.h"
#include "tables/TableBuilder.h"
#include "tables/TableDumper.h"
#include "tables/TableError.h"
#include "tables/TableSchema.h"
#include "tables/TableValueText.h"

namespace {
// Rows held and rows copied are read after their model is gone: their texts
// must not point into the model's freed file.
template <class Model>
void ReadAsModel(const std::string& record, const TableSchema& schema, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path root = fuzz::Scratch() / "tables";
    std::filesystem::create_directories(root / "ExcelData");
    std::ofstream(root / "ExcelData" / record, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Resources::SetContentRoot(root);
    std::vector<std::shared_ptr<const LocalBean>> held;
    std::vector<std::unique_ptr<LocalBean>> copied;
    {
        const Model model;
        for (const auto& row : model.GetAllElements()) {
            fuzz::Expect(row != nullptr, "a null row in " + record);
            if (!row) continue;
            held.push_back(row);
            if (copied.size() < 4) copied.push_back(std::make_unique<std::decay_t<decltype(*row)>>(*row));
        }
    }
    for (std::size_t i = 0; i < copied.size(); ++i)
        for (const TableColumn& c : schema.columns)
            fuzz::Expect(c.get(*copied[i]) == c.get(*held[i]), "a copied row differs from its row in " + c.name);
    for (const auto& row : held)
        for (const TableColumn& c : schema.columns) (void)TableValueText::Format(c.get(*row));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    ReadAsModel<Levels_tableModel>("Levels_table", Levels_table::Schema(), data, size);
    ReadAsModel<Language_languagetableModel>("Language_languagetable", Language_languagetable::Schema(), data, size);
    for (const TableSchema* schema : TableSchema::All()) {
        const TableDumper::Result dumped = TableDumper::Dump({data, size}, *schema, "fuzz/" + schema->recordName);
        for (const std::string& p : dumped.problems)
            fuzz::Expect(p.find("fuzz/" + schema->recordName) != std::string::npos, "a problem without the file: " + p);
        if (!dumped.problems.empty()) continue;
        std::vector<std::uint8_t> rebuilt;
        try {
            rebuilt = TableBuilder::Build(dumped.csv, *schema, "dumped.csv");
        } catch (const TableError& e) {
            fuzz::Finding(std::string("a sound table's dump does not build again: ") + e.what());
        }
        fuzz::Expect(rebuilt == std::vector<std::uint8_t>(data, data + size),
                     "a sound table's dump builds to other bytes (" + schema->recordName + ")");
    }
    return 0;
}
