/*
 * Writes scene and template JSON into a temporary content root, loads it into a World and checks
 * the objects, fields and references that result. Probe is the test component: its fields cover an
 * integer, an enum, a nested record and references to an object and to a component. Further tests
 * cover faulty files, background loading and copying an object tree. The last compares two readers
 * by running the same text through each, building a scene from both documents and comparing the
 * outcome as text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Log.h"
#include "platform/Reflection.h"
#include "platform/Resources.h"
#include "platform/SceneFile.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "support/TempFolder.h"

namespace {
// The parse runs on a worker thread: step frames until it has been activated.
void StepUntilDone(World& world, const AsyncOperation& op) {
    // The limit ends the loop if the operation never finishes, so the test fails at its own checks
    // instead of hanging. The sleep gives the worker time to parse; without it, 5000 quick frames
    // could pass first.
    for (int i = 0; i < 5000 && !op.isDone; ++i) {
        world.Step(0.01);
        if (!op.isDone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The JSON may give a mood by name, so "Busy" is read as 1. A name not listed here is a fault.
HB_ENUM(Mood, (Calm, 0), (Busy, 1))

struct Settings {
    float height = 1;
    std::vector<Vec3> points;
    std::optional<std::string> label;
    static const TypeDesc& Reflect() {
        // Built on the first call and kept for the rest of the run, so the returned reference
        // stays valid. A member left out of this list would be unknown to the loader.
        static const TypeDesc d = MakeRecord<Settings>(
            "Settings", {HB_FIELD(Settings, height), HB_FIELD(Settings, points), HB_FIELD(Settings, label)});
        return d;
    }
};

class Probe : public Component {
    HB_COMPONENT(Probe)
public:
    int count = 0;
    Mood mood = Mood::Calm;
    Settings settings;
    Ref<GameObject> target;
    Ref<Probe> partner;
    bool awokeWithRefs = false;
    // Records whether target was already set when Awake ran. Looking at target after the load
    // couldn't show that, since it would be set by then either way.
    void Awake() override { awokeWithRefs = static_cast<bool>(target); }
};
HB_REGISTER_COMPONENT(Probe, Component, HB_FIELD(Probe, count), HB_FIELD(Probe, mood), HB_FIELD(Probe, settings),
                      HB_FIELD(Probe, target), HB_FIELD(Probe, partner))

class SceneFileTest : public ::testing::Test {
protected:
    // Both folders must exist before Write is called, because an ofstream doesn't create missing
    // directories.
    void SetUp() override {
        root = folder.Path();
        std::filesystem::create_directories(root / "Scenes");
        std::filesystem::create_directories(root / "T");
        Resources::SetContentRoot(root);
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // a load reads it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    TempFolder folder;
    std::filesystem::path root;
};
}  // namespace

TEST_F(SceneFileTest, BuildsObjectsFieldsAndReferencesBeforeAwake) {
    World world;
    Write("T/Thing.json", R"({"object": {"name": "Thing", "components": [{"type": "Probe", "count": 7}],
                             "children": [{"name": "model"}]}})");
    // Object "a" refers to "b" and its child, which come later in the file, so references can't be
    // resolved while reading from top to bottom. "#b" names an object, but partner is a Ref<Probe>
    // and so receives the Probe on that object.
    Write("Scenes/A.json", R"({"objects": [
        {"name": "a", "id": "a", "position": [1, 2, 3], "rotation": [0, 90, 0], "layer": 9,
         "components": [{"type": "Probe", "id": "pa", "count": 3, "mood": "Busy",
                         "settings": {"height": 2.5, "points": [[0,0,0],[0,1,2]], "label": "x"},
                         "target": "#b/child", "partner": "#b"}]},
        {"name": "b", "id": "b", "children": [{"name": "child"}], "components": [{"type": "Probe"}]},
        {"template": "T/Thing", "name": "copy", "overrides": {"Probe": {"count": 9}}}
    ]})");
    ASSERT_TRUE(world.scenes().LoadSceneNow("A"));
    GameObject* a = world.Find("a");
    ASSERT_NE(a, nullptr);
    auto* p = a->GetComponent<Probe>();
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->mood, Mood::Busy);
    EXPECT_EQ(p->settings.height, 2.5f);
    ASSERT_EQ(p->settings.points.size(), 2u);
    EXPECT_EQ(p->settings.points[1], Vec3(0, 1, 2));
    EXPECT_EQ(p->settings.label, "x");
    EXPECT_EQ(p->target.Get(), world.Find("b/child"));
    EXPECT_EQ(p->partner.Get(), world.Find("b")->GetComponent<Probe>());
    EXPECT_TRUE(p->awokeWithRefs);
    EXPECT_EQ(a->layer(), 9);
    // A turn of 90 degrees about y takes forward from +z to +x.
    EXPECT_NEAR(a->forward().x, 1, 1e-5);
    GameObject* copy = world.Find("copy");
    ASSERT_NE(copy, nullptr);
    // The template says 7 and the override 9, and the override wins. The template's child "model"
    // must still come along.
    EXPECT_EQ(copy->GetComponent<Probe>()->count, 9);
    EXPECT_NE(copy->Find("model"), nullptr);
}

TEST_F(SceneFileTest, FaultsNameTheFileAndPlaceAndLeaveNothingBehind) {
    // Paths count from 0: /objects/1/components/0/target is the target of the second object's
    // first component. 1e400 overflows a double and already fails in the parser, while 1e39 fits a
    // double but not a float (about 3.4e38 at most) and is refused with its place. 4294967296 is
    // 2^32; cut to 32 bits it would become 0 and pass for Calm.
    struct Case {
        const char* body;
        const char* expect;
    } cases[] = {
        {R"({"objects": [{"components": [{"type": "Nope"}]}]})", "/objects/0/components/0/type: unknown component"},
        {R"({"objects": [{"components": [{"type": "Probe", "cnt": 1}]}]})",
         "/objects/0/components/0/cnt: Probe has no field"},
        {R"({"objects": [{"components": [{"type": "Probe", "count": "x"}]}]})",
         "/objects/0/components/0/count: expected an integer"},
        {R"({"objects": [{}, {"components": [{"type": "Probe", "target": "#ghost"}]}]})",
         "/objects/1/components/0/target: dangling reference"},
        {R"({"objects": [{"id": "o"}, {"components": [{"type": "Probe", "partner": "#o"}]}]})",
         "no component of the field's type"},
        {R"({"objects": [{"components": [{"type": "Probe", "mood": "Angry"}]}]})", "Mood has no value \"Angry\""},
        {R"({"objects": [{"template": "../../etc/passwd"}]})", "refused"},
        {R"({"objects": [{"template": "T/Missing"}]})", "cannot be read"},
        {R"({"objects": [ {"name": 1} ]})", "/objects/0/name: expected a string"},
        {R"({"objects": [)", "not valid JSON"},
        {R"({"objects": [{"position": [1e400, 0, 0]}]})", "number overflow"},
        {R"({"objects": [{"components": [{"type": "Probe", "count": 18446744073709551615}]}]})",
         "/objects/0/components/0/count: integer out of 32-bit range"},
        {R"({"objects": [{"components": [{"type": "Probe", "mood": 4294967296}]}]})",
         "/objects/0/components/0/mood: integer out of 32-bit range"},
        {R"({"objects": [{"position": [0, 1e39, 0]}]})", "/objects/0/position/1: number out of range"},
        {R"({"objects": [{"components": [{"type": "Probe", "settings": {"height": -1e39}}]}]})",
         "/objects/0/components/0/settings/height: number out of range"},
    };
    for (const Case& c : cases) {
        // A new World for each case, so the check for leftover objects sees only this load.
        World world;
        Write("Scenes/Bad.json", c.body);
        CaptureLog log;
        EXPECT_FALSE(world.scenes().LoadSceneNow("Bad")) << c.body;
        ASSERT_FALSE(log.lines.empty()) << c.body;
        // The fault must be the last line logged.
        const std::string& line = log.lines.back().text;
        EXPECT_NE(line.find("Scenes/Bad.json"), std::string::npos) << line;
        EXPECT_NE(line.find(c.expect), std::string::npos) << line;
        // A failed load is all or nothing: in the "#ghost" case even the faultless first object
        // must not remain.
        EXPECT_TRUE(world.objects().empty()) << c.body;
    }
}

TEST_F(SceneFileTest, BackgroundLoadReplacesTheSceneAtFrameEndAndKeepsSurvivors) {
    World world;
    Write("Scenes/One.json", R"({"objects": [{"name": "keep"}, {"name": "one"}]})");
    Write("Scenes/Two.json", R"({"objects": [{"name": "two"}]})");
    ASSERT_TRUE(world.scenes().LoadSceneNow("One"));
    // Must come before the load, since the mark is what carries "keep" over while "one" goes.
    world.DontDestroyOnLoad(*world.Find("keep"));
    auto op = world.scenes().LoadSceneAsync("Two");
    StepUntilDone(world, *op);
    ASSERT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_NE(world.Find("keep"), nullptr);
    EXPECT_EQ(world.Find("one"), nullptr);
    EXPECT_NE(world.Find("two"), nullptr);

    CaptureLog log;
    auto bad = world.scenes().LoadSceneAsync("Missing");
    // A load that fails must also finish its operation, or this would run through all its frames.
    StepUntilDone(world, *bad);
    EXPECT_TRUE(bad->failed);
    EXPECT_NE(world.Find("two"), nullptr);  // the current scene stays
    EXPECT_NE(bad->error.find("no such scene"), std::string::npos);
}

TEST_F(SceneFileTest, CopyRemapsInnerReferencesAndKeepsOuterOnes) {
    World world;
    GameObject& outer = world.CreateObject("outer");
    GameObject& orig = world.CreateObject("orig");
    GameObject& child = world.CreateObject("child", &orig);
    auto& p = orig.AddComponent<Probe>();
    p.count = 5;
    // The three references cover both kinds: child and p lie inside the copied tree and must lead
    // to their copies, while outer lies outside and must stay the same object.
    p.target.Reset(&child);
    p.partner.Reset(&p);
    auto& q = child.AddComponent<Probe>();
    q.target.Reset(&outer);
    GameObject& copy = SceneFile::Instantiate(orig);
    auto* cp = copy.GetComponent<Probe>();
    EXPECT_EQ(cp->count, 5);
    EXPECT_EQ(cp->target.Get(), copy.Find("child"));
    // The original's partner was itself, so the copy's partner must be the copy and not the
    // original.
    EXPECT_EQ(cp->partner.Get(), cp);
    EXPECT_EQ(copy.Find("child")->GetComponent<Probe>()->target.Get(), &outer);
}

namespace {
// A build's result as text: each object's name and its Probe's fields, or the error.
template <class Doc>
std::string Outcome(const Doc& doc) {
    // Each call has its own World, so nothing built from one reader's document can show up in the
    // other's text.
    World world;
    try {
        SceneFile::BuildScene(world, doc, "Scenes/T.json", world.scenes().activeSceneHandle(), false);
    } catch (const SceneFileError& e) {
        // The message takes the place of the object list, so two readers agree only if they fail
        // with the same words.
        return e.what();
    }
    std::string out;
    for (GameObject* g : world.objects()) {
        out += g->name();
        if (auto* p = g->GetComponent<Probe>()) {
            // An absent label or an unset target prints as "-". Heights go through std::to_string,
            // which keeps the sign of zero: -0.0 prints as -0.000000, so a reader that lost the
            // sign would show up.
            out += " count=" + std::to_string(p->count) + " mood=" + std::to_string(static_cast<int>(p->mood)) +
                   " height=" + std::to_string(p->settings.height) + " label=" + p->settings.label.value_or("-") +
                   " points=" + std::to_string(p->settings.points.size()) +
                   " target=" + (p->target ? p->target->name() : "-");
            if (!p->settings.points.empty()) out += " z=" + std::to_string(p->settings.points.back().z);
        }
        out += "; ";
    }
    return out;
}
}  // namespace

// Scene loads read the text with the fast reader; it must mean what the DOM
// means, down to which fault of several is reported.
TEST_F(SceneFileTest, FastReaderReadsFilesAsTheDomDoes) {
    // The text is a std::string because one case contains a NUL; a plain C string would end there
    // and lose the bytes after it. 3.5e38 passes as a double and is refused only when stored as a
    // float, unlike 1e400, which no double can hold.
    struct Case {
        std::string text;
        const char* expect;
    } cases[] = {
        // A repeated key: its last value counts.
        {R"({"objects": [{"name": "a", "name": "b", "components": [{"type": "Probe", "count": 1, "count": 2}]}]})",
         "b count=2"},
        // Members in any order; of two unknown keys the first in key order is named.
        {R"({"objects": [{"zeta": 1, "name": "x", "alpha": 2}]})", "/objects/0/alpha: unknown key"},
        {R"({"objects": [{"components": [{"type": "Probe", "mood": "X", "count": "y"}]}]})",
         "/objects/0/components/0/count: expected an integer"},
        {R"({"zz": 1, "objects": [], "aa": 2})", "T.json: /aa: unknown key \"aa\" in a scene"},
        // A key's own "/" and "~" are escaped, so the pointer names that key.
        {R"({"objects": [{"a/b~": 1}]})", "/objects/0/a~1b~0: unknown key"},
        // Numbers at the edges of what the fast parser takes.
        {R"({"objects": [{"components": [{"type": "Probe", "count": -0, "settings": {"height": -0.0}}]}]})", "count=0"},
        {R"({"objects": [{"components": [{"type": "Probe", "settings": {"height": 18446744073709551616}}]}]})",
         "height=18446744073709551616"},
        {R"({"objects": [{"components": [{"type": "Probe", "count": 18446744073709551616}]}]})",
         "count: expected an integer, found number"},
        {R"({"objects": [{"components": [{"type": "Probe", "count": 9223372036854775808}]}]})",
         "count: integer out of 32-bit range"},
        {R"({"objects": [{"components": [{"type": "Probe", "count": -2147483648}]}]})", "count=-2147483648"},
        {R"({"objects": [{"components": [{"type": "Probe", "settings": {"points": [[0, 0, 1e-400], [1, 2, 4.9e-324]]}}]}]})",
         "points=2"},
        {R"({"objects": [{"position": [0, 1e400, 0]}]})", "not valid JSON"},
        {R"({"objects": [{"position": [0, 3.5e38, 0]}]})",
         "/objects/0/position/1: number out of range for a 32-bit float: 3.5e+38"},
        // Texts only the DOM parser takes: a byte-order mark, text after a NUL.
        {"\xEF\xBB\xBF{\"objects\": [{\"name\": \"bom\"}]}", "bom; "},
        {std::string("{\"objects\": [{\"name\": \"nul\"}]}\0 tail", 34), "nul; "},
        // Text neither takes.
        {"{\"objects\": [{\"name\": \"\xC0\xAF\"}]}", "not valid JSON"},
        {R"({"objects": [{"name": "\ud800"}]})", "not valid JSON"},
        {R"({"objects": [)", "not valid JSON"},
        // Ids written as integers, references, strings with escapes.
        {R"({"objects": [{"id": 5, "name": "t\u00e9\n"}, {"components": [{"type": "Probe", "target": "#5", "settings": {"label": "a\"b"}}]}]})",
         "label=a\"b points=0 target=t\xC3\xA9\n"},
        {R"({"objects": [{"id": 5}, {"id": "5"}]})", "/objects/1/id: id \"5\" is used twice"},
    };
    for (const Case& c : cases) {
        std::string dom, fast;
        try {
            // Outcome catches faults found while building; the catch here is for those thrown by
            // the parse itself, before Outcome is entered.
            dom = Outcome(SceneFile::Parse(c.text, "Scenes/T.json"));
        } catch (const SceneFileError& e) {
            dom = e.what();
        }
        try {
            fast = Outcome(SceneFile::ParseDocument(c.text, "Scenes/T.json"));
        } catch (const SceneFileError& e) {
            fast = e.what();
        }
        // Equality alone would pass if both readers were wrong in the same way, so the next check
        // pins the expected text as well.
        EXPECT_EQ(fast, dom) << c.text;
        EXPECT_NE(fast.find(c.expect), std::string::npos) << c.text << "\n" << fast;
    }
}
