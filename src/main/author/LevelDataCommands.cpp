/*
 * Adds two commands to the command line parser. One builds a level scene in a World, asks its grid
 * group for the map table and writes that out as encoded bytes or JSON; the other prints encoded
 * bytes as JSON. Parsing fills one shared LevelDataOptions, and the callback of the chosen
 * subcommand then runs Export or Dump on it. Neither returns a status: the failures they detect
 * leave as AuthorError.
 */
#include "main/author/LevelDataCommands.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "leveldata/Bson.h"
#include "leveldata/BsonJson.h"
#include "leveldata/TileMapScripTable.h"
#include "main/author/AuthorError.h"
#include "platform/AtomicFile.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/SceneManager.h"
#include "platform/WholeFile.h"
#include "platform/World.h"
#include "play/GridGroup.h"

namespace fs = std::filesystem;

namespace {
// Both subcommands share this struct: scene to json belong to export, the rest to dump. An empty
// content means the option was not given, which ContentRootFor relies on.
struct LevelDataOptions {
    std::string scene;
    std::string out;
    std::string content;
    bool lighting = false;
    bool json = false;
    std::string file;
    bool hex = false;
    bool nested = false;
};

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::string text;
    // Read hands back a reason only on failure, so a set value here is the error text.
    if (auto why = WholeFile::Read(path, text)) throw AuthorError(path + ": " + *why);
    return {text.begin(), text.end()};
}

// Pairs of hex digits; spaces, tabs and line breaks between them are ignored.
std::vector<std::uint8_t> FromHex(const std::vector<std::uint8_t>& text, const std::string& path) {
    std::vector<std::uint8_t> out;
    // The first digit of a pair waits here, -1 meaning none is waiting. "4a 0F" gives 74 and 15,
    // and so does "4 a0F", since blanks are skipped inside a pair too.
    int high = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = static_cast<char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        int v = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        // The index starts at 0 and counts skipped blanks as well: in "4a x" the bad byte is 3.
        if (v < 0) throw AuthorError(path + ": byte " + std::to_string(i) + " is not a hex digit");
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    // Text with no digits at all passes this test and gives an empty list, which Dump then
    // rejects.
    if (high >= 0) throw AuthorError(path + ": an odd number of hex digits");
    return out;
}

// Scenes live in <content>/Scenes/, so that is the default content root.
fs::path ContentRootFor(const LevelDataOptions& o) {
    if (!o.content.empty()) return o.content;
    // Made absolute first because a bare "Level1.json" has no parent path to look at.
    fs::path folder = fs::absolute(o.scene).parent_path();
    if (folder.filename() == "Scenes") return folder.parent_path();
    throw AuthorError(o.scene + ": not in a Scenes folder of a content root; pass --content DIR");
}

void Export(const LevelDataOptions& o) {
    // Has to come before the scene is built, so that whatever building loads through Resources is
    // looked up under this root.
    Resources::SetContentRoot(ContentRootFor(o));
    std::string text;
    if (auto why = WholeFile::Read(o.scene, text)) throw AuthorError(o.scene + ": " + *why);

    // Must outlive `groups` below, whose pointers refer to objects of this world.
    World world;
    try {
        SceneFile::BuildScene(world, SceneFile::ParseDocument(text, o.scene), o.scene,
                              world.scenes().activeSceneHandle(), false);
    } catch (const SceneFileError& e) {
        throw AuthorError(e.what());
    }
    std::vector<GridGroup*> groups = world.FindObjectsOfType<GridGroup>(false);
    // Both none and several are refused, so groups[0] is valid from here on.
    if (groups.size() != 1)
        throw AuthorError(o.scene + ": a level has one active GridGroup, this scene has " +
                          std::to_string(groups.size()));

    std::optional<TileMapScripTable> table;
    try {
        table = groups[0]->EntryTileMapScripTable(o.lighting);
    } catch (const std::exception& e) {
        throw AuthorError(o.scene + ": export failed: " + e.what());
    }
    // The export can fail in two ways, by an exception or by an empty result. Either one stops
    // before anything is written.
    if (!table) throw AuthorError(o.scene + ": export failed (see the lines above)");

    std::string bytes;
    if (o.json) {
        // The Reflect() description and the pointer must be of the same type, as the first says
        // how to read the second.
        bytes = SceneFile::ValueToJson(TileMapScripTable::Reflect(), &*table).dump(1) + "\n";
    } else {
        auto encoded = Bson::ToBson(*table, false);
        // Copied by iterator range, so zero bytes inside the encoding do not cut it short.
        bytes.assign(encoded->begin(), encoded->end());
    }
    if (auto why = AtomicFile::Write(o.out, bytes)) throw AuthorError(o.out + ": not written: " + *why);

    // Only for the summary line. Two cells holding 3 and 0 elements count as 2 cells and 3
    // elements.
    std::size_t cells = 0, elements = 0;
    for (const GridData& g : table->m_gridDatas) {
        cells += g.m_gridCellDatas.size();
        for (const GridCellData& c : g.m_gridCellDatas) elements += c.m_substanceDatas.size();
    }
    std::cout << o.out << ": " << table->m_gridDatas.size() << " grids, " << cells << " cells, " << elements
              << " elements\n";
}

void Dump(const LevelDataOptions& o) {
    std::vector<std::uint8_t> bytes = ReadBytes(o.file);
    if (o.hex) bytes = FromHex(bytes, o.file);
    // Tested after the hex step, so a hex file of nothing but line breaks is reported as empty
    // too.
    if (bytes.empty()) throw AuthorError(o.file + ": empty, no encoded value");
    try {
        // The whole text is made before any of it is streamed, so a failed decode prints nothing
        // to stdout.
        std::cout << BsonJson::ToJson(bytes, o.nested).dump(2) << "\n";
    } catch (const std::exception& e) {
        throw AuthorError(o.file + ": " + e.what());
    }
}
}  // namespace

void AddLevelDataCommands(CLI::App& app) {
    // The callbacks run during parsing, after this function has returned. Their copies of the
    // pointer keep alive the fields that the options write into.
    auto options = std::make_shared<LevelDataOptions>();

    // AddLevelToolCommands looks this group up by name, so this function has to run before it.
    CLI::App* level = app.add_subcommand("level", "Level data: export a level scene to its level map table");
    level->require_subcommand(1);
    CLI::App* exp = level->add_subcommand("export", "Write a level scene's map table (encoded; see bson dump)");
    exp->add_option("scene", options->scene, "Level scene file, e.g. content/Scenes/Level1.json")->required();
    exp->add_option("out", options->out, "Table file to write (replaced whole, or left alone on an error)")->required();
    exp->add_option("--content", options->content, "Content root (default: the folder above the scene's Scenes/)");
    exp->add_flag("--lighting", options->lighting, "Record every element's baked-lighting settings");
    exp->add_flag("--json", options->json, "Write the table as JSON instead of encoded bytes");
    exp->callback([options] { Export(*options); });

    CLI::App* bson = app.add_subcommand("bson", "Encoded records");
    bson->require_subcommand(1);
    CLI::App* dump = bson->add_subcommand("dump", "Print an encoded value as JSON");
    dump->add_option("file", options->file, "File of encoded bytes")->required();
    dump->add_flag("--hex", options->hex, "The file holds the bytes as hex digits");
    dump->add_flag("--nested", options->nested,
                   "Show byte lists that hold an encoded record (element settings) as that record");
    dump->callback([options] { Dump(*options); });
}
