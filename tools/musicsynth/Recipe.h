// A piece of music as the synthesiser renders it: the beat grid, the length,
// the output format, the instruments and the notes each track plays. Read from
// JSON by RecipeParser, which has already refused anything out of range, so
// the renderer trusts every value here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace musicsynth {

struct Recipe {
    enum class Wave { Sine, Square, Saw, Triangle, Noise };
    enum class FilterType { None, LowPass, HighPass, BandPass };

    // Times in seconds. Decay and release are exponential curves that reach
    // their target exactly at the given time.
    struct Envelope {
        double attack = 0.005;
        double decay = 0.2;
        double sustain = 0.7;
        double release = 0.1;
    };

    struct Filter {
        FilterType type = FilterType::None;
        double cutoff = 20000;  // Hz
        double resonance = 0;   // 0 (none) to 1 (close to ringing)
        double envelope = 0;    // octaves the cutoff starts above itself at each note
        double decay = 0.2;     // seconds for that sweep to settle
        double keyTrack = 0;    // 1: the cutoff follows the note's pitch
    };

    // One oscillator stack with its own envelope and filter.
    struct Layer {
        Wave wave = Wave::Sine;
        double level = 1;
        double tune = 0;  // semitones (octaves included) above the note
        double pulseWidth = 0.5;
        int voices = 1;       // unison voices
        double detune = 0;    // cents the outermost voices lie above and below
        double spread = 0.5;  // how far apart the voices sit in the stereo field
        Envelope envelope;
        Filter filter;
        double sweepSemitones = 0;  // the pitch starts this far above the note...
        double sweepTime = 0;       // ...and falls to it over this many seconds
        double vibratoRate = 0;     // Hz
        double vibratoCents = 0;
        double vibratoDelay = 0;  // seconds over which the vibrato fades in
    };

    struct Instrument {
        std::vector<Layer> layers;
    };

    // Beats are counted from the start of the part (or of each loop of it).
    struct Note {
        int key = 60;
        double start = 0;
        double length = 1;
        double velocity = 1;
    };

    // A run of notes played once from `from`, or every `loop` beats from
    // `from` until `until`.
    struct Part {
        double from = 0;
        std::optional<double> until;
        std::optional<double> loop;
        std::vector<Note> notes;
    };

    struct Track {
        std::string name;
        Instrument instrument;
        double gain = 1;
        double pan = 0;     // -1 left to 1 right
        double reverb = 0;  // send levels
        double delay = 0;
        double duck = 0;  // how deep the sidechain pulls this track down
        std::vector<Part> parts;
    };

    struct Reverb {
        double size = 0.7;
        double damping = 0.4;
        double width = 1;
    };

    struct Delay {
        double beats = 0.75;
        double feedback = 0.3;
        double tone = 4000;  // Hz: the echoes darken through this low-pass
    };

    // Each note start of `track` ducks the tracks that ask for it.
    struct Sidechain {
        std::optional<std::size_t> track;
        double release = 0.25;  // seconds
    };

    double tempo = 120;  // beats per minute
    int beatsPerBar = 4;
    double seconds = 0;  // the length of the music
    int sampleRate = 44100;
    int channels = 2;
    std::uint32_t seed = 1;
    double peakDb = -1;     // the finished mix is scaled so its peak sits here
    double fadeOut = 0.02;  // seconds
    double driveDb = 0;     // how hard the mix is pushed into a soft clipper (0: not at all)
    Reverb reverb;
    Delay delay;
    Sidechain sidechain;
    std::vector<Track> tracks;

    double SecondsPerBeat() const { return 60.0 / tempo; }
    double Beats() const { return seconds / SecondsPerBeat(); }
    std::size_t Frames() const;
};

}  // namespace musicsynth
