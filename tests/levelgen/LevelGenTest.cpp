// The level builder: its refusals, and the shipped levels it built.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "levelgen/PlanFiles.h"
#include "levelgen/PlanLayout.h"
#include "support/TempFolder.h"

using namespace levelgen;

namespace {
const std::filesystem::path kContent = HOPBEAT_CONTENT_DIR;
const std::filesystem::path kPlans = std::filesystem::path(HOPBEAT_SOURCE_DIR) / "tools/levelbuild/plans";

std::vector<std::filesystem::path> ShippedPlans() {
    std::vector<std::filesystem::path> plans;
    for (const auto& e : std::filesystem::directory_iterator(kPlans))
        if (e.path().extension() == ".json") plans.push_back(e.path());
    std::sort(plans.begin(), plans.end());
    return plans;
}

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Plan PlanOf(std::vector<Move> moves, double win = 40) {
    Plan p;
    p.tempo = 120;
    p.winBeat = win;
    p.moves = std::move(moves);
    return p;
}

Move At(Move::Kind kind, double beat) {
    Move m;
    m.kind = kind;
    m.beat = beat;
    return m;
}

std::string ErrorOf(const Plan& plan) {
    try {
        LayOut(plan);
    } catch (const LayoutError& e) {
        return e.message;
    }
    return "";
}
}  // namespace

TEST(LevelLayout, RefusesMovesThatCrowdEachOtherAndNamesTheLaterOne) {
    // A double jump needs more than a beat of path; a spike half a beat after
    // it would sit under the role's landing.
    EXPECT_NE(ErrorOf(PlanOf({At(Move::Kind::Double, 8), At(Move::Kind::Spike, 8.5)})).find("spike on beat 8.5"),
              std::string::npos);
    EXPECT_NE(ErrorOf(PlanOf({At(Move::Kind::Rail, 8), At(Move::Kind::Gap, 10)})).find("gap on beat 10"),
              std::string::npos);
    EXPECT_NE(ErrorOf(PlanOf({At(Move::Kind::Gap, 38)}, 38)).find("goal"), std::string::npos);
    EXPECT_EQ(ErrorOf(PlanOf({At(Move::Kind::Gap, 8), At(Move::Kind::Spike, 9), At(Move::Kind::Double, 10)})), "");
}

TEST(LevelLayout, RefusesGeometryTheRoleCannotClear) {
    Move wide = At(Move::Kind::Gap, 8);
    wide.width = 3;  // a tap jump spans 3: no hole that wide can be cleared by one
    Move steep = At(Move::Kind::Up, 8);
    steep.dy = 2;  // the jump tops out 2 up, with nothing to spare to land on
    Move late = At(Move::Kind::Double, 8);
    late.second = 0.6;  // 3 along: the first jump has landed, this is no double
    for (const Move& m : {wide, steep, late}) EXPECT_NE(ErrorOf(PlanOf({m})), "") << KindName(m.kind);
}

TEST(LevelLayout, EveryHoleHasAFailBelowIt) {
    Plan p = PlanOf({At(Move::Kind::Gap, 4), At(Move::Kind::Double, 8), At(Move::Kind::Paw, 12)});
    Layout l = LayOut(p);
    std::vector<const Piece*> ground, fails;
    for (const Piece& piece : l.pieces) {
        if (piece.kind == Piece::Kind::Ground) ground.push_back(&piece);
        if (piece.kind == Piece::Kind::FailBox) fails.push_back(&piece);
    }
    ASSERT_EQ(ground.size(), 4u);
    ASSERT_EQ(fails.size(), 3u);
    for (std::size_t i = 0; i < fails.size(); ++i) {
        EXPECT_GT(fails[i]->z0, ground[i]->z1);
        EXPECT_LT(fails[i]->z1, ground[i + 1]->z0);
        EXPECT_LT(fails[i]->at.y, std::min(ground[i]->y1, ground[i + 1]->y0));
    }
}

TEST(LevelPlanFile, RefusalsNameTheFileAndTheEntry) {
    TempFolder dir;
    std::filesystem::create_directories(dir.Path() / "Music");
    std::ofstream(dir.Path() / "Music/Song.json") << "{\"tempo\": 120}";
    const std::string head = R"({"scene": "L", "music": "Music/Song.wav", "recipe": "Music/Song.json", "win": 40, )";
    const struct {
        std::string body, expected;
    } cases[] = {
        {R"("moves": ["8 hop"]})", "moves[0]: unknown move or pattern \"hop\""},
        {R"("moves": ["8 gap width=wide"]})", "moves[0]: width needs a number"},
        {R"("moves": ["8 gap", 9]})", "moves[1] must be a text"},
        {R"("moves": ["8 gap depth=2"]})", "unknown setting \"depth\""},
        {R"("look": {"sky": [2, 0, 0]}, "moves": []})", "look.sky must hold numbers 0-1"},
        {R"("speed": 3, "moves": []})", "unknown field \"speed\""},
    };
    for (const auto& c : cases) {
        const auto file = dir.Path() / "plan.json";
        std::ofstream(file) << head << c.body;
        try {
            ReadPlan(file, dir.Path());
            ADD_FAILURE() << c.body << " was accepted";
        } catch (const LayoutError& e) {
            EXPECT_NE(e.message.find(file.string()), std::string::npos) << e.message;
            EXPECT_NE(e.message.find(c.expected), std::string::npos) << e.message;
        }
    }
}

// The committed scenes and replays are what their plans build today: a plan
// edited without rebuilding, or a scene edited by hand, shows up here.
TEST(ShippedLevels, ScenesAndReplaysAreWhatTheirPlansBuild) {
    const auto plans = ShippedPlans();
    ASSERT_GE(plans.size(), 8u);
    for (const auto& plan : plans) {
        const PlannedLevel level = ReadPlan(plan, kContent);
        const Layout layout = LayOut(level.plan);
        EXPECT_EQ(SceneText(WriteScene(level, layout)), Slurp(kContent / "Scenes" / (level.scene + ".json")))
            << plan << ": run hopbeat-levelbuild on it";
        EXPECT_EQ(ReplayText(WriteReplay(level, layout)), Slurp(kContent / "Replays" / (level.scene + ".json")))
            << plan << ": run hopbeat-levelbuild on it";
    }
}

// Every tap of a shipped replay falls on its song's grid, to the nearest 60 Hz
// step: on a quarter of a beat or a third of one (the second tap of a
// double jump may come half a beat or a third of one after the first).
TEST(ShippedLevels, EveryTapFallsOnTheBeatGrid) {
    for (const auto& plan : ShippedPlans()) {
        const PlannedLevel level = ReadPlan(plan, kContent);
        const auto replay = nlohmann::json::parse(Slurp(kContent / "Replays" / (level.scene + ".json")));
        const double framesPerBeat = 3600 / level.plan.tempo;
        const long long runStart = replay["presses"][0]["frame"].get<long long>() + 1;
        std::size_t taps = 0;
        for (const auto& press : replay["presses"]) {
            if (press.contains("canvas")) continue;
            ++taps;
            const double beat = static_cast<double>(press["frame"].get<long long>() - runStart) / framesPerBeat;
            auto offGrid = [&](double step) {
                return std::abs(beat / step - std::round(beat / step)) * step * framesPerBeat;
            };
            EXPECT_LE(std::min(offGrid(0.25), offGrid(1.0 / 3)), 0.5 + 1e-9)
                << level.scene << ": the tap on frame " << press["frame"] << " is at beat " << beat;
        }
        EXPECT_GE(taps, 30u) << level.scene;
    }
}
