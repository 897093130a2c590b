// Lays a level out on a song's beat grid. The input is a plan: a tempo and a
// list of moves, each at a beat ("a gap the player jumps on beat 12", "a jump
// pad on beat 40"). The output is geometry along +z and the frames at which a
// player taps to win, so a level and its winning replay come from one place.
//
// Everything here is plain data: no engine, no files. The scene writer turns a
// layout into a scene; a song-driven generator can build plans from beats.
#pragma once

#include <string>
#include <vector>

namespace levelgen {

struct V3 {
    double x = 0, y = 0, z = 0;
};

// One move of the plan. `beat` is where the player acts (or where the element
// sits for moves without a tap).
struct Move {
    enum class Kind {
        Gap,      // tap: a hole in the path
        Spike,    // tap: a spike to hop over
        Crate,    // tap: a low block to hop over
        Double,   // two taps `second` beats apart: a wide hole
        Up,       // tap: the path steps up by `dy`
        Down,     // tap: over a hole onto a path `dy` lower
        Drop,     // no tap: the path ends and goes on `dy` lower
        Slope,    // no tap: the path climbs `dy` over `beats`
        Pad,      // no tap: a jump pad carries the role `beats` on, landing `dy` higher
        Rail,     // no tap: a rail lifts the role over a hole onto a path one higher
        Paw,      // no tap: a paw carries the role over a hole onto a path two lower
        Arm,      // no tap: a gate arm swings up out of the way on the beat
        Columns,  // no tap: columns rise beside the path, one a beat, over `beats`
        Orbs,     // no tap: lamps that bounce on the beats as the role nears
        Floor,    // no tap: holes over `beats` share one fail floor instead of one box each
        Walls,    // no tap: side walls and an awning along `beats`
        Split,    // no tap: path pieces over `beats` are a collider and a look, two elements
        Section,  // no tap: a section marker for the authoring view
    };
    Kind kind = Kind::Gap;
    double beat = 0;
    double second = 0.5;  // Double: beats from the first tap to the second
    double dy = 1;        // Up, Down, Drop, Slope, Pad
    double beats = 2;     // Slope, Pad, Columns, Orbs, Floor, Walls, Split
    double width = 2;     // Gap: hole length along the path
    double hole = 0;      // Double: hole length, centred under the jumps (0: as long as they clear)
    std::string name;     // Section: its name
};

struct Plan {
    double tempo = 120;         // beats per minute, from the song's recipe
    double unitsPerBeat = 5;    // path length of one beat; the run speed follows
    double winBeat = 0;         // where the goal stands
    int startPressFrame = 200;  // the frame the replay presses the start button
    std::vector<Move> moves;    // in any order; laid out by beat
};

// A piece of the built level, in world units. `kind` says which brush or
// built element it becomes; the writer decides the look.
struct Piece {
    enum class Kind {
        Ground,     // path from z0 to z1, at y0 rising to y1
        FailBox,    // below a hole
        FailFloor,  // below a run of holes
        Spike,
        Crate,
        Pad,   // jump pad: `height`, `distance`
        Rail,  // role path, `points` relative to `at`
        Paw,   // paw path, `points` relative to `at`
        Arm,
        Column,
        Orb,     // beat lamp; `distances` are when it bounces
        PopOrb,  // a lamp at a jump's top that pops when jumped through
        WallLeft,
        WallRight,
        Awning,
        Marker,
        Win,
    };
    Kind kind = Kind::Ground;
    V3 at;  // centre (Ground: unused, see z0..y1)
    double z0 = 0, z1 = 0, y0 = 0, y1 = 0;
    double height = 0, distance = 0;
    bool split = false;  // Ground: collider and look as two elements
    int variant = 0;     // alternation along a run (columns, walls)
    std::vector<V3> points;
    std::vector<double> distances;
    std::string name;
};

struct Layout {
    double speed = 10;  // run speed, units per second
    double startZ = 0, endZ = 0, winZ = 0;
    double minY = 0, maxY = 0;
    std::vector<Piece> pieces;
    std::vector<long long> tapFrames;  // 60 Hz frames, the start press excluded
    long long winFrame = 0;            // about when the role reaches the goal
};

// Thrown for a plan that cannot be laid out (moves that overlap, a beat
// outside the song); the message names the move.
struct LayoutError {
    std::string message;
};

// The frame of a tap on `beat`: the run starts the frame after the start press
// and beats fall on the nearest 60 Hz step.
long long TapFrame(const Plan& plan, double beat);

Layout LayOut(const Plan& plan);

const char* KindName(Move::Kind kind);

}  // namespace levelgen
