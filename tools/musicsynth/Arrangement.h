// Where a track's notes fall in the music: its parts unrolled, loops repeated
// up to their end, all in beats from the start of the music.
#pragma once

#include <vector>

#include "musicsynth/Recipe.h"

namespace musicsynth {

class Arrangement {
public:
    struct Event {
        double beat;
        double length;  // beats
        int key;
        double velocity;
        bool operator==(const Event&) const = default;
    };

    // In order of start, then key. Notes that would start at or after the
    // end of the music (or of their part) are left out; a note may ring past
    // the end of its part.
    static std::vector<Event> Notes(const Recipe& recipe, const Recipe::Track& track);
};

}  // namespace musicsynth
