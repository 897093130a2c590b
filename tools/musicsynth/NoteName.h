// Note names as recipes write them: a letter A-G, any number of '#' or 'b',
// and an octave from -1 to 9, with C4 = MIDI key 60 and A4 = 440 Hz.
#pragma once

#include <optional>
#include <string_view>

namespace musicsynth {

class NoteName {
public:
    // The MIDI key (0-127), or empty when the text is not a note name or the
    // note lies outside the MIDI range.
    static std::optional<int> Parse(std::string_view text);

    // Equal temperament, A4 (key 69) = 440 Hz; fractional keys are allowed.
    static double Frequency(double key);
};

}  // namespace musicsynth
