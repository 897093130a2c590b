/*
 * Turns JSON text into a checked Recipe by descending through it, and throws RecipeError at the
 * first value it refuses. Load reads a file and passes the text to Parse, which makes one parser
 * for the document and runs ReadRecipe. The order there matters: tempo and length come first
 * because parts are checked against the end of the music, instruments and patterns are stored
 * before the tracks that look them up, and the master section follows the tracks because its
 * sidechain names one. A JSON pointer is handed down through the readers to locate errors.
 */
#include "musicsynth/RecipeParser.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "musicsynth/JsonFields.h"
#include "musicsynth/NoteName.h"
#include "musicsynth/RecipeError.h"

namespace musicsynth {
namespace {
// Long enough for any level, short enough that the mix buffers stay small.
constexpr double kMaxSeconds = 600;
// Only a coarse bound, well above the 3000 beats that 600 s at tempo 300 can hold. ReadPart checks
// note starts against the real end.
constexpr double kMaxBeat = 100000;

// A name that matches nothing becomes Noise, so the caller has to limit the names first. A new
// wave needs a line here and an entry in the list in ReadLayer.
Recipe::Wave WaveNamed(const std::string& name) {
    if (name == "sine") return Recipe::Wave::Sine;
    if (name == "square") return Recipe::Wave::Square;
    if (name == "saw") return Recipe::Wave::Saw;
    if (name == "triangle") return Recipe::Wave::Triangle;
    return Recipe::Wave::Noise;
}

// Unmatched names become BandPass. None has no name here, as it is what a Filter holds until its
// type is set.
Recipe::FilterType FilterNamed(const std::string& name) {
    if (name == "lowpass") return Recipe::FilterType::LowPass;
    if (name == "highpass") return Recipe::FilterType::HighPass;
    return Recipe::FilterType::BandPass;
}

std::string Beat(double beat) { return "beat " + JsonFields::Format(beat); }
}  // namespace

Recipe RecipeParser::Parse(std::string_view text, const std::string& file) {
    nlohmann::json root;
    try {
        // The arguments after the text mean no callback, exceptions on, and comments ignored.
        root = nlohmann::json::parse(text, nullptr, true, true);
    } catch (const nlohmann::json::exception& e) {  // out_of_range for a number too large for a double
        std::string what = e.what();
        // The library starts its messages with a tag such as "[json.exception.parse_error.101] ".
        // Only the text after it is kept, or the whole message if there is no tag.
        const auto cut = what.find("] ");
        throw RecipeError(file, "", "is not valid JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2)));
    }
    // The parser keeps a reference to `file`, not a copy, so it must not outlive this call. As a
    // temporary it ends with the statement.
    return RecipeParser(file).ReadRecipe(root);
}

Recipe RecipeParser::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // Inserting no characters also sets the fail bit, so an empty file is refused here just like
    // one that does not open.
    if (!in || !(text << in.rdbuf())) throw RecipeError(file.string(), "", "cannot be read");
    return Parse(text.str(), file.string());
}

void RecipeParser::Fail(const std::string& pointer, const std::string& reason) const {
    throw RecipeError(m_file, pointer, reason);
}

Recipe RecipeParser::ReadRecipe(const nlohmann::json& root) {
    JsonFields f(root, "", m_file);
    Recipe r;
    r.tempo = f.Number("tempo", 40, 300);
    r.beatsPerBar = f.Integer("beatsPerBar", 1, 16, 4);
    if (!f.Has("bars") && !f.Has("seconds")) Fail("", "needs a length: \"bars\" or \"seconds\"");
    if (f.Has("bars") && f.Has("seconds")) f.Fail("seconds", "give the length in bars or in seconds, not both");
    if (f.Has("bars")) {
        const int bars = f.Integer("bars", 1, 10000);
        // Needs tempo and beatsPerBar, read above: 8 bars of 4 beats at tempo 120 last 8 * 4 * 0.5
        // = 16 s. The limit on bars alone does not bound the time, as 10000 such bars would last
        // 20000 s, hence the check on the result.
        r.seconds = bars * r.beatsPerBar * r.SecondsPerBeat();
        if (r.seconds > kMaxSeconds)
            f.Fail("bars", "makes " + JsonFields::Format(r.seconds) + " s of music, more than the " +
                               JsonFields::Format(kMaxSeconds) + " s a recipe may last");
    } else {
        r.seconds = f.Number("seconds", 0.01, kMaxSeconds);
    }
    r.sampleRate = f.Integer("sampleRate", 8000, 192000, 44100);
    r.channels = f.Choice("channels", {"stereo", "mono"}, "stereo") == "stereo" ? 2 : 1;
    r.seed = static_cast<std::uint32_t>(f.Integer("seed", 0, 2147483647, 1));

    if (const nlohmann::json* instruments = f.Get("instruments")) {
        JsonFields list(*instruments, f.PointerTo("instruments"), m_file);
        for (const auto& [name, value] : instruments->items()) {
            list.Get(name);
            m_instruments[name] = ReadInstrument(value, list.PointerTo(name));
        }
    }
    // Patterns are stored together with the pointers to their notes, so that a part using one can
    // later report an error at the place where the note is written.
    if (const nlohmann::json* patterns = f.Get("patterns")) {
        JsonFields list(*patterns, f.PointerTo("patterns"), m_file);
        for (const auto& [name, value] : patterns->items()) {
            list.Get(name);
            m_patterns[name] = ReadNotes(value, list.PointerTo(name));
        }
    }

    const nlohmann::json& tracks = f.Require("tracks");
    const std::string tracksAt = f.PointerTo("tracks");
    if (!tracks.is_array() || tracks.empty()) Fail(tracksAt, "must be a list of one or more tracks");
    std::set<std::string, std::less<>> names;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string at = JsonFields::Append(tracksAt, i);
        // r already holds the tempo and the length, from which ReadPart works out the last beat.
        r.tracks.push_back(ReadTrack(tracks[i], at, r));
        // Names must be unique because the sidechain finds its track by name.
        if (!names.insert(r.tracks.back().name).second)
            Fail(at + "/name", "another track is already called \"" + r.tracks.back().name + "\"");
    }

    if (const nlohmann::json* master = f.Get("master")) ReadMaster(*master, f.PointerTo("master"), r);
    f.Finish();
    return r;
}

void RecipeParser::ReadMaster(const nlohmann::json& value, const std::string& pointer, Recipe& r) {
    JsonFields f(value, pointer, m_file);
    r.peakDb = f.Number("peak", -40, 0, -1);
    r.fadeOut = f.Number("fadeOut", 0, 30, 0.02);
    r.driveDb = f.Number("drive", 0, 24, 0);
    // A fade exactly as long as the music is allowed.
    if (r.fadeOut > r.seconds) f.Fail("fadeOut", "is longer than the music");
    // The values already in r serve as defaults, so an omitted reverb or delay setting keeps what
    // Recipe.h gives it.
    f.Nested("reverb", [&](JsonFields& g) {
        r.reverb.size = g.Number("size", 0, 1, r.reverb.size);
        r.reverb.damping = g.Number("damping", 0, 1, r.reverb.damping);
        r.reverb.width = g.Number("width", 0, 1, r.reverb.width);
    });
    f.Nested("delay", [&](JsonFields& g) {
        r.delay.beats = g.Number("beats", 0.0625, 4, r.delay.beats);
        // Staying below 1 makes the loop in PingPongDelay die away: at 0.9 a round trip keeps at
        // most nine tenths of the level.
        r.delay.feedback = g.Number("feedback", 0, 0.9, r.delay.feedback);
        r.delay.tone = g.Number("tone", 200, 20000, r.delay.tone);
    });
    // The name is resolved to an index into r.tracks, so the tracks must all be there by now and
    // must keep their order afterwards.
    f.Nested("sidechain", [&](JsonFields& g) {
        const std::string name = g.Text("track");
        for (std::size_t i = 0; i < r.tracks.size(); ++i)
            if (r.tracks[i].name == name) r.sidechain.track = i;
        if (!r.sidechain.track) g.Fail("track", "names no track (\"" + name + "\")");
        r.sidechain.release = g.Number("release", 0.01, 2, r.sidechain.release);
    });
    f.Finish();
}

// Accepts two forms: an object with a "layers" list, or a single layer written directly as the
// instrument.
Recipe::Instrument RecipeParser::ReadInstrument(const nlohmann::json& value, const std::string& pointer) {
    JsonFields f(value, pointer, m_file);
    Recipe::Instrument instrument;
    if (const nlohmann::json* layers = f.Get("layers")) {
        const std::string at = f.PointerTo("layers");
        if (!layers->is_array() || layers->empty()) Fail(at, "must be a list of one or more layers");
        for (std::size_t i = 0; i < layers->size(); ++i)
            instrument.layers.push_back(ReadLayer((*layers)[i], JsonFields::Append(at, i)));
        // Finish is called only in this form. In the short form ReadLayer reads the same object
        // again and finishes it with its own JsonFields.
        f.Finish();
    } else {
        instrument.layers.push_back(ReadLayer(value, pointer));
    }
    return instrument;
}

Recipe::Layer RecipeParser::ReadLayer(const nlohmann::json& value, const std::string& pointer) {
    JsonFields f(value, pointer, m_file);
    Recipe::Layer l;
    l.wave = WaveNamed(f.Choice("wave", {"sine", "square", "saw", "triangle", "noise"}));
    l.level = f.Number("level", 0, 4, 1);
    // Octave and tune add up in semitones: octave -1 with tune 7 gives -12 + 7 = -5.
    l.tune = 12 * f.Integer("octave", -4, 4, 0) + f.Number("tune", -24, 24, 0);
    // Kept away from 0 and 1, where the square in Oscillator has no edges left and its centring
    // cancels it to silence.
    l.pulseWidth = f.Number("pulseWidth", 0.05, 0.95, 0.5);
    l.voices = f.Integer("voices", 1, 8, 1);
    l.detune = f.Number("detune", 0, 100, 0);
    l.spread = f.Number("spread", 0, 1, 0.5);
    f.Nested("envelope", [&](JsonFields& e) {
        l.envelope.attack = e.Number("attack", 0, 10, l.envelope.attack);
        l.envelope.decay = e.Number("decay", 0, 10, l.envelope.decay);
        l.envelope.sustain = e.Number("sustain", 0, 1, l.envelope.sustain);
        l.envelope.release = e.Number("release", 0, 10, l.envelope.release);
    });
    f.Nested("filter", [&](JsonFields& e) {
        l.filter.type = FilterNamed(e.Choice("type", {"lowpass", "highpass", "bandpass"}));
        l.filter.cutoff = e.Number("cutoff", 20, 20000);
        l.filter.resonance = e.Number("resonance", 0, 1, 0);
        l.filter.envelope = e.Number("envelope", -8, 8, 0);
        l.filter.decay = e.Number("decay", 0.001, 10, l.filter.decay);
        l.filter.keyTrack = e.Number("keyTrack", 0, 1, 0);
    });
    f.Nested("sweep", [&](JsonFields& e) {
        l.sweepSemitones = e.Number("semitones", -48, 48);
        l.sweepTime = e.Number("time", 0.001, 2);
    });
    f.Nested("vibrato", [&](JsonFields& e) {
        l.vibratoRate = e.Number("rate", 0.1, 20);
        l.vibratoCents = e.Number("cents", 0, 100);
        l.vibratoDelay = e.Number("delay", 0, 5, 0);
    });
    f.Finish();
    return l;
}

// Serves both patterns and notes written inside a part. The result can be longer than the list,
// since chords are flattened: two single notes and a three-note chord give five entries.
std::vector<RecipeParser::ParsedNote> RecipeParser::ReadNotes(const nlohmann::json& value, const std::string& pointer) {
    if (!value.is_array() || value.empty()) Fail(pointer, "must be a list of one or more notes");
    std::vector<ParsedNote> notes;
    for (std::size_t i = 0; i < value.size(); ++i) ReadNote(value[i], JsonFields::Append(pointer, i), notes);
    return notes;
}

// Takes the compact array or an object with named fields and appends one entry per key. [["C4",
// "E4", "G4"], 0, 2] adds keys 60, 64 and 67, all with start 0, length 2 and velocity 1.
void RecipeParser::ReadNote(const nlohmann::json& value, const std::string& pointer, std::vector<ParsedNote>& out) {
    std::vector<int> keys;
    Recipe::Note n;
    if (value.is_array()) {
        // [note, start, length] or [note, start, length, velocity]
        if (value.size() < 3 || value.size() > 4)
            Fail(pointer, "must be [note, start, length] or [note, start, length, velocity]");
        // `open` shuts out the minimum itself: a start of 0 is fine, a length of 0 is not.
        const auto number = [&](std::size_t i, const char* what, double min, double max, bool open) {
            const std::string at = JsonFields::Append(pointer, i);
            const nlohmann::json& v = value[i];
            const std::string range =
                (open ? "above " : "from ") + JsonFields::Format(min) + " to " + JsonFields::Format(max);
            if (!v.is_number()) Fail(at, std::string(what) + " must be a number " + range);
            const double d = v.get<double>();
            // A NaN would slip through all the comparisons, so finiteness needs its own test.
            if (!std::isfinite(d) || d < min || d > max || (open && d <= min))
                Fail(at, std::string(what) + " must be a number " + range + ", not " + v.dump());
            return d;
        };
        keys = ReadKeys(value[0], JsonFields::Append(pointer, 0));
        n.start = number(1, "the start", 0, kMaxBeat, false);
        n.length = number(2, "the length", 0, kMaxBeat, true);
        if (value.size() == 4) n.velocity = number(3, "the velocity", 0, 1, false);
    } else {
        JsonFields f(value, pointer, m_file);
        keys = ReadKeys(f.Require("note"), f.PointerTo("note"));
        n.start = f.Number("start", 0, kMaxBeat);
        n.length = f.Number("length", 0, kMaxBeat);
        // The range above lets 0 through, so it is refused here to match the array form.
        if (n.length <= 0) f.Fail("length", "must be more than 0 beats");
        n.velocity = f.Number("velocity", 0, 1, 1);
        f.Finish();
    }
    // The start sits at index 1 in an array and under "start" in an object. ReadPart points here
    // when the beat does not fit the part.
    const std::string start = value.is_array() ? JsonFields::Append(pointer, 1) : JsonFields::Append(pointer, "start");
    for (int key : keys) {
        n.key = key;
        out.push_back({n, pointer, start});
    }
}

// A single value gives one key and an array gives a chord, in the order written. Chords do not
// nest, because `one` refuses an array.
std::vector<int> RecipeParser::ReadKeys(const nlohmann::json& value, const std::string& pointer) {
    const auto one = [&](const nlohmann::json& v, const std::string& at) {
        if (v.is_string()) {
            if (auto key = NoteName::Parse(v.get<std::string>())) return *key;
            Fail(at, "is not a note name from C-1 to G9 (such as \"C4\", \"F#3\", \"Bb2\"): " + v.dump());
        }
        // The range is tested on 64 bits before narrowing, so 4294967356 is refused instead of
        // wrapping to 60. A number written as 60.0 is not an integer to the library and is refused
        // too.
        if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 127) return v.get<int>();
        Fail(at, "must be a note name (\"C4\") or a MIDI key from 0 to 127, not " + v.dump());
    };
    if (!value.is_array()) return {one(value, pointer)};
    if (value.empty()) Fail(pointer, "a chord needs one or more notes");
    std::vector<int> keys;
    for (std::size_t i = 0; i < value.size(); ++i) keys.push_back(one(value[i], JsonFields::Append(pointer, i)));
    return keys;
}

Recipe::Track RecipeParser::ReadTrack(const nlohmann::json& value, const std::string& pointer, const Recipe& r) {
    JsonFields f(value, pointer, m_file);
    Recipe::Track t;
    t.name = f.Text("name");
    if (t.name.empty()) f.Fail("name", "must not be empty");
    const nlohmann::json& instrument = f.Require("instrument");
    // A string refers to the shared instruments, which ReadRecipe has stored by now. Other values
    // are read as an instrument belonging to this track alone.
    if (instrument.is_string()) {
        auto it = m_instruments.find(instrument.get<std::string>());
        if (it == m_instruments.end())
            f.Fail("instrument", "names no instrument in /instruments (" + instrument.dump() + ")");
        // The track gets its own copy, so the finished Recipe does not depend on the parser's map.
        t.instrument = it->second;
    } else {
        t.instrument = ReadInstrument(instrument, f.PointerTo("instrument"));
    }
    t.gain = f.Number("gain", 0, 16, 1);
    t.pan = f.Number("pan", -1, 1, 0);
    t.reverb = f.Number("reverb", 0, 1, 0);
    t.delay = f.Number("delay", 0, 1, 0);
    t.duck = f.Number("duck", 0, 1, 0);
    const nlohmann::json& parts = f.Require("parts");
    const std::string at = f.PointerTo("parts");
    if (!parts.is_array() || parts.empty()) Fail(at, "must be a list of one or more parts");
    for (std::size_t i = 0; i < parts.size(); ++i) t.parts.push_back(ReadPart(parts[i], JsonFields::Append(at, i), r));
    f.Finish();
    return t;
}

// Checks a part against the music's length and applies its transpose and velocity to the notes.
// Starts stay relative to the part, and a loop is recorded rather than unrolled.
Recipe::Part RecipeParser::ReadPart(const nlohmann::json& value, const std::string& pointer, const Recipe& r) {
    JsonFields f(value, pointer, m_file);
    Recipe::Part p;
    // The length in beats, for comparing with the part's own figures: 16 s at tempo 120 are 32
    // beats.
    const double end = r.Beats();
    p.from = f.Number("from", 0, kMaxBeat, 0);
    if (p.from >= end) f.Fail("from", "is " + Beat(p.from) + ", at or after the end of the music (" + Beat(end) + ")");
    if (f.Has("until")) {
        // May lie beyond the end of the music, as `stop` below takes the earlier of the two.
        p.until = f.Number("until", 0, kMaxBeat);
        if (*p.until <= p.from) f.Fail("until", "must come after \"from\" (" + Beat(p.from) + ")");
    }
    if (f.Has("loop")) {
        p.loop = f.Number("loop", 0, kMaxBeat);
        // Rules out a loop that never advances and bounds the repeats: the longest music, 3000
        // beats, holds at most 192000 passes.
        if (*p.loop < 1.0 / 64) f.Fail("loop", "must be at least 1/64 of a beat");
    }
    const int transpose = f.Integer("transpose", -48, 48, 0);
    const double velocity = f.Number("velocity", 0, 1, 1);

    if (!f.Has("notes") && !f.Has("pattern")) Fail(pointer, "needs \"notes\" or a \"pattern\"");
    if (f.Has("notes") && f.Has("pattern")) f.Fail("pattern", "give the part \"notes\" or a \"pattern\", not both");
    std::vector<ParsedNote> notes;
    std::string source;
    if (f.Has("notes")) {
        source = f.PointerTo("notes");
        notes = ReadNotes(f.Require("notes"), source);
    } else {
        const std::string name = f.Text("pattern");
        auto it = m_patterns.find(name);
        if (it == m_patterns.end()) f.Fail("pattern", "names no pattern in /patterns (\"" + name + "\")");
        source = f.PointerTo("pattern");
        // A copy, so that the changes below do not reach other parts using the same pattern.
        notes = it->second;
    }

    const double stop = std::min(end, p.until.value_or(end));
    for (ParsedNote& n : notes) {
        // Notes written in the part have pointers that begin with `source`. Pattern notes point
        // into /patterns instead, so the message also names the part that used them.
        const std::string used = n.pointer.starts_with(source) ? std::string() : " (used by " + source + ")";
        // In a loop the start counts from the beginning of each pass, so with a loop of 4 beats a
        // start of 4 is already outside.
        if (p.loop && n.note.start >= *p.loop)
            Fail(n.startPointer, "starts at " + Beat(n.note.start) + ", outside the part's loop of " +
                                     JsonFields::Format(*p.loop) + " beats" + used);
        // Without a loop the start is shifted by `from`: from 8 and start 4 make beat 12, which is
        // refused if the part stops at 12.
        if (!p.loop && p.from + n.note.start >= stop)
            Fail(n.startPointer, "starts at " + Beat(p.from + n.note.start) + ", at or after the part's end (" +
                                     Beat(stop) + ")" + used);
        n.note.key += transpose;
        // The message takes the transpose off again to show the key as written: key 120 moved by
        // 12 fails as 132 but is reported as 120.
        if (n.note.key < 0 || n.note.key > 127)
            f.Fail("transpose", "moves key " + std::to_string(n.note.key - transpose) + " (at " + n.pointer +
                                    ") outside the MIDI range 0 to 127");
        // Both factors lie between 0 and 1, so the product does too: 0.8 in a part at 0.5 gives
        // 0.4.
        n.note.velocity *= velocity;
        p.notes.push_back(n.note);
    }
    f.Finish();
    return p;
}

}  // namespace musicsynth
