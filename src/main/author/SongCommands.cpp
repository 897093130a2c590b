#include "main/author/SongCommands.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "levelgen/SongAnalysis.h"
#include "main/author/AuthorError.h"

namespace {
struct SongOptions {
    std::string song;
    bool beats = false;
};

// A bar on stderr that redraws in place, only when it is a terminal.
void ShowProgress(double fraction) {
    if (!::isatty(2)) return;
    int filled = static_cast<int>(fraction * 30.0 + 0.5);
    std::fprintf(stderr, "\r  analysing [%-30.*s] %3d%%", filled, "==============================",
                 static_cast<int>(fraction * 100.0 + 0.5));
    if (fraction >= 1.0) std::fprintf(stderr, "\n");
}
}  // namespace

void AddSongCommands(CLI::App& app) {
    auto opts = std::make_shared<SongOptions>();
    CLI::App* song = app.add_subcommand("song", "Songs as the level generator hears them");
    song->require_subcommand(1);
    CLI::App* analyse = song->add_subcommand("analyse", "Print a song's tempo, beats, accents and loudness");
    analyse->add_option("SONG", opts->song, "A WAV, OGG, FLAC or MP3 file")->required();
    analyse->add_flag("--beats", opts->beats, "List every beat with its accent and loudness");
    analyse->callback([opts] {
        SongAnalysisOptions options;
        options.progress = ShowProgress;
        std::string error;
        auto a = AnalyseSong(opts->song, error, options);
        if (!a) throw AuthorError(error);
        std::printf("%s: %.2f bpm, %zu beats over %.2f s, first beat at %.3f s, beat jitter %.1f ms, %zu onsets\n",
                    opts->song.c_str(), a->bpm, a->beats.size(), a->duration, a->beats.front(),
                    a->beatJitter * 1000.0, a->onsets.size());
        if (opts->beats)
            for (std::size_t i = 0; i < a->beats.size(); ++i)
                std::printf("%5zu %9.4f  accent %.2f  energy %.2f\n", i, a->beats[i], a->beatAccent[i],
                            a->beatEnergy[i]);
    });
}
