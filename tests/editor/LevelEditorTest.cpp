/*
 * Drives a LevelEditor over a private copy of the small level, by typed commands and by direct
 * calls, and checks the document, the saved file and test play. Edits change the document in
 * memory and add undo steps; Save checks the level before it replaces the file, and StartTestPlay
 * builds the level into a World, whose role and state are then read through
 * GameController::Instance. Elements are addressed by their index in the document, so inserting or
 * deleting one changes what later numbers mean. Each test opens its own copy, so saves do not
 * carry over between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/AppTestFixture.h"
#include "editor/LevelEditor.h"
#include "leveltools/LevelCheck.h"
#include "platform/Resources.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "play/BaseRole.h"
#include "play/CameraController.h"
#include "play/GameController.h"
#include "play/MusicController.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {
// The small level: elements 0 tile to z 20.3, 1 gap fail, 2 tile from z 22.3
// to 44, 3 enemy at z 31, 4 win, 5 fail floor; 120 bpm at 10 units a second.
class LevelEditorTest : public AppTest {
protected:
    // The content root and the copied file must be in place before Open. A failure is reported
    // with EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow.
    LevelEditorTest() {
        GameController::Instance.Reset();
        Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
        fs::copy_file(std::string(HOPBEAT_SOURCE_DIR) + "/tests/leveltools/SmallLevel.json", File());
        std::string why;
        EXPECT_TRUE(editor.Open(File(), &why)) << why;
    }
    ~LevelEditorTest() override { GameController::Instance.Reset(); }

    std::string File() const { return (folder / "Level.json").string(); }
    // Parses the file on disk, not the editor's document, so it shows only what Save has written.
    EditorJson Saved() const { return EditorJson::parse(TempFolder::ReadText(File())); }
    // Returns a reference into doc, so the caller has to keep the parsed document in a variable.
    // Child 0 beside this folder holds the grid.
    static const EditorJson& ElementsOf(const EditorJson& doc) { return doc["objects"][6]["children"][1]["children"]; }

    // Declared before the editor, so the folder exists when the editor opens its file and is
    // removed only after the editor is gone.
    TempFolder folder;
    LevelEditor editor;
};

TEST_F(LevelEditorTest, ThePaletteHoldsTheTwentyFourBrushes) {
    ASSERT_EQ(LevelEditor::Palette().size(), 24u);
    EXPECT_EQ(LevelEditor::Palette().front().path, "Brush/Tile/TileTop");
    EXPECT_EQ(LevelEditor::Palette().back().className, "TriggerBoxPaw");
}

TEST_F(LevelEditorTest, BeatsSnapAlongZ) {
    // 120 beats a minute is 2 a second, which at 10 units a second makes 5 units a beat. The
    // second argument of SnapZ divides the beat.
    EXPECT_DOUBLE_EQ(editor.beats().tempo, 120);
    EXPECT_DOUBLE_EQ(editor.SnapZ(23.7, 1), 25);    // a beat is 5 units
    // The step is 2.5: 23.7 / 2.5 = 9.48 rounds to 9, giving 22.5. With quarter beats the step is
    // 1.25, and 18.96 rounds to 19, giving 23.75.
    EXPECT_DOUBLE_EQ(editor.SnapZ(23.7, 2), 22.5);  // half beats
    EXPECT_DOUBLE_EQ(editor.SnapZ(23.7, 4), 23.75);
}

TEST_F(LevelEditorTest, PlaceMoveSetFieldSaveAndReloadGiveTheExpectedFile) {
    // The first two numbers pick the brush by group and place in the group, the rest is the
    // position. The level has elements 0 to 5, so the new one is 6.
    EXPECT_EQ(editor.Execute("place 1 1 0 0 25"), "ok placed 6");
    EXPECT_EQ(editor.Execute("move 6 0 0 35"), "ok move");
    // The rest of the line after the field name is taken as one JSON value, spaces included.
    EXPECT_EQ(editor.Execute("set 4 m_data {\"listenDistance\": 7, \"animDistance\": 3}"), "ok set");
    EXPECT_TRUE(editor.dirty());
    std::string why;
    ASSERT_TRUE(editor.Save(&why)) << why;
    EXPECT_FALSE(editor.dirty());

    EditorJson doc = Saved();
    const EditorJson& els = ElementsOf(doc);
    ASSERT_EQ(els.size(), 7u);
    EXPECT_EQ(els[6]["template"], "Brush/Enemy/EnemyDefault");
    EXPECT_EQ(els[6]["position"], EditorJson::parse("[0, 0, 35]"));
    // The cell follows the move: z 35 on a grid whose origin is at z -10.
    EXPECT_EQ(els[6]["overrides"]["EnemyDefault"]["point"], EditorJson::parse(R"({"m_x": 10, "m_y": 45})"));
    // Placing a brush also ties it to the level's grid, by a reference to the grid's id.
    EXPECT_EQ(els[6]["overrides"]["EnemyDefault"]["m_grid"], "#grid1");
    EXPECT_EQ(els[4]["overrides"]["TriggerBoxWin"]["m_data"]["listenDistance"], 7);
    // Short number lists stay on one line.
    EXPECT_NE(TempFolder::ReadText(File()).find("\"position\": [0, 0, 35]"), std::string::npos);
    // The saved level is one the checker accepts.
    LevelMessages ms = CheckLevel(File());
    EXPECT_FALSE(HasErrors(ms)) << (ms.empty() ? "" : ms[0].Format());

    LevelEditor again;
    ASSERT_TRUE(again.Open(File(), &why)) << why;
    // Opening the saved file gives the same text as the editor that wrote it, so nothing is lost
    // or reordered on the way through the disk.
    EXPECT_EQ(again.Text(), editor.Text());
    EXPECT_EQ(again.Elements().size(), 7u);
}

TEST_F(LevelEditorTest, UndoAndRedoWalkEveryEditBackAndForth) {
    const std::string original = editor.Text();
    editor.Place(0, 1, {0, 0, 50});
    std::string placed = editor.Text();
    editor.Rotate(0, 90);
    // The copy of tile 2 goes in at index 3, 5 further along z, and pushes the enemy to 4.
    // Delete(3) below then removes that copy, so the enemy is back at 3 and the count is 6 + 1 + 1
    // - 1 = 7.
    editor.Duplicate(2, 5);
    editor.Delete(3);
    EXPECT_EQ(editor.Elements().size(), 7u);
    EXPECT_EQ(editor.Elements()[3].name, "Enemy z31") << "the duplicate went in after its original";
    EXPECT_EQ(editor.UndoName(), "delete TileTop z38.15");

    // Four edits were made, so three undos leave only the placing. The fourth restores the opened
    // text, and a fifth has nothing to take back.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(editor.Text(), placed);
    EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(editor.Text(), original);
    EXPECT_FALSE(editor.Undo());
    // Undoing everything counts as unchanged again, since the document matches what was opened.
    EXPECT_FALSE(editor.dirty());

    for (int i = 0; i < 4; ++i) EXPECT_TRUE(editor.Redo());
    EXPECT_FALSE(editor.Redo());
    EXPECT_EQ(editor.Elements().size(), 7u);
    EXPECT_EQ(editor.Elements()[0].rotation.y, 90);
    // A new edit after an undo drops what could have been redone.
    editor.Undo();
    // The undo above made the delete redoable; this new edit must discard it.
    editor.Place(2, 1, {0, 0, 12});
    EXPECT_FALSE(editor.CanRedo());
}

TEST_F(LevelEditorTest, SavingTwiceWritesTheSameBytesAndABrokenLevelIsNotSaved) {
    std::string why;
    ASSERT_TRUE(editor.Save(&why)) << why;
    // The first save is the reference, not the copied source file, whose layout may differ from
    // the editor's. A second editor that opens and saves it must reproduce it byte for byte.
    std::string first = TempFolder::ReadText(File());
    LevelEditor again;
    ASSERT_TRUE(again.Open(File(), &why));
    ASSERT_TRUE(again.Save(&why));
    EXPECT_EQ(TempFolder::ReadText(File()), first);

    // A reference to nothing: the file on disk stays as it was.
    ASSERT_TRUE(editor.SetField(0, "m_grid", "#nothing"));
    EXPECT_FALSE(editor.Save(&why));
    EXPECT_NE(why.find("dangling reference"), std::string::npos) << why;
    EXPECT_EQ(TempFolder::ReadText(File()), first);
    // Reload goes back to the file on disk, dropping the bad edit and the unsaved mark with it.
    EXPECT_TRUE(editor.Reload(&why)) << why;
    EXPECT_FALSE(editor.dirty());
    EXPECT_EQ(editor.Text(), first);
}

TEST_F(LevelEditorTest, CommandsAreRefusedClearly) {
    // Two kinds of refusal: a line that reads well but names something absent, and a line that
    // cannot be read at all, such as "move 1 x".
    EXPECT_EQ(editor.Execute("move 99 0 0 1"), "error: move refused");
    EXPECT_EQ(editor.Execute("place 3 2 0 0 1"), "error: no brush 3/2 to place");
    EXPECT_EQ(editor.Execute("set 0 m_id {oops"), "error: the value of \"m_id\" is not JSON");
    EXPECT_EQ(editor.Execute("jump"), "error: unknown command \"jump\"");
    EXPECT_EQ(editor.Execute("move 1 x"), "error: cannot read \"move 1 x\"");
    // Refused commands leave no undo step behind.
    EXPECT_FALSE(editor.CanUndo());
}

TEST_F(LevelEditorTest, AFloatFieldsValueIsWrittenInItsShortForm) {
    // What a float field's 1.6 reads as in double precision.
    EXPECT_EQ(editor.Execute("set 4 m_data {\"listenDistance\": 1.600000023841858, \"animDistance\": 0.1}"), "ok set");
    std::string text = editor.Text();
    // The comma in the searched text matters: it shows that no further digits follow 1.6.
    EXPECT_NE(text.find("\"listenDistance\": 1.6,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"animDistance\": 0.1"), std::string::npos) << text;  // a double stays as it was
}

TEST_F(LevelEditorTest, AReferenceIsReadAndRepointedToAnotherObject) {
    auto targets = editor.ReferenceTargets();
    ASSERT_NE(std::find(targets.begin(), targets.end(), "#grid1"), targets.end());
    ASSERT_NE(std::find(targets.begin(), targets.end(), "#game"), targets.end());
    EXPECT_EQ(editor.FieldValue(3, "m_grid"), "#grid1");
    // A field that does not exist reads as JSON null, not as an error.
    EXPECT_EQ(editor.FieldValue(3, "no_such_field"), nullptr);
    // Repointed, the level no longer loads (a grid field naming the
    // controller), so it is not saved; undo puts it back.
    ASSERT_TRUE(editor.SetField(3, "m_grid", "#game"));
    EXPECT_EQ(editor.FieldValue(3, "m_grid"), "#game");
    std::string why;
    EXPECT_FALSE(editor.Save(&why));
    EXPECT_NE(why.find("not saved"), std::string::npos) << why;
    // The failed save left the edit and its undo step in place.
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(editor.FieldValue(3, "m_grid"), "#grid1");
}

TEST_F(LevelEditorTest, TestPlayStartsAtThePlayHeadWithTheMusicThere) {
    std::string why;
    ASSERT_TRUE(editor.StartTestPlay(world, 25, &why)) << why;
    GameController* gc = GameController::Instance.Get();
    ASSERT_NE(gc, nullptr);
    BaseRole* role = GameController::CurrentRole();
    ASSERT_NE(role, nullptr);
    // The role is at the play head before any frame has been stepped.
    EXPECT_FLOAT_EQ(role->transform().position().z, 25);
    AudioSource* music = gc->m_musicController->m_background.Get();
    ASSERT_NE(music, nullptr);
    EXPECT_NEAR(music->time(), 2.5, 1e-9);  // z 25 at 10 units a second
    // The camera starts as far along as the role.
    ASSERT_TRUE(gc->m_cameraController && gc->m_cameraController->m_camera);
    // The camera normally starts at z -5, so it is moved on by the same 25 as the role.
    EXPECT_NEAR(gc->m_cameraController->m_camera->transform().position().z, -5 + 25, 0.2);
    // On the ground: it runs on rather than falling.
    for (int i = 0; i < 30; ++i) world.Step(1.0 / 60.0);
    EXPECT_EQ(gc->m_state, GameController::State::Run) << LogText();
    EXPECT_NEAR(role->transform().position().z, 30, 0.01);
    EXPECT_NEAR(music->time(), 3.0, 1e-6);
}

TEST_F(LevelEditorTest, TestPlayOnARailOrPawStartsOnItsPath) {
    // A shipped level with both: a rail's path rises about 4 above the rail
    // and runs to 14 on; a paw carries the role 2 below its own height from
    // its line on.
    LevelEditor level;
    std::string why;
    ASSERT_TRUE(level.Open(std::string(HOPBEAT_CONTENT_DIR) + "/Scenes/Level7.json", &why)) << why;
    // Holds copies of the first rail and the first paw found, so they stay valid after the list of
    // elements is gone.
    std::optional<EditorElement> rail, paw;
    for (const EditorElement& e : level.Elements()) {
        if (!rail && e.elementType == "TriggerBoxPathToMoveByRole") rail = e;
        if (!paw && e.elementType == "TriggerBoxPaw") paw = e;
    }
    ASSERT_TRUE(rail && paw);
    // The height ranges allow for the path's shape: 2 below the paw give or take 0.5, and 4 above
    // the rail give or take 1.
    struct Case {
        double z;
        float minY, maxY;
    } cases[] = {{paw->position.z + 3.5, paw->position.y - 2.5f, paw->position.y - 1.5f},
                 {rail->position.z + 4.7, rail->position.y + 3.0f, rail->position.y + 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        World w;
        ASSERT_TRUE(level.StartTestPlay(w, c.z, &why)) << why;
        BaseRole* role = GameController::CurrentRole();
        ASSERT_NE(role, nullptr);
        // Checked before the first step, so the role must be put on the path by the start itself
        // and not by running into the trigger.
        EXPECT_EQ(role->m_state, BaseRole::State::PathToMove);
        float y = role->transform().position().y;
        EXPECT_GT(y, c.minY);
        EXPECT_LT(y, c.maxY);
        // It rides on rather than dropping from where it was put.
        for (int i = 0; i < 20; ++i) w.Step(1.0 / 60.0);
        EXPECT_EQ(GameController::Instance->m_state, GameController::State::Run) << LogText();
        EXPECT_EQ(role->m_state, BaseRole::State::PathToMove);
        EXPECT_NEAR(role->transform().position().y, y, 1.0);
        // Each pass builds its own World, but the instance is shared, so it is cleared before the
        // next start.
        GameController::Instance.Reset();
    }
    // Short of the paw's line the role is not on its path.
    World w;
    ASSERT_TRUE(level.StartTestPlay(w, paw->position.z - 1, &why)) << why;
    EXPECT_NE(GameController::CurrentRole()->m_state, BaseRole::State::PathToMove);
}

TEST_F(LevelEditorTest, TestPlayOverAGapFalls) {
    std::string why;
    // z 21 lies in the gap between the tiles, which end at 20.3 and begin again at 22.3.
    ASSERT_TRUE(editor.StartTestPlay(world, 21, &why)) << why;
    GameController* gc = GameController::Instance.Get();
    // Stops as soon as the run ends, and gives up after two seconds so that a role that never
    // falls fails the test instead of hanging it.
    for (int i = 0; i < 120 && gc->m_state == GameController::State::Run; ++i) world.Step(1.0 / 60.0);
    EXPECT_EQ(gc->m_state, GameController::State::Fail);
}
}  // namespace

namespace {
TEST_F(LevelEditorTest, ABoxSelectionMovesAndGoesAsOneStep) {
    const std::string original = editor.Text();
    // The enemy and the win trigger, a beat (5 units) on.
    EXPECT_EQ(editor.Execute("shift 5 3 4"), "ok shift");
    auto els = editor.Elements();
    EXPECT_FLOAT_EQ(els[3].position.z, 36);
    EXPECT_FLOAT_EQ(els[4].position.z, 43);
    EditorJson doc = EditorJson::parse(editor.Text());
    // The grid cell moves with the element: z 36 on a grid that starts at z -10 is row 46.
    EXPECT_EQ(ElementsOf(doc)[3]["overrides"]["EnemyDefault"]["point"]["m_y"], 46);
    // The numbers may come in any order and all mean the elements as they were before the command.
    // Elements 0, 2 and 5 remain, so the tile from z 22.3 is now number 1.
    EXPECT_EQ(editor.Execute("delete 4 1 3"), "ok delete");
    ASSERT_EQ(editor.Elements().size(), 3u);
    EXPECT_EQ(editor.Elements()[1].name, "Tile z22.3-44");
    // One undo brings back all three deleted elements, and the next one takes back the whole
    // shift.
    EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(editor.Elements().size(), 6u);
    EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(editor.Text(), original);
    // One unknown number is enough to refuse the whole command, although element 1 exists.
    EXPECT_EQ(editor.Execute("delete 1 99"), "error: delete refused");
    EXPECT_EQ(editor.Execute("shift 5"), "error: cannot read \"shift 5\"");
}
}  // namespace

TEST_F(LevelEditorTest, SceneObjectsAreListedAndTheirValuesSetAsTheLoaderReadsThem) {
    const std::vector<EditorObject> objects = editor.Objects();
    // Looks an object up by its JSON pointer in the document. The result points into objects and
    // is null when nothing matches, so the first use of each is asserted.
    auto find = [&](const std::string& pointer) -> const EditorObject* {
        for (const EditorObject& o : objects)
            if (o.pointer == pointer) return &o;
        return nullptr;
    };
    ASSERT_TRUE(find("/objects/1"));
    EXPECT_EQ(find("/objects/1")->name, "Main Camera");
    EXPECT_EQ(find("/objects/1")->components, std::vector<std::string>{"Camera"});
    ASSERT_TRUE(find("/objects/1/children/0"));
    EXPECT_EQ(find("/objects/1/children/0")->depth, 1);
    ASSERT_TRUE(find("/objects/6/children/0"));
    EXPECT_EQ(find("/objects/6/children/0")->components, std::vector<std::string>{"Grid"});
    ASSERT_TRUE(find("/objects/5"));
    EXPECT_FALSE(find("/objects/5")->templatePath.empty());
    // The elements' folder is listed; the elements are the timeline's.
    EXPECT_TRUE(find("/objects/6/children/1"));
    // Looking for the prefix at position 0 only makes this a test for "starts with".
    for (const EditorObject& o : objects)
        EXPECT_EQ(o.pointer.rfind("/objects/6/children/1/children/", 0), std::string::npos);

    // The arguments are the object's pointer, the index of the component on it, the field and its
    // JSON value.
    EXPECT_EQ(editor.Execute("set-component /objects/1 0 fieldOfView 50"), "ok set");
    EXPECT_EQ(editor.Execute("set-component /objects/6/children/0 0 m_samplingInterval 2"), "ok set");
    EXPECT_EQ(editor.Execute("set-object /objects/1 position [0, 5, -3]"), "ok set");
    EXPECT_EQ(editor.Execute("set-object /objects/2 active false"), "ok set");

    struct Refused {
        const char* line;
        const char* says;
    };
    // Each refusal has to name its cause: an unknown field, a value of the wrong type, a component
    // index past the end, a pointer to nothing, an element, which has its own commands, or a value
    // that objects do not have. A pointer is matched as written, so ".." does not climb to a
    // parent.
    const Refused refused[] = {
        {"set-component /objects/1 0 nosuch 1", "no field \"nosuch\" on Camera"},
        {"set-component /objects/1 0 fieldOfView \"wide\"", "/objects/1/components/0/fieldOfView"},
        {"set-component /objects/1 4 fieldOfView 1", "has 1 components, no number 4"},
        {"set-object /objects/99 name \"x\"", "no object at /objects/99"},
        {"set-object /objects/1/../2 name \"x\"", "no object at"},
        {"set-object /objects/6/children/1/children/0 name \"x\"", "is an element"},
        {"set-object /objects/1 position [1, 2]", "three numbers"},
        {"set-object /objects/1 layer 3", "an object has no value \"layer\""},
    };
    // Taken after the four accepted edits, so that comparing the whole text shows a change by any
    // refused line.
    const std::string before = editor.Text();
    for (const Refused& r : refused) {
        std::string said = editor.Execute(r.line);
        EXPECT_EQ(said.rfind("error: ", 0), 0u) << r.line;
        EXPECT_NE(said.find(r.says), std::string::npos) << r.line << " said " << said;
    }
    EXPECT_EQ(editor.Text(), before) << "a refused edit changed the document";

    // This takes back the last accepted edit. Had a refused line left an undo step, the light
    // would still be inactive and the check on "active" below would fail.
    EXPECT_TRUE(editor.Undo());  // the light is active again
    std::string why;
    ASSERT_TRUE(editor.Save(&why)) << why;
    EditorJson saved = Saved();
    EXPECT_EQ(saved["objects"][1]["components"][0]["fieldOfView"], 50);
    EXPECT_EQ(saved["objects"][6]["children"][0]["components"][0]["m_samplingInterval"], 2);
    EXPECT_EQ(saved["objects"][1]["position"], EditorJson::parse("[0, 5, -3]"));
    // The key is gone altogether, not set to true, since the undo restores the object as it was.
    EXPECT_FALSE(saved["objects"][2].contains("active"));
    // What was saved loads as a level again.
    LevelEditor again;
    EXPECT_TRUE(again.Open(File(), &why)) << why;
}
