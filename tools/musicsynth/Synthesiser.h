// Renders a recipe: every track's notes through its instrument, the tracks
// mixed with their gain, pan and sidechain ducking, the reverb and delay
// sends added, and the whole mix scaled so that its peak sits at the recipe's
// peak level, which keeps it from ever clipping. Deterministic: the same
// recipe gives the same samples.
#pragma once

#include "musicsynth/Recipe.h"
#include "musicsynth/Sound.h"

namespace musicsynth {

class Synthesiser {
public:
    static Sound Render(const Recipe& recipe);
};

}  // namespace musicsynth
