/*
 * Builds binary table files from CSV and prints them back as CSV. Both subcommands fill one shared
 * options object while the command line is parsed, then their callbacks look up the record's
 * schema and hand it to the builder or the dumper. Failures found here are thrown as AuthorError.
 */
#include "main/author/TableCommands.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "main/author/AuthorError.h"
#include "platform/WholeFile.h"
#include "tables/TableBuilder.h"
#include "tables/TableDumper.h"
#include "tables/TableSchema.h"

namespace {
struct TableOptions {
    std::string csv;
    std::string out;
    std::string file;
    std::string record;
};

// Feeds the --record check, so an unknown name is refused while parsing, before a callback runs.
std::vector<std::string> RecordNames() {
    std::vector<std::string> names;
    for (const TableSchema* s : TableSchema::All()) names.push_back(s->recordName);
    return names;
}

// Turns a null lookup into an error, so callers always get a usable reference.
const TableSchema& SchemaOf(const std::string& record) {
    const TableSchema* schema = TableSchema::Find(record);
    if (!schema) throw AuthorError("no record class named \"" + record + "\"");
    return *schema;
}

void Dump(const TableOptions& o) {
    std::string text;
    if (auto why = WholeFile::Read(o.file, text)) throw AuthorError(o.file + ": " + *why);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const TableDumper::Result result = TableDumper::Dump(bytes, SchemaOf(o.record), o.file);
    // The CSV is printed and flushed before problems are raised, so a damaged table still shows
    // what could be read while the command fails.
    std::cout << result.csv << std::flush;
    if (!result.problems.empty()) {
        std::string all;
        for (const std::string& p : result.problems) {
            // Joins the problems one per line, with no newline at the end, so a single exception
            // carries them all.
            if (!all.empty()) all += '\n';
            all += p;
        }
        throw AuthorError(all);
    }
}
}  // namespace

void AddTableCommands(CLI::App& app) {
    // Captured by value in both callbacks, which run after this function returns.
    auto options = std::make_shared<TableOptions>();
    CLI::App* table = app.add_subcommand("table", "Configuration tables: build from CSV, dump as CSV");
    table->require_subcommand(1);

    CLI::App* build = table->add_subcommand("build", "Build a table file from its CSV source");
    build->add_option("csv", options->csv, "CSV source, header row naming the record's columns")->required();
    build->add_option("out", options->out, "Table file to write (replaced whole, or left alone on an error)")
        ->required();
    build->add_option("--record", options->record, "Record class")->required()->check(CLI::IsMember(RecordNames()));
    build->callback([options] { TableBuilder::BuildFile(options->csv, options->out, SchemaOf(options->record)); });

    CLI::App* dump = table->add_subcommand("dump", "Print a table file as CSV");
    dump->add_option("file", options->file, "Table file")->required();
    dump->add_option("--record", options->record, "Record class")->required()->check(CLI::IsMember(RecordNames()));
    dump->callback([options] { Dump(*options); });
}
