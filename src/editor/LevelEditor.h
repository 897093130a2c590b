// The level editor's model and its one command interface: a level scene file
// held as JSON, edited only through undoable commands, saved atomically in a
// stable, diff-friendly form. The window's panels and the tests drive the
// same calls; nothing here needs a window.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorCommand.h"
#include "leveltools/LevelScene.h"
#include "platform/Math.h"

class World;

struct EditorElement {
    std::size_t index = 0;  // in the elements array
    std::string pointer;    // its entry in the file
    std::string name;
    std::string templatePath;  // empty for an element written out in full
    std::string elementType;   // its element component ("TileDefault", ...)
    int kind = -1, brushId = 0;
    Vec3 position, rotation{0, 0, 0}, scale = Vec3::One();
};

// Any object written in the file that is not an element: the camera, the
// light, the controllers, the grids, scenery.
struct EditorObject {
    std::string pointer;  // its entry in the file
    std::string name;
    int depth = 0;                        // 0 for a root
    std::string templatePath;             // a template instance: its components are the template's
    std::vector<std::string> components;  // written out here, in file order
};

struct PaletteBrush {
    int kind = 0, id = 0;
    std::string path;       // template
    std::string className;  // element class
};

class LevelEditor {
public:
    LevelEditor();
    ~LevelEditor();
    // Reads a level scene; the content root must be set. False with `why`
    // when it is no level the editor can work on.
    bool Open(const std::string& file, std::string* why);
    const std::string& file() const { return m_file; }
    const EditorJson& document() const { return m_doc; }

    // The 24 brushes, kind by kind.
    static const std::vector<PaletteBrush>& Palette();
    std::vector<EditorElement> Elements() const;
    std::optional<EditorElement> Element(std::size_t index) const;

    // The beat grid along z: beat n lies at start z + (offset + n·60/tempo)·speed.
    const BeatGrid& beats() const { return m_beats; }
    void SetBeats(const BeatGrid& b) { m_beats = b; }
    double startZ() const { return m_startZ; }
    double endZ() const { return m_endZ; }
    double speed() const { return m_speed; }
    double ZOfTime(double seconds) const { return m_startZ + seconds * m_speed; }
    double TimeOfZ(double z) const { return (z - m_startZ) / m_speed; }
    // The nearest z on the grid of 1/division beats (1 whole, 2 half, 4 quarter).
    double SnapZ(double z, int division) const;

    // Edits. Each is one undo step; an index past the end is refused (false / -1).
    // Place a brush at (x, y, z); returns the new element's index.
    long Place(int kind, int brushId, Vec3 position);
    bool Move(std::size_t index, Vec3 position);
    // Turn about the vertical axis by `degrees`.
    bool Rotate(std::size_t index, float degrees);
    // A copy `dz` further along; returns its index.
    long Duplicate(std::size_t index, double dz);
    bool Delete(std::size_t index);
    // Several at once, as one undo step (a box selection).
    bool Delete(std::vector<std::size_t> indices);
    bool Shift(const std::vector<std::size_t>& indices, double dz);
    // A field of the element's component (for a template instance, as an
    // override), e.g. "m_data" with {"jumpData": {...}}.
    bool SetField(std::size_t index, const std::string& field, const EditorJson& value);

    // Every object of the file but the elements (which the timeline shows),
    // depth first in file order.
    std::vector<EditorObject> Objects() const;
    // One of the object's own values: "name" (text), "active" (true/false),
    // "position", "rotation" or "scale" (three numbers). False with `why`
    // when the object, the key or the value is not one of those.
    bool SetObjectValue(const std::string& pointer, const std::string& key, const EditorJson& value,
                        std::string* why = nullptr);
    // A field of the object's component number `component` (in file order),
    // checked against the component's reflected fields and read as the
    // scene loader reads it; false with `why` when it would not load.
    bool SetComponentField(const std::string& pointer, std::size_t component, const std::string& field,
                           const EditorJson& value, std::string* why = nullptr);

    // What a reference field may name: "#id" for every object of the file
    // that has an id, in file order.
    std::vector<std::string> ReferenceTargets() const;
    // The raw value of a field of the element's component as the file has
    // it (its override, else its template's), null when neither sets it.
    EditorJson FieldValue(std::size_t index, const std::string& field) const;

    bool Undo();
    bool Redo();
    bool CanUndo() const { return m_stack.CanUndo(); }
    bool CanRedo() const { return m_stack.CanRedo(); }
    std::string UndoName() const { return m_stack.UndoName(); }
    bool dirty() const { return m_stack.dirty(); }

    // Writes the file atomically (to `file`, default the one opened).
    bool Save(std::string* why, const std::string& file = "");
    // Drops every edit and reads the file again.
    bool Reload(std::string* why);
    // The document as it is saved.
    std::string Text() const;

    // One command as a line of text (what scripted sessions and the command
    // box use): place KIND ID X Y Z | move I X Y Z | rotate I DEG |
    // duplicate I DZ | delete I [J...] | shift DZ I [J...] | set I FIELD JSON |
    // set-object POINTER KEY JSON | set-component POINTER C FIELD JSON |
    // undo | redo | save [FILE].
    // Returns "ok ..." or "error: ...".
    std::string Execute(const std::string& line);

    // Builds the level as it stands into `world` (empty), started as the
    // HUD's start button does, then carried to `z`: the music at the
    // matching time, the role on the ground there, on a rail's or paw's path
    // where one carries it there, or falling where there is none. False with
    // `why` when the level does not run.
    bool StartTestPlay(World& world, double z, std::string* why) const;

private:
    bool Measure(std::string* why);
    // An object of the file that the Scene edits may change; false with `why`.
    bool EditableObject(const std::string& pointer, std::string* why) const;
    void Run(std::unique_ptr<EditorCommand> c);
    std::string ElementsPointer() const { return m_elements; }
    // Where the element's own fields are written: its override or component.
    std::string FieldsPointer(const EditorElement& e) const;
    EditorJson CellOf(Vec3 position) const;

    std::unique_ptr<EditorCommand> MoveCommand(const EditorElement& e, Vec3 position) const;

    std::string m_file;
    EditorJson m_doc;
    CommandStack m_stack;
    std::string m_elements;  // pointer of the elements array
    std::string m_gridRef;   // "#grid1"
    BeatGrid m_beats;
    double m_startZ = 0, m_endZ = 0, m_speed = 10;
    EditorJson m_grids;  // the grid group with its grids only: where cells are
};

// An object's "position" or "scale" (three numbers) or "rotation" (Euler
// degrees, or a quaternion) as the file has it; false when it is not there.
bool ReadEditorVec(const EditorJson& object, const char* key, Vec3& out);

// The editor's file form: two-space indents, short number lists on one line.
std::string EditorPrettyJson(const EditorJson& j);
