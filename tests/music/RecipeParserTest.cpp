/*
 * Checks how recipe JSON becomes a Recipe, and how a bad recipe is refused with the file, the JSON
 * pointer of the offending value and a reason. The tests start from one valid recipe and change it
 * with JSON Patch operations, so a case shows just its difference from the valid text. The patched
 * text goes through RecipeParser::Parse under a made-up file name; reading from disk is tested
 * apart, through Load. The expected numbers follow from the base recipe: 120 beats a minute and 2
 * bars of 4 beats make 8 beats, or 4 seconds.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "MusicTestSupport.h"
#include "musicsynth/RecipeError.h"
#include "musicsynth/RecipeParser.h"

using musicsynth::Recipe;
using musicsynth::RecipeError;
using musicsynth::RecipeParser;

namespace {
// A small recipe that every refusal case breaks in one place.
const nlohmann::json& Base() {
    // Parsed once, on first use, and shared by the tests, hence the const reference. Many expected
    // values and pointers below depend on this text: changing the tempo, the bars, the order of
    // the tracks or the notes means reworking those cases. The instrument "drum" is used by no
    // track, which lets cases show that unused instruments are checked too.
    static const nlohmann::json base = nlohmann::json::parse(R"({
      "tempo": 120, "bars": 2, "sampleRate": 8000, "channels": "mono",
      "instruments": {"beep": {"wave": "sine"}, "drum": {"layers": [{"wave": "noise"}]}},
      "patterns": {"tune": [["C4", 0, 1], ["E4", 1, 1]]},
      "tracks": [
        {"name": "kick", "instrument": "beep", "parts": [{"loop": 1, "notes": [["C2", 0, 0.5]]}]},
        {"name": "lead",
         "instrument": {"wave": "saw", "envelope": {"attack": 0.01}, "filter": {"type": "lowpass", "cutoff": 900}},
         "parts": [{"from": 4, "pattern": "tune"}]}
      ],
      "master": {"sidechain": {"track": "kick"}}
    })");
    return base;
}

// patch() works on a copy, so Base() stays intact for the next case. It throws a JSON exception
// when a path to remove or replace does not exist, so a mistyped patch shows up as an exception of
// another type, not as a refused recipe.
std::string Text(const nlohmann::json& patch) { return Base().patch(patch).dump(); }
}  // namespace

TEST(RecipeParser, ReadsARecipeWithItsDefaults) {
    const Recipe r = RecipeParser::Parse(Base().dump(), "ok.json");
    EXPECT_EQ(r.tempo, 120);
    EXPECT_EQ(r.beatsPerBar, 4);
    // 2 bars * 4 beats * 60 / 120 seconds a beat = 4 s, and the next line expects 4 * 8000 = 32000
    // frames.
    EXPECT_DOUBLE_EQ(r.seconds, 2 * 4 * 60.0 / 120);
    EXPECT_EQ(r.Frames(), 32000u);
    EXPECT_EQ(r.sampleRate, 8000);
    EXPECT_EQ(r.channels, 1);
    // The base recipe sets neither a seed nor a peak, so this and the next line pin the defaults.
    EXPECT_EQ(r.seed, 1u);
    EXPECT_EQ(r.peakDb, -1);
    // Fatal on a mismatch, since the tracks are indexed below.
    ASSERT_EQ(r.tracks.size(), 2u);
    // The sidechain names its track "kick"; the parser turns that name into an index into tracks.
    EXPECT_EQ(r.sidechain.track, 0u);
    const Recipe::Track& lead = r.tracks[1];
    // An instrument written without "layers" comes out as a single layer, so the fields are found
    // in the same place for both spellings.
    ASSERT_EQ(lead.instrument.layers.size(), 1u);
    EXPECT_EQ(lead.instrument.layers[0].wave, Recipe::Wave::Saw);
    EXPECT_EQ(lead.instrument.layers[0].envelope.attack, 0.01);
    // The envelope in the recipe gives just the attack; fields left out keep the values of a
    // default-constructed Envelope.
    EXPECT_EQ(lead.instrument.layers[0].envelope.sustain, Recipe::Envelope{}.sustain);
    EXPECT_EQ(lead.instrument.layers[0].filter.type, Recipe::FilterType::LowPass);
    ASSERT_EQ(lead.parts.size(), 1u);
    EXPECT_EQ(lead.parts[0].from, 4);
    // The part refers to the pattern "tune", and the parser puts that pattern's notes into the
    // part itself.
    ASSERT_EQ(lead.parts[0].notes.size(), 2u);
    EXPECT_EQ(lead.parts[0].notes[1].key, 64);
    // Note starts stay relative to the part. The part begins at beat 4, so this note sounds at
    // beat 5, but its start is still 1.
    EXPECT_EQ(lead.parts[0].notes[1].start, 1);
    // The three-element note form has no velocity, which then defaults to 1.
    EXPECT_EQ(lead.parts[0].notes[1].velocity, 1);
    // Track 0 refers to its instrument by name, unlike the inline one above, and gets the same
    // resolved form.
    EXPECT_EQ(r.tracks[0].instrument.layers[0].wave, Recipe::Wave::Sine);
}

// Covers the alternatives to the forms in the base recipe: a length in seconds, stereo, notes as
// objects with a numeric key, and a transposed part.
TEST(RecipeParser, ReadsTheOtherSpellings) {
    // "bars" has to go when "seconds" comes in, because a recipe with both is refused.
    const Recipe r = RecipeParser::Parse(Text(R"([
        {"op": "remove", "path": "/bars"}, {"op": "add", "path": "/seconds", "value": 3.5},
        {"op": "add", "path": "/beatsPerBar", "value": 3}, {"op": "add", "path": "/channels", "value": "stereo"},
        {"op": "replace", "path": "/tracks/0/parts/0/notes/0",
         "value": {"note": 70, "start": 0.25, "length": 0.5, "velocity": 0.5}},
        {"op": "add", "path": "/tracks/0/parts/0/transpose", "value": -12}
      ])"_json),
                                         "ok.json");
    // A length in seconds is taken as it is; neither the tempo nor the changed beatsPerBar scales
    // it.
    EXPECT_EQ(r.seconds, 3.5);
    EXPECT_EQ(r.beatsPerBar, 3);
    EXPECT_EQ(r.channels, 2);
    const Recipe::Note& n = r.tracks[0].parts[0].notes[0];
    // The transposition is already applied to the stored key: 70 - 12 = 58.
    EXPECT_EQ(n.key, 58);
    EXPECT_EQ(n.start, 0.25);
    EXPECT_EQ(n.length, 0.5);
    EXPECT_EQ(n.velocity, 0.5);
}

TEST(RecipeParser, AllowsComments) {
    // Both comment styles are tried, outside the object at either end of the text.
    EXPECT_NO_THROW(RecipeParser::Parse("// a level\n" + Base().dump() + "\n/* end */", "ok.json"));
}

// Each case breaks the recipe in one way and expects the error to point at the exact place. The
// arithmetic behind some limits: 9000 bars last 9000 * 4 * 0.5 = 18000 s, over the 600 s allowed;
// C2 is key 36, so transposing by -40 gives -4; a pattern note at beat 4 in a part that starts at
// beat 4 lands on beat 8, where the music ends.
TEST(RecipeParser, RefusesBadRecipesNamingTheFileAndThePlace) {
    // The patches run while this table is being built, so one with a wrong path ends the test
    // before any case is tried.
    const struct {
        const char* what;
        std::string text;
        // A JSON pointer, empty when the fault concerns the whole document. For a missing field it
        // names the place where the field should be, as in /tempo. A slash inside a key is written
        // ~1, so the instrument "a/b" appears as /instruments/a~1b. In a chord it goes down to the
        // key: /0/0/1 at the end means note 0, its key list, second key.
        std::string pointer;
        // Kept to a fragment so that the rest of the wording can change without breaking the case.
        std::string reason;  // a part of it
    } cases[] = {
        {"not JSON", "{\"tempo\": 120,", "", "is not valid JSON: parse error at line 1, column 15"},
        {"not an object", "[1, 2]", "", "must be an object"},
        {"number too big", "{\"tempo\": 1e400}", "", "is not valid JSON: number overflow"},
        {"no tempo", Text(R"([{"op": "remove", "path": "/tempo"}])"_json), "/tempo", "is required"},
        {"tempo not a number", Text(R"([{"op": "replace", "path": "/tempo", "value": "fast"}])"_json), "/tempo",
         "must be a number from 40 to 300"},
        {"tempo out of range", Text(R"([{"op": "replace", "path": "/tempo", "value": 0}])"_json), "/tempo",
         "must be a number from 40 to 300, not 0"},
        {"no length", Text(R"([{"op": "remove", "path": "/bars"}])"_json), "", "needs a length"},
        {"two lengths", Text(R"([{"op": "add", "path": "/seconds", "value": 4}])"_json), "/seconds", "not both"},
        {"bars not whole", Text(R"([{"op": "replace", "path": "/bars", "value": 1.5}])"_json), "/bars",
         "must be a whole number"},
        {"too long", Text(R"([{"op": "replace", "path": "/bars", "value": 9000}])"_json), "/bars",
         "more than the 600 s"},
        {"sample rate", Text(R"([{"op": "replace", "path": "/sampleRate", "value": 1000}])"_json), "/sampleRate",
         "from 8000 to 192000"},
        {"channels", Text(R"([{"op": "replace", "path": "/channels", "value": "quad"}])"_json), "/channels",
         "must be one of stereo, mono"},
        {"misspelt field", Text(R"([{"op": "add", "path": "/tempoo", "value": 1}])"_json), "/tempoo",
         "is not a known field"},
        {"no tracks", Text(R"([{"op": "replace", "path": "/tracks", "value": []}])"_json), "/tracks",
         "one or more tracks"},
        {"two tracks of a name", Text(R"([{"op": "replace", "path": "/tracks/1/name", "value": "kick"}])"_json),
         "/tracks/1/name", "already called \"kick\""},
        {"unknown instrument", Text(R"([{"op": "replace", "path": "/tracks/0/instrument", "value": "bell"}])"_json),
         "/tracks/0/instrument", "names no instrument"},
        {"unknown wave", Text(R"([{"op": "replace", "path": "/instruments/beep/wave", "value": "sinus"}])"_json),
         "/instruments/beep/wave", "must be one of sine, square, saw, triangle, noise"},
        {"no wave", Text(R"([{"op": "remove", "path": "/instruments/drum/layers/0/wave"}])"_json),
         "/instruments/drum/layers/0/wave", "is required"},
        {"empty layers", Text(R"([{"op": "replace", "path": "/instruments/drum/layers", "value": []}])"_json),
         "/instruments/drum/layers", "one or more layers"},
        {"an instrument name with a slash",
         Text(R"([{"op": "add", "path": "/instruments/a~1b", "value": "sine"}])"_json), "/instruments/a~1b",
         "must be an object"},
        {"cutoff too high",
         Text(R"([{"op": "replace", "path": "/tracks/1/instrument/filter/cutoff", "value": 30000}])"_json),
         "/tracks/1/instrument/filter/cutoff", "from 20 to 20000"},
        {"unknown filter type",
         Text(R"([{"op": "replace", "path": "/tracks/1/instrument/filter/type", "value": "notch"}])"_json),
         "/tracks/1/instrument/filter/type", "one of lowpass, highpass, bandpass"},
        {"sustain above 1",
         Text(R"([{"op": "add", "path": "/tracks/1/instrument/envelope/sustain", "value": 1.5}])"_json),
         "/tracks/1/instrument/envelope/sustain", "from 0 to 1"},
        {"misspelt envelope field",
         Text(R"([{"op": "add", "path": "/tracks/1/instrument/envelope/atack", "value": 0.1}])"_json),
         "/tracks/1/instrument/envelope/atack", "is not a known field"},
        {"layer fields beside layers", Text(R"([{"op": "add", "path": "/instruments/drum/level", "value": 0.5}])"_json),
         "/instruments/drum/level", "is not a known field"},
        {"not a note name", Text(R"([{"op": "replace", "path": "/tracks/0/parts/0/notes/0/0", "value": "H2"}])"_json),
         "/tracks/0/parts/0/notes/0/0", "is not a note name"},
        {"MIDI key out of range",
         Text(R"([{"op": "replace", "path": "/tracks/0/parts/0/notes/0/0", "value": 128}])"_json),
         "/tracks/0/parts/0/notes/0/0", "MIDI key from 0 to 127"},
        {"a bad key in a chord",
         Text(R"([{"op": "replace", "path": "/tracks/0/parts/0/notes/0/0", "value": ["C2", "X"]}])"_json),
         "/tracks/0/parts/0/notes/0/0/1", "is not a note name"},
        {"negative start", Text(R"([{"op": "replace", "path": "/tracks/0/parts/0/notes/0/1", "value": -1}])"_json),
         "/tracks/0/parts/0/notes/0/1", "the start must be a number from 0"},
        {"zero length", Text(R"([{"op": "replace", "path": "/tracks/0/parts/0/notes/0/2", "value": 0}])"_json),
         "/tracks/0/parts/0/notes/0/2", "the length must be a number above 0"},
        {"velocity above 1", Text(R"([{"op": "add", "path": "/tracks/0/parts/0/notes/0/-", "value": 2}])"_json),
         "/tracks/0/parts/0/notes/0/3", "the velocity must be a number from 0 to 1"},
        {"short note", Text(R"([{"op": "remove", "path": "/tracks/0/parts/0/notes/0/2"}])"_json),
         "/tracks/0/parts/0/notes/0", "must be [note, start, length]"},
        {"note object without a start",
         Text(R"([{"op": "replace", "path": "/tracks/0/parts/0/notes/0", "value": {"note": "C2", "length": 1}}])"_json),
         "/tracks/0/parts/0/notes/0/start", "is required"},
        {"note outside its loop",
         Text(R"([{"op": "replace", "path": "/tracks/0/parts/0/notes/0/1", "value": 1}])"_json),
         "/tracks/0/parts/0/notes/0/1", "outside the part's loop of 1 beats"},
        {"pattern note after the end", Text(R"([{"op": "replace", "path": "/patterns/tune/1/1", "value": 4}])"_json),
         "/patterns/tune/1/1",
         "starts at beat 8, at or after the part's end (beat 8) (used by /tracks/1/parts/0/pattern)"},
        {"unknown pattern", Text(R"([{"op": "replace", "path": "/tracks/1/parts/0/pattern", "value": "x"}])"_json),
         "/tracks/1/parts/0/pattern", "names no pattern"},
        {"notes and a pattern",
         Text(R"([{"op": "add", "path": "/tracks/1/parts/0/notes", "value": [["C4", 0, 1]]}])"_json),
         "/tracks/1/parts/0/pattern", "not both"},
        {"neither notes nor a pattern", Text(R"([{"op": "remove", "path": "/tracks/1/parts/0/pattern"}])"_json),
         "/tracks/1/parts/0", "needs \"notes\" or a \"pattern\""},
        {"part after the end", Text(R"([{"op": "replace", "path": "/tracks/1/parts/0/from", "value": 8}])"_json),
         "/tracks/1/parts/0/from", "at or after the end of the music (beat 8)"},
        {"part ends before it starts", Text(R"([{"op": "add", "path": "/tracks/1/parts/0/until", "value": 3}])"_json),
         "/tracks/1/parts/0/until", "must come after \"from\""},
        {"zero loop", Text(R"([{"op": "replace", "path": "/tracks/0/parts/0/loop", "value": 0}])"_json),
         "/tracks/0/parts/0/loop", "at least 1/64"},
        {"transposed out of range",
         Text(R"([{"op": "add", "path": "/tracks/0/parts/0/transpose", "value": -40}])"_json),
         "/tracks/0/parts/0/transpose", "outside the MIDI range"},
        {"sidechain from nowhere",
         Text(R"([{"op": "replace", "path": "/master/sidechain/track", "value": "snare"}])"_json),
         "/master/sidechain/track", "names no track"},
        {"fade longer than the music", Text(R"([{"op": "add", "path": "/master/fadeOut", "value": 5}])"_json),
         "/master/fadeOut", "longer than the music"},
        {"peak above full scale", Text(R"([{"op": "add", "path": "/master/peak", "value": 1}])"_json), "/master/peak",
         "from -40 to 0"},
    };
    for (const auto& c : cases) {
        try {
            // Parse gets the name just as a label for its errors; no such file is needed.
            RecipeParser::Parse(c.text, "broken.json");
            // Not fatal, so the remaining cases still run after one is wrongly accepted.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const RecipeError& e) {
            EXPECT_EQ(e.file(), "broken.json") << c.what;
            // The message carries the full error text, because a wrong pointer often means that a
            // different check fired first.
            EXPECT_EQ(e.pointer(), c.pointer) << c.what << ": " << e.what();
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.what << ": " << e.what();
            // pointer() stays empty for faults of the whole document, while what() shows
            // "(document)" there so that the message has no blank part.
            const std::string where = c.pointer.empty() ? "(document)" : c.pointer;
            // Fixes the layout that users see, for example "broken.json: /tempo: is required".
            EXPECT_EQ(std::string(e.what()), "broken.json: " + where + ": " + e.reason()) << c.what;
        }
    }
}

TEST(RecipeParser, RefusesAFileThatCannotBeRead) {
    // The test needs this name to be absent from the temporary folder, so nothing should ever
    // create it.
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "hopbeat-no-such-recipe.json";
    try {
        RecipeParser::Load(missing);
        ADD_FAILURE() << "accepted";
    } catch (const RecipeError& e) {
        // Load labels its errors with the path it was given, so a file that can't be read is
        // reported through the same exception type as bad content.
        EXPECT_EQ(e.file(), missing.string());
        EXPECT_EQ(e.reason(), "cannot be read");
    }
}
