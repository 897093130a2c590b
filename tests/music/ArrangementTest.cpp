/*
 * Checks how the parts of a track unroll into one flat, ordered list of notes. NotesOf wraps the
 * parts in a one-track JSON recipe and sends it through the real parser before asking Arrangement
 * for the notes, so the tests depend on the recipe format too. An expected Event reads as start
 * beat, length in beats, key number (C4 is 60) and velocity.
 */
#include <gtest/gtest.h>

#include "MusicTestSupport.h"
#include "musicsynth/Arrangement.h"

using musicsynth::Arrangement;
using Event = Arrangement::Event;

namespace {
// The default 4 bars make 16 beats, so a loop of 4 with a note on beat 1 plays at 1, 5, 9 and 13;
// the next would be at 17.
std::vector<Event> NotesOf(const nlohmann::json& parts, int bars = 4) {
    const nlohmann::json j = {{"tempo", 120},
                              {"bars", bars},
                              {"tracks", {{{"name", "t"}, {"instrument", {{"wave", "sine"}}}, {"parts", parts}}}}};
    const musicsynth::Recipe r = musictest::RecipeOf(j);
    return Arrangement::Notes(r, r.tracks[0]);
}
}  // namespace

TEST(Arrangement, UnrollsPartsIntoNotesInOrder) {
    const struct {
        const char* what;
        nlohmann::json parts;
        // In the mid-pass case the passes start at beats 4 and 8. The second E4 would fall on beat
        // 10, exactly at "until", and is left out, so the end is exclusive.
        std::vector<Event> expected;
    } cases[] = {
        {"a part played once, moved to its start",
         {{{"from", 2}, {"notes", {{"C4", 0, 1, 0.5}, {"D4", 1.5, 0.5}}}}},
         {{2, 1, 60, 0.5}, {3.5, 0.5, 62, 1}}},
        {"a loop repeats to the end of the music",
         {{{"loop", 4}, {"notes", {{"C4", 1, 1}}}}},
         {{1, 1, 60, 1}, {5, 1, 60, 1}, {9, 1, 60, 1}, {13, 1, 60, 1}}},
        {"a loop stops at its part's end, mid-pass",
         {{{"from", 4}, {"until", 10}, {"loop", 4}, {"notes", {{"C4", 0, 1}, {"E4", 2, 1}}}}},
         {{4, 1, 60, 1}, {6, 1, 64, 1}, {8, 1, 60, 1}}},
        {"a chord is one note per key, lowest first",
         {{{"notes", {{{"G4", "C4", "E4"}, 0, 4}}}}},
         {{0, 4, 60, 1}, {0, 4, 64, 1}, {0, 4, 67, 1}}},
        {"parts interleave; transpose and velocity apply to the part",
         {{{"from", 1}, {"notes", {{"C4", 0, 1}}}, {"transpose", 12}, {"velocity", 0.5}},
          {{"notes", {{"C4", 0, 1}, {"C4", 2, 1}}}}},
         {{0, 1, 60, 1}, {1, 1, 72, 0.5}, {2, 1, 60, 1}}},
        {"a note may ring past the end of its part", {{{"until", 2}, {"notes", {{"C4", 1, 8}}}}}, {{1, 8, 60, 1}}},
    };
    for (const auto& c : cases) EXPECT_EQ(NotesOf(c.parts), c.expected) << c.what;
}

TEST(Arrangement, LongLoopsLandExactlyOnTheirBeats) {
    // 1/3-beat triplets for 200 bars: adding the loop length up pass by pass
    // would drift; each pass is placed from the part's start instead.
    const std::vector<Event> notes = NotesOf({{{"loop", 1.0 / 3}, {"notes", {{"C4", 0, 0.1}}}}}, 200);
    // 200 bars of 4 beats with 3 passes per beat make 2400 notes.
    ASSERT_EQ(notes.size(), 2400u);
    for (std::size_t i = 0; i < notes.size(); ++i) ASSERT_EQ(notes[i].beat, static_cast<double>(i) * (1.0 / 3)) << i;
}
