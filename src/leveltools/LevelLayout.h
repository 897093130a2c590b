// A level's path measured from its scene, before anything runs: where the
// ground is along z, the gaps between, what carries the role over them, and
// where the player must tap. Used by the checker's lints and the editor's
// timeline.
#pragma once

#include <string>
#include <vector>

class LevelScene;

struct LevelLayout {
    struct Span {
        double from = 0, to = 0;
    };
    struct Gap {
        double from = 0, to = 0;
        std::string pointer;   // the ground piece the gap follows
        bool carried = false;  // a jump pad or a path takes the role across
        bool moving = false;   // next to ground a trigger moves: not judged from the layout
    };
    struct Pad {
        double z = 0, landing = 0;
        std::string pointer;
    };
    struct Obstacle {
        double from = 0, to = 0;
        std::string pointer;
    };
    struct TapWindow {
        double from = 0, to = 0;  // take-off z
        std::string what;
        std::string pointer;
    };

    double startZ = 0, endZ = 0;
    double speed = 10;
    double jumpDistance = 3, jumpHeight = 2;
    int jumpMaxCount = 2;
    std::vector<Span> ground;  // merged, ascending
    std::vector<Gap> gaps;     // between ground spans, inside start..end
    std::vector<Pad> pads;
    std::vector<Span> carried;  // paths and paws
    std::vector<Obstacle> enemies;

    static LevelLayout Measure(const LevelScene& scene);
    const Gap* GapAt(double z) const;
    // One window per gap or enemy that needs a tap of the player.
    std::vector<TapWindow> TapWindows() const;
};
