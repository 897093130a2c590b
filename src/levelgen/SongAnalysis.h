// What a level generator needs to know of a song: where its beats fall, how
// strongly each beat is accented and how loud each beat's span is.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SongOnset {
    double time = 0.0;      // seconds from the start of the decoded audio
    double strength = 0.0;  // onset detection value at that point, 0..1 of the song's strongest
};

struct SongAnalysis {
    double duration = 0.0;  // seconds
    double bpm = 0.0;
    // Every beat from the first one inside the song to the last, in seconds.
    // Beats before the tracker locked are extrapolated back from the locked grid.
    std::vector<double> beats;
    std::vector<SongOnset> onsets;
    // Per beat span [beats[i], beats[i+1]): RMS loudness, 0..1 of the loudest span.
    std::vector<double> beatEnergy;
    // Per beat: the strongest onset within a quarter beat of it, 0..1.
    std::vector<double> beatAccent;
    // How far the tracked beats stray from the fitted grid (RMS, seconds).
    double beatJitter = 0.0;
};

struct SongAnalysisOptions {
    unsigned hopSize = 256;
    unsigned windowSize = 1024;
    double minSeconds = 10.0;  // shorter songs cannot carry a level
    double minBpm = 60.0;
    double maxBpm = 200.0;
    // Tracked beats must sit this close (RMS) to one steady grid.
    double maxJitter = 0.030;
    // The tracker's own confidence must reach this somewhere in the song.
    double minConfidence = 0.5;
    // Fraction 0..1 of the decode done, for progress bars.
    std::function<void(double)> progress;
};

// Reads and analyses a song (WAV, OGG, FLAC, MP3: whatever the decoder reads).
// A song that cannot be read, is too short, silent or has no steady tempo gives
// nothing and `error` says why, naming the file.
std::optional<SongAnalysis> AnalyseSong(const std::filesystem::path& file, std::string& error,
                                        const SongAnalysisOptions& options = {});

// The game's audio devices play WAV and Ogg Vorbis; a song in another format
// (FLAC, MP3) is decoded once into a 16-bit WAV with all its channels.
// Returns why it failed, or empty.
std::string WriteSongAsWav(const std::filesystem::path& song, const std::filesystem::path& wav);
// True for the formats the game plays as they are.
bool PlaysAsItIs(const std::filesystem::path& song);

// The same analysis over samples already in memory (mono, any rate).
std::optional<SongAnalysis> AnalyseSamples(const std::vector<float>& mono, unsigned sampleRate, const std::string& name,
                                           std::string& error, const SongAnalysisOptions& options = {});
