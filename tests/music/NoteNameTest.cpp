/*
 * Checks, from tables of cases, how note names become MIDI keys and how keys become frequencies.
 */
#include <gtest/gtest.h>

#include "musicsynth/NoteName.h"

using musicsynth::NoteName;

TEST(NoteName, ReadsNamesAsMidiKeys) {
    // The octave number belongs to the letter, before accidentals: Cb4 is 60 - 1 = 59, B#3 is 59 +
    // 1 = 60.
    const struct {
        const char* name;
        int key;
    } cases[] = {
        {"C4", 60},   {"A4", 69}, {"C#4", 61}, {"Db4", 61}, {"B3", 59}, {"Cb4", 59}, {"B#3", 60},
        {"F##2", 43}, {"C-1", 0}, {"G9", 127}, {"A0", 21},  {"E2", 40}, {"Bb2", 46}, {"G-1", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(NoteName::Parse(c.name), c.key) << c.name;
}

TEST(NoteName, RefusesWhatIsNotANoteInRange) {
    // G#9 would be key 128 and Cb-1 key -1, just outside 0 to 127.
    for (const char* bad : {"", "H4", "c4", "C", "C#", "C10", "C4 ", " C4", "C-2", "G#9", "Cb-1", "4", "C4#", "C--1"})
        EXPECT_FALSE(NoteName::Parse(bad).has_value()) << '"' << bad << '"';
}

TEST(NoteName, TunesA4To440HzInEqualTemperament) {
    // Keys may be fractional: 69.5 gives 440 * 2^(0.5 / 12) Hz.
    const struct {
        double key, hz;
    } cases[] = {{69, 440}, {81, 880}, {57, 220}, {60, 261.6255653}, {33, 55}, {69.5, 452.8929841}};
    for (const auto& c : cases) EXPECT_NEAR(NoteName::Frequency(c.key), c.hz, 1e-6) << c.key;
}
