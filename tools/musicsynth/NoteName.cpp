/*
 * Adds up letter, accidentals and octave to get a MIDI key, and converts a key to hertz.
 */
#include "musicsynth/NoteName.h"

#include <cmath>

namespace musicsynth {

std::optional<int> NoteName::Parse(std::string_view text) {
    static constexpr int kLetterKey[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G within an octave
    if (text.empty()) return std::nullopt;
    const char letter = text[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int key = kLetterKey[letter - 'A'];
    std::size_t i = 1;
    for (; i < text.size() && (text[i] == '#' || text[i] == 'b'); ++i) key += text[i] == '#' ? 1 : -1;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Exactly one digit must be left, so "C", "C10" and "C4x" are all refused.
    if (i + 1 != text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    const int octave = negative ? -(text[i] - '0') : text[i] - '0';
    if (octave < -1) return std::nullopt;
    // Octave -1 starts at key 0, hence the + 1: "Bb2" is 11 - 1 + 36 = 46.
    key += (octave + 1) * 12;
    // Accidentals can cross an octave, so the range is tested on the sum: "Cb-1" gives -1.
    if (key < 0 || key > 127) return std::nullopt;
    return key;
}

double NoteName::Frequency(double key) { return 440.0 * std::exp2((key - 69.0) / 12.0); }

}  // namespace musicsynth
