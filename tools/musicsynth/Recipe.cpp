/*
 * Rounds to whole frames: 0.01 s at 44100 Hz gives 441.
 */
#include "musicsynth/Recipe.h"

#include <cmath>

namespace musicsynth {

std::size_t Recipe::Frames() const { return static_cast<std::size_t>(std::llround(seconds * sampleRate)); }

}  // namespace musicsynth
