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

namespace {
template <class Model>
void ReadAsModel(const std::string& record, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path root = fuzz::Scratch() / "tables";
    std::filesystem::create_directories(root / "ExcelData");
    std::ofstream(root / "ExcelData" / record, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Resources::SetContentRoot(root);
    const Model model;
    for (const auto& row : model.GetAllElements()) fuzz::Expect(row != nullptr, "a null row in " + record);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    ReadAsModel<Levels_tableModel>("Levels_table", data, size);
    ReadAsModel<Language_languagetableModel>("Language_languagetable", data, size);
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
