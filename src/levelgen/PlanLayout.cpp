/*
 * Turns a plan into level pieces along +z and the frames of the winning taps. LayOut checks the
 * tempo and scale, then Builder::Run sorts the moves by beat, gathers the beat spans, and places
 * the moves one after another. Placing shares a cursor: where the open ground began, the path's
 * current height, and how far the last claiming move needs the path. A hole is simply the stretch
 * between closing one ground piece and opening the next. Fail boxes, fail floors, walls and
 * awnings are derived at the end, because they depend on the finished ground.
 */
#include "levelgen/PlanLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace levelgen {

namespace {

// The role's tap jump, as the input controller launches it: 2 up over 3 along.
constexpr double kJumpHeight = 2;
constexpr double kJumpDistance = 3;
// Ground before the first beat, so the role starts on the path.
constexpr double kLeadIn = 4;
// Path after the goal, under the win sequence.
constexpr double kRunOut = 30;

struct Span {
    double from, to;
};

// Both ends count, so a point on the border of two touching spans lies in both. With no spans the
// answer is false.
bool Inside(const std::vector<Span>& spans, double z) {
    return std::any_of(spans.begin(), spans.end(), [&](const Span& s) { return z >= s.from && z <= s.to; });
}

// Four significant digits for error messages, so 63.1667 reads as 63.17. The layout itself keeps
// the full values.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", v);
    return buf;
}

// Height of a tap jump above its start, `s` along it (also past its end: the
// arc keeps falling until something is under the role).
double ArcY(double s) {
    // The parabola peaks at half the distance: s = 1.5 gives 2, s = 0 and s = 3 give 0, and beyond
    // 3 the result is negative.
    const double k = s - kJumpDistance / 2;
    return kJumpHeight - 4 * kJumpHeight / (kJumpDistance * kJumpDistance) * k * k;
}

// How far past a tap jump's start the arc has come down `drop` below it.
double ArcReach(double drop) {
    // The falling solution of ArcY(s) = -drop. A drop of 0 gives 3, a drop of 1 gives about 3.34,
    // and a drop of -1 (landing one higher) gives about 2.56. The drop must not go below
    // -kJumpHeight, or the root has no real value; Up keeps to that by limiting dy to 1.5.
    return kJumpDistance / 2 + std::sqrt((kJumpHeight + drop) * kJumpDistance * kJumpDistance / (4 * kJumpHeight));
}

// Works for one plan and one Run. It keeps a reference to the plan, so the plan must outlive it.
class Builder {
public:
    explicit Builder(const Plan& plan) : m_plan(plan) {
        // Beats per second times units per beat: 120 bpm with 5 units a beat runs at 10 units per
        // second.
        m_layout.speed = plan.tempo / 60 * plan.unitsPerBeat;
        m_groundFrom = -kLeadIn;
    }

    Layout Run() {
        std::vector<Move> moves = m_plan.moves;
        // A stable sort keeps moves on the same beat in plan order. That order matters, since a
        // move takes the path height left by the ones placed before it.
        std::stable_sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.beat < b.beat; });
        // Spans are gathered in a pass of their own so that a spike listed ahead of an orbs move
        // on the same beat still finds itself inside that span.
        for (const Move& m : moves) CollectSpan(m);
        for (const Move& m : moves) Place(m);
        const double winZ = BeatZ(m_plan.winBeat);
        // The goal makes no claim of its own, so it is checked here against the last one.
        if (winZ < m_busyUntil) Fail("the goal on beat " + Num(m_plan.winBeat) + " stands inside the move before it");
        // Closes the last open stretch. It must come before EmitHoles and EmitRanges, which read
        // the ground pieces.
        CloseGround(winZ + kRunOut);
        m_layout.winZ = winZ;
        m_layout.endZ = winZ;
        m_layout.startZ = 0;
        Piece win;
        win.kind = Piece::Kind::Win;
        win.at = {0, m_y, winZ};
        m_layout.pieces.push_back(win);
        m_layout.winFrame = m_plan.startPressFrame + 1 + std::llround(winZ / m_layout.speed * 60);
        // Holes are looked for among ground pieces in the order they were laid, which is the order
        // along the path.
        EmitHoles();
        EmitRanges();
        return m_layout;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const { throw LayoutError{what}; }

    // The exact place of a beat on the path, used for goals, spans and elements without a tap.
    // Taps use FrameZ instead, since input lands on whole frames.
    double BeatZ(double beat) const { return beat * m_plan.unitsPerBeat; }

    // Where the role is on the frame a tap lands: whole frames from the start.
    double FrameZ(long long frame) const {
        // With a start press on frame 200 and a speed of 10, a tap on frame 561 happens at 361 *
        // 10 / 60, about z 60.17, while its beat 12 stands at z 60.
        return static_cast<double>(frame - m_plan.startPressFrame) * m_layout.speed / 60;
    }

    // Records the frame and returns the place of the tap on that frame, so geometry built from the
    // result matches the replay's rounding. Each tapping move also makes a claim, which keeps the
    // frames of a finished layout in rising order.
    double Tap(double beat) {
        const long long f = TapFrame(m_plan, beat);
        m_layout.tapFrames.push_back(f);
        return FrameZ(f);
    }

    // Reserves the stretch the role needs for a move and refuses one that starts inside the
    // previous claim. Touching is allowed, with a hair of tolerance for rounding. At 10 units per
    // second a jump from z 60.17 holds the path to 63.17, so a tap half a beat (2.5 units) later
    // is refused. Arms, columns, orbs, sections and spans make no claim and may overlap other
    // moves.
    void Claim(const Move& m, double from, double to) {
        if (from < m_busyUntil - 1e-9)
            Fail(std::string(KindName(m.kind)) + " on beat " + Num(m.beat) + " starts at z " + Num(from) +
                 ", inside the move before it (which needs the path up to z " + Num(m_busyUntil) + ")");
        m_busyUntil = to;
    }

    // Ends the open stretch at z as a level piece at the current height. Nothing is added for an
    // empty stretch, as when one slope begins where another ended. In Place a call to OpenGround
    // follows, setting the next start and height.
    void CloseGround(double z) {
        if (z > m_groundFrom + 1e-9) {
            Piece g;
            g.kind = Piece::Kind::Ground;
            g.z0 = m_groundFrom;
            g.z1 = z;
            g.y0 = g.y1 = m_y;
            m_layout.pieces.push_back(g);
        }
        m_groundFrom = z;
    }

    void OpenGround(double z, double y) {
        m_groundFrom = z;
        m_y = y;
        // Extents follow the path's height only, beginning with the 0 the path starts at;
        // decorations and fail boxes don't widen them.
        Extent(y);
    }

    void Extent(double y) {
        m_layout.minY = std::min(m_layout.minY, y);
        m_layout.maxY = std::max(m_layout.maxY, y);
    }

    void Add(Piece::Kind kind, V3 at, std::string name = {}) {
        Piece p;
        p.kind = kind;
        p.at = at;
        p.name = std::move(name);
        m_layout.pieces.push_back(std::move(p));
    }

    // Turns the beats of a range move into z once. Other kinds pass through without effect.
    void CollectSpan(const Move& m) {
        const Span s{BeatZ(m.beat), BeatZ(m.beat + m.beats)};
        if (m.kind == Move::Kind::Floor) m_floors.push_back(s);
        if (m.kind == Move::Kind::Walls) m_walls.push_back(s);
        if (m.kind == Move::Kind::Split) m_splits.push_back(s);
        if (m.kind == Move::Kind::Orbs) m_orbs.push_back(s);
    }

    void Place(const Move& m) {
        const double z = BeatZ(m.beat);
        switch (m.kind) {
            case Move::Kind::Gap: {
                const double t = Tap(m.beat);
                // Written as a negated range so that a NaN is refused too; the other range checks
                // here follow the same form.
                if (!(m.width > 0.2 && m.width <= 2.2)) Fail("gap on beat " + Num(m.beat) + ": width must be 0.2-2.2");
                Claim(m, t, t + kJumpDistance);
                // The far edge stays 2.3 past the tap and the width moves only the near edge. A
                // width of 2 opens the hole at t + 0.3, and the widest, 2.2, at t + 0.1, so the
                // ground still reaches past the tap.
                const double land = t + 0.3 + 2.0;
                CloseGround(land - m.width);
                OpenGround(land, m_y);
                break;
            }
            case Move::Kind::Spike:
            case Move::Kind::Crate: {
                const double t = Tap(m.beat);
                Claim(m, t, t + kJumpDistance);
                // Half the jump distance past the tap, which puts the obstacle under the top of
                // the arc.
                Add(m.kind == Move::Kind::Spike ? Piece::Kind::Spike : Piece::Kind::Crate, {0, m_y, t + 1.5});
                if (m.kind == Move::Kind::Spike && Inside(m_orbs, z)) Add(Piece::Kind::PopOrb, {0, m_y + 1.5, t + 1.5});
                break;
            }
            case Move::Kind::Double: {
                const double t1 = Tap(m.beat);
                const double t2 = Tap(m.beat + m.second);
                const double s = t2 - t1;
                if (!(s > 0.5 && s < 2.8))
                    Fail("double on beat " + Num(m.beat) + ": the second tap must come 0.5-2.8 along the first jump");
                // The second jump starts in the air, ArcY(s) above the path, and must fall that
                // much further. With taps 2.5 apart the role is 1.11 up, the second arc reaches
                // 3.37, and it lands 5.87 past the first tap.
                const double land = t2 + ArcReach(ArcY(s));
                Claim(m, t1, land);
                // The longest hole the two jumps clear; a shorter one (more than a
                // single jump clears) leaves room for taps off the beat.
                double from = t1 + 0.3, to = land - 0.8;
                if (m.hole > 0) {
                    if (m.hole < 3.6 || m.hole > to - from)
                        Fail("double on beat " + Num(m.beat) + ": hole must be 3.6-" + Num(to - from));
                    // A shorter hole is centred in the longest one. For taps 2.5 apart the longest
                    // is 4.77; asking for 4 leaves 0.385 spare on each side.
                    const double spare = (to - from - m.hole) / 2;
                    from += spare;
                    to -= spare;
                }
                CloseGround(from);
                OpenGround(to, m_y);
                break;
            }
            case Move::Kind::Up: {
                const double t = Tap(m.beat);
                if (!(m.dy > 0 && m.dy <= 1.5)) Fail("up on beat " + Num(m.beat) + ": dy must be 0-1.5");
                Claim(m, t, t + ArcReach(-m.dy));
                // The step stands where the arc is still 1.78 above the start, higher than the
                // tallest allowed step of 1.5. Closing and opening at the same z leaves no hole,
                // so no fail box is made here.
                CloseGround(t + 2.0);
                OpenGround(t + 2.0, m_y + m.dy);
                break;
            }
            case Move::Kind::Down: {
                const double t = Tap(m.beat);
                if (!(m.dy > 0 && m.dy <= 4)) Fail("down on beat " + Num(m.beat) + ": dy must be 0-4");
                // Falling further carries the role further: dy 1 claims 3.34 instead of 3. The
                // hole itself runs from 0.3 to 2.3 past the tap whatever dy is.
                Claim(m, t, t + ArcReach(m.dy));
                CloseGround(t + 0.3);
                OpenGround(t + 2.3, m_y - m.dy);
                break;
            }
            case Move::Kind::Drop: {
                if (!(m.dy > 0 && m.dy <= 4)) Fail("drop on beat " + Num(m.beat) + ": dy must be 0-4");
                // Walking off the edge, the role sinks at gravity's pace, not along an arc.
                Claim(m, z, z + 1 + m_layout.speed * m.dy / 9.81);
                CloseGround(z);
                OpenGround(z, m_y - m.dy);
                break;
            }
            case Move::Kind::Slope: {
                const double z1 = BeatZ(m.beat + m.beats);
                // The limit holds for climbs and descents alike: 2 beats of 5 units are 10 long
                // and allow dy from -4 to 4.
                if (!(m.beats > 0) || std::abs(m.dy) > 0.4 * (z1 - z))
                    Fail("slope on beat " + Num(m.beat) + ": too steep or no length");
                Claim(m, z, z1);
                CloseGround(z);
                Piece g;
                g.kind = Piece::Kind::Ground;
                g.z0 = z;
                g.z1 = z1;
                g.y0 = m_y;
                g.y1 = m_y + m.dy;
                // The ramp goes in as its own piece between the ground before and after it,
                // keeping the ground list in path order for EmitHoles.
                m_layout.pieces.push_back(g);
                OpenGround(z1, m_y + m.dy);
                break;
            }
            case Move::Kind::Pad: {
                const double d = m.beats * m_plan.unitsPerBeat;
                const double height = 3.5;
                if (!(m.dy >= 0 && m.dy < 2.5)) Fail("pad on beat " + Num(m.beat) + ": dy must be 0-2.5");
                // The role meets the pad's box half a role and half a box early.
                const double start = z - 0.55;
                // Where the pad's arc, 3.5 high and d long, comes down to dy. For d = 10 and dy =
                // 1 that is 9.23 past the start. The dy limit keeps the root real.
                const double land = start + d / 2 + d / 2 * std::sqrt(1 - m.dy / height);
                Claim(m, start, land + 0.5);
                Piece p;
                p.kind = Piece::Kind::Pad;
                p.at = {0, m_y + 0.5, z};
                p.height = height;
                p.distance = d;
                m_layout.pieces.push_back(p);
                CloseGround(z + 0.6);
                // The new path begins 1.5 before the landing, but no earlier than 0.8 past the top
                // of the arc, so a short pad doesn't bring the higher path under the rising role.
                OpenGround(std::max(start + d / 2 + 0.8, land - 1.5), m_y + m.dy);
                break;
            }
            case Move::Kind::Rail: {
                // The claim covers the rail's points, which run from 1 before z to 14.2 after it.
                Claim(m, z - 1, z + 15);
                Piece p;
                p.kind = Piece::Kind::Rail;
                p.at = {0, m_y, z};
                p.points = {{0, 0, -1},    {0, 1, 1.6},    {0, 3.2, 3.6}, {0, 4, 6.2},
                            {0, 4.6, 8.4}, {0, 2.6, 10.8}, {0, 0.4, 14.2}};
                m_layout.pieces.push_back(p);
                CloseGround(z + 0.5);
                OpenGround(z + 8.1, m_y + 1);
                break;
            }
            case Move::Kind::Paw: {
                const double zp = z + 3.1;
                // The paw's points start 4 before zp, at z - 0.9, and end at zp + 12.5, so the
                // claim takes in both ends.
                Claim(m, z - 1, zp + 13);
                Piece p;
                p.kind = Piece::Kind::Paw;
                p.at = {0, m_y + 2, zp};
                p.points = {{0, -2, -4}, {0, -2, 0},      {0, -2, 4},      {0, -2, 8},
                            {0, -2, 10}, {0, -3.2, 11.5}, {0, -4.35, 12.5}};
                m_layout.pieces.push_back(p);
                CloseGround(z);
                OpenGround(zp + 9.5, m_y - 2);
                break;
            }
            case Move::Kind::Arm:
                Add(Piece::Kind::Arm, {-1.4, m_y + 0.3, z});
                break;
            case Move::Kind::Columns: {
                // Heights repeat every four columns while the sideways place alternates every one.
                // The whole run uses the path height at its first beat, even if the path steps
                // later.
                static const double rise[4] = {0, 0.6, 1.2, 0.6};
                for (int i = 0; i < static_cast<int>(m.beats); ++i) {
                    Piece p;
                    p.kind = Piece::Kind::Column;
                    p.variant = i;
                    p.at = {i % 2 ? -4.6 : -3.2, m_y - 0.8 + rise[i % 4], BeatZ(m.beat + i)};
                    m_layout.pieces.push_back(p);
                }
                break;
            }
            case Move::Kind::Orbs: {
                const double u = m_plan.unitsPerBeat;
                for (int i = 0; i < static_cast<int>(m.beats); i += 2) {
                    Piece p;
                    p.kind = Piece::Kind::Orb;
                    p.at = {-2.4, m_y + 3.2, BeatZ(m.beat + i)};
                    // The lamp stands on every second beat and bounces on the three beats before
                    // it and on its own: at 5 units a beat, at -15, -10, -5 and 0.
                    p.distances = {-3 * u, -2 * u, -u, 0};
                    m_layout.pieces.push_back(p);
                }
                break;
            }
            case Move::Kind::Section:
                Add(Piece::Kind::Marker, {0, m_y + 1, z}, m.name);
                break;
            case Move::Kind::Floor:
            case Move::Kind::Walls:
            case Move::Kind::Split:
                break;
        }
    }

    // A fail box under every hole the role could fall into, unless a fail
    // floor covers that stretch.
    void EmitHoles() {
        // These point into m_layout.pieces, so new boxes wait in a separate list: appending during
        // the loop could move the pieces and leave the pointers dangling.
        std::vector<const Piece*> ground;
        for (const Piece& p : m_layout.pieces)
            if (p.kind == Piece::Kind::Ground) ground.push_back(&p);
        std::vector<Piece> boxes;
        for (std::size_t i = 0; i + 1 < ground.size(); ++i) {
            const Piece& a = *ground[i];
            const Piece& b = *ground[i + 1];
            if (b.z0 - a.z1 < 0.05) continue;
            const double mid = (a.z1 + b.z0) / 2;
            if (Inside(m_floors, mid)) continue;
            Piece box;
            box.kind = Piece::Kind::FailBox;
            // The lower of the two edges facing the hole sets the height. A 2-wide hole in a path
            // at 0 gets a box 1.8 long at y -1.1.
            box.at = {0, std::min(a.y1, b.y0) - 1.1, mid};
            box.z0 = a.z1 + 0.1;
            box.z1 = b.z0 - 0.1;
            boxes.push_back(box);
        }
        for (Piece& b : boxes) m_layout.pieces.push_back(std::move(b));
    }

    void EmitRanges() {
        std::vector<Piece> extra;
        for (const Span& f : m_floors) {
            double low = 1e9;
            // Finds the lowest ground touching the span, so the shared floor lies under all its
            // holes. With no ground there, the sentinel stays and 0 is used.
            for (const Piece& p : m_layout.pieces)
                if (p.kind == Piece::Kind::Ground && p.z1 > f.from && p.z0 < f.to) low = std::min({low, p.y0, p.y1});
            if (low > 1e8) low = 0;
            Piece floor;
            floor.kind = Piece::Kind::FailFloor;
            floor.z0 = f.from - 2;
            floor.z1 = f.to + 2;
            floor.at = {0, low - 2.5, (floor.z0 + floor.z1) / 2};
            extra.push_back(floor);
        }
        for (Piece& p : m_layout.pieces) {
            if (p.kind != Piece::Kind::Ground) continue;
            // A piece is split as a whole, judged by its middle; a span that covers only an end of
            // it changes nothing.
            if (Inside(m_splits, (p.z0 + p.z1) / 2)) p.split = true;
            for (const Span& w : m_walls) {
                // Walls follow the overlap of span and ground, so they stop at holes. Scraps under
                // 0.5 and ramps get none, as a wall has one height along its length.
                const double a = std::max(p.z0, w.from), b = std::min(p.z1, w.to);
                if (b - a < 0.5 || p.y0 != p.y1) continue;
                for (Piece::Kind k : {Piece::Kind::WallLeft, Piece::Kind::WallRight}) {
                    Piece side;
                    side.kind = k;
                    side.z0 = a;
                    side.z1 = b;
                    side.y0 = side.y1 = p.y0;
                    side.split = Inside(m_splits, (a + b) / 2);
                    extra.push_back(side);
                }
                // One awning every two beats, kept off the ends: ground from 0 to 30 at 5 units a
                // beat gets them at z 2, 12 and 22.
                for (double az = a + 1; az < b - 1; az += 2 * m_plan.unitsPerBeat) {
                    Piece awning;
                    awning.kind = Piece::Kind::Awning;
                    awning.at = {-2.6, p.y0 + 3.2, az + 1};
                    awning.split = Inside(m_splits, az);
                    extra.push_back(awning);
                }
            }
        }
        // Added only now, since the loops above hold references into the same vector.
        for (Piece& p : extra) m_layout.pieces.push_back(std::move(p));
    }

    const Plan& m_plan;
    Layout m_layout;
    double m_groundFrom = 0, m_y = 0, m_busyUntil = -1e9;
    std::vector<Span> m_floors, m_walls, m_splits, m_orbs;
};

}  // namespace

long long TapFrame(const Plan& plan, double beat) {
    // Each beat is rounded from the start of the run rather than from the previous beat, so the
    // error stays within half a frame however long the song. At 130 bpm beat 1 is 27.69 frames,
    // rounded to 28; with a start press on 200 the tap falls on 229.
    return plan.startPressFrame + 1 + std::llround(beat * 3600.0 / plan.tempo);
}

Layout LayOut(const Plan& plan) {
    // Checked before Builder divides by the speed and the tempo. A NaN fails both comparisons and
    // is refused.
    if (!(plan.tempo >= 40 && plan.tempo <= 300)) throw LayoutError{"tempo must be 40-300 bpm"};
    if (!(plan.unitsPerBeat > 0)) throw LayoutError{"unitsPerBeat must be positive"};
    return Builder(plan).Run();
}

// The names appear in Claim's messages. A value outside the enum gives "?".
const char* KindName(Move::Kind kind) {
    switch (kind) {
        case Move::Kind::Gap:
            return "gap";
        case Move::Kind::Spike:
            return "spike";
        case Move::Kind::Crate:
            return "crate";
        case Move::Kind::Double:
            return "double";
        case Move::Kind::Up:
            return "up";
        case Move::Kind::Down:
            return "down";
        case Move::Kind::Drop:
            return "drop";
        case Move::Kind::Slope:
            return "slope";
        case Move::Kind::Pad:
            return "pad";
        case Move::Kind::Rail:
            return "rail";
        case Move::Kind::Paw:
            return "paw";
        case Move::Kind::Arm:
            return "arm";
        case Move::Kind::Columns:
            return "columns";
        case Move::Kind::Orbs:
            return "orbs";
        case Move::Kind::Floor:
            return "floor";
        case Move::Kind::Walls:
            return "walls";
        case Move::Kind::Split:
            return "split";
        case Move::Kind::Section:
            return "section";
    }
    return "?";
}

}  // namespace levelgen
