// The authoring tool's CSV: a source either builds, or is refused with an
// error naming the file. What builds dumps without a problem, and the dump
// builds to the same bytes.
#include "FuzzSupport.h"
#include "tables/TableBuilder.h"
#include "tables/TableDumper.h"
#include "tables/TableError.h"
#include "tables/TableSchema.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    const std::string csv = fuzz::Text(data, size);
    for (const TableSchema* schema : TableSchema::All()) {
        std::vector<std::uint8_t> bytes;
        try {
            bytes = TableBuilder::Build(csv, *schema, "fuzz/source.csv");
        } catch (const TableError& e) {
            fuzz::Expect(std::string(e.what()).rfind("fuzz/source.csv", 0) == 0,
                         std::string("a refusal without the file: ") + e.what());
            continue;
        }
        const TableDumper::Result dumped = TableDumper::Dump(bytes, *schema, "built");
        fuzz::Expect(dumped.problems.empty(), "a built table does not dump cleanly: " +
                                                  (dumped.problems.empty() ? std::string() : dumped.problems[0]));
        std::vector<std::uint8_t> again;
        try {
            again = TableBuilder::Build(dumped.csv, *schema, "dumped.csv");
        } catch (const TableError& e) {
            fuzz::Finding(std::string("a dump does not build again: ") + e.what());
        }
        fuzz::Expect(again == bytes, "build, dump, build gives other bytes (" + schema->recordName + ")");
    }
    return 0;
}
