// Reading and writing level data, side by side with the baselines the goals
// are stated against: scene load against a bare JSON parse of the same text,
// the map export against the scene load, a 100k-row table read against a byte
// scan of its file, and our Bson against nlohmann's BSON of the same value.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <system_error>

#include "BenchSupport.h"
#include "leveldata/Bson.h"
#include "leveldata/TileMapScripTable.h"
#include "play/GridGroup.h"
#include "tables/Levels_table.h"
#include "tables/Levels_tableModelImpl.h"
#include "tables/TableBuilder.h"

namespace fs = std::filesystem;

namespace {
const std::string& LevelText(int elements) {
    static std::map<int, std::string> cache;
    auto& t = cache[elements];
    if (t.empty()) t = LevelGen::Generate(Bench::Content(), elements);
    return t;
}

// The text of a benchmark input: a shipped level by name, or a generated one.
const std::string& SceneText(int which) {
    static std::map<int, std::string> shipped;
    if (which > 0) return LevelText(which);
    auto& t = shipped[which];
    if (t.empty()) t = Bench::ReadText(Bench::Content() + "/Scenes/Level" + std::to_string(-which) + ".json");
    return t;
}

void BM_SceneBareParse(benchmark::State& state) {
    const std::string& text = SceneText(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(static_cast<long long>(text.size() * state.iterations()));
}

void BM_SceneLoad(benchmark::State& state) {
    Bench::QuietLog quiet;
    Resources::SetContentRoot(Bench::Content());
    const std::string& text = SceneText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto w = std::make_unique<World>();
        SceneFile::BuildScene(*w, SceneFile::ParseDocument(text, "Generated"), "Generated",
                              w->scenes().activeSceneHandle(), false);
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<long long>(text.size() * state.iterations()));
}

// What `hopbeat-author level export` does after reading the file.
std::optional<Bson::Bytes> Export(const std::string& text) {
    World w;
    SceneFile::BuildScene(w, SceneFile::ParseDocument(text, "Generated"), "Generated", w.scenes().activeSceneHandle(),
                          false);
    auto groups = w.FindObjectsOfType<GridGroup>(false);
    if (groups.size() != 1) return std::nullopt;
    auto table = groups[0]->EntryTileMapScripTable(false);
    if (!table) return std::nullopt;
    return Bson::ToBson(*table, false);
}

void BM_LevelExport(benchmark::State& state) {
    Bench::QuietLog quiet;
    Resources::SetContentRoot(Bench::Content());
    const std::string& text = SceneText(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!Export(text)) state.SkipWithError("export failed");
}

// --- tables

// A content folder holding a Levels_table of `rows` rows.
// A folder of this process's own (two bench runs at once must not rewrite
// each other's file mid-read), removed when the program ends.
struct TableFolders {
    std::map<int, fs::path> made;
    ~TableFolders() {
        std::error_code ignored;
        for (auto& [rows, dir] : made) fs::remove_all(dir, ignored);
    }
};

const fs::path& TableContent(int rows) {
    static TableFolders folders;
    auto& dir = folders.made[rows];
    if (!dir.empty()) return dir;
    dir = fs::temp_directory_path() /
          ("hopbeat-bench-table-" + std::to_string(rows) + "-" + std::to_string(static_cast<long>(getpid())));
    fs::create_directories(dir / "ExcelData");
    std::string csv = "id,notes,levelName,titleName,isShow\n";
    for (int i = 0; i < rows; ++i)
        csv += std::to_string(10000 + i) + ",Row " + std::to_string(i) + " of the generated table,Level" +
               std::to_string(1 + i % 3) + "," + std::to_string(2001 + i) + "," + std::to_string(i % 2) + "\n";
    auto bytes = TableBuilder::Build(csv, Levels_table::Schema(), "generated.csv");
    std::ofstream(dir / "ExcelData" / Levels_table::data_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return dir;
}

void BM_TableByteScan(benchmark::State& state) {
    Resources::SetContentRoot(TableContent(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto bytes = Resources::LoadBytes("ExcelData/" + Levels_table::data_file);
        unsigned sum = std::accumulate(bytes->begin(), bytes->end(), 0u);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_TableRead(benchmark::State& state) {
    Bench::QuietLog quiet;
    Resources::SetContentRoot(TableContent(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        Levels_tableModelImpl model;
        if (model.GetAllElement().size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("short");
    }
}

// Not a goal: one std::string of each row's notes made and freed, the heap
// work the records' texts no longer do (they view the kept file), beside the
// two above.
void BM_TableNotesAlone(benchmark::State& state) {
    const std::string notes = "Row " + std::to_string(state.range(0) / 2) + " of the generated table";
    std::vector<std::string> made(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (std::string& s : made) s.assign(notes);
        benchmark::DoNotOptimize(made.data());
        for (std::string& s : made) std::string().swap(s);
    }
}

// --- Bson

// The map table of a level (a shipped one for -1..-8, else generated).
const TileMapScripTable& Table(int which) {
    static std::map<int, TileMapScripTable> made;
    auto it = made.find(which);
    if (it != made.end()) return it->second;
    Bench::QuietLog quiet;
    Resources::SetContentRoot(Bench::Content());
    World w;
    const std::string& text = SceneText(which);
    SceneFile::BuildScene(w, SceneFile::Parse(text, "Generated"), "Generated", w.scenes().activeSceneHandle(), false);
    auto table = w.FindObjectsOfType<GridGroup>(false).at(0)->EntryTileMapScripTable(false);
    return made.emplace(which, std::move(*table)).first->second;
}

void BM_BsonEncodeDecode(benchmark::State& state) {
    const TileMapScripTable& table = Table(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto encoded = Bson::ToBson(table, false);
        bytes = encoded->size();
        benchmark::DoNotOptimize(Bson::ToObject<TileMapScripTable>(encoded));
    }
    state.counters["bytes"] = double(bytes);
}

void BM_NlohmannBsonEncodeDecode(benchmark::State& state) {
    const TileMapScripTable& table = Table(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        nlohmann::json j = SceneFile::ValueToJson(TileMapScripTable::Reflect(), &table);
        std::vector<std::uint8_t> encoded = nlohmann::json::to_bson(j);
        bytes = encoded.size();
        nlohmann::json back = nlohmann::json::from_bson(encoded);
        TileMapScripTable out;
        SceneFile::ValueFromJson(TileMapScripTable::Reflect(), &out, back, "bench", "");
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = double(bytes);
}
// The map table's one byte list (an element's saved attributes) as BSON
// binary instead of an array of numbers, so nlohmann's BSON is not slowed by
// storing each byte as a number.
void BytesAsBinary(nlohmann::json& j) {
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            if (key == "m_saveAttributesBytes" && value.is_array()) {
                std::vector<std::uint8_t> bytes;
                for (auto& b : value) bytes.push_back(b.get<std::uint8_t>());
                value = nlohmann::json::binary(std::move(bytes));
            } else {
                BytesAsBinary(value);
            }
        }
    } else if (j.is_array()) {
        for (auto& v : j) BytesAsBinary(v);
    }
}

// nlohmann's BSON alone, on the value already turned into JSON with byte
// lists as binary: the baseline the goal is stated against.
void BM_NlohmannBsonOnly(benchmark::State& state) {
    const TileMapScripTable& table = Table(static_cast<int>(state.range(0)));
    nlohmann::json j = SceneFile::ValueToJson(TileMapScripTable::Reflect(), &table);
    BytesAsBinary(j);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> encoded = nlohmann::json::to_bson(j);
        bytes = encoded.size();
        benchmark::DoNotOptimize(nlohmann::json::from_bson(encoded));
    }
    state.counters["bytes"] = double(bytes);
}
}  // namespace

// Negative arguments are the shipped levels (-1: Level1), positive ones
// generated levels of that many elements.
BENCHMARK(BM_SceneBareParse)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneLoad)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelExport)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableByteScan)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableRead)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableNotesAlone)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BsonEncodeDecode)->DenseRange(-8, -1)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannBsonEncodeDecode)->DenseRange(-8, -1)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannBsonOnly)->DenseRange(-8, -1)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
