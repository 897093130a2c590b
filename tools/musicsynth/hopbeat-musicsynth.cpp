// Build step: renders one music recipe to a WAV or an Ogg Vorbis file.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>

#include "musicsynth/OggFile.h"
#include "musicsynth/RecipeParser.h"
#include "musicsynth/Synthesiser.h"
#include "musicsynth/WavFile.h"

// Loads, renders, then writes, so a recipe that fails to load or render leaves the output path
// untouched. Exceptions derived from std::exception end as one line on stderr and exit code 1.
int main(int argc, char** argv) {
    CLI::App app{"hopbeat-musicsynth: render a music recipe (JSON) to a 16-bit WAV or an Ogg Vorbis file"};
    std::string recipePath, outPath;
    app.add_option("recipe", recipePath, "the recipe (.json)")->required();
    app.add_option("out", outPath, "the file to write: .ogg for Ogg Vorbis, anything else 16-bit WAV")->required();
    // The macro returns from main itself on bad arguments or a help request, so both paths are set
    // beyond this point.
    CLI11_PARSE(app, argc, argv);
    try {
        const musicsynth::Recipe recipe = musicsynth::RecipeParser::Load(recipePath);
        const musicsynth::Sound sound = musicsynth::Synthesiser::Render(recipe);
        // The match is case-sensitive: "a.OGG" is written as WAV.
        if (std::filesystem::path(outPath).extension() == ".ogg")
            musicsynth::OggFile::Write(outPath, sound);
        else
            musicsynth::WavFile::Write(outPath, sound);
        // Reached only once the file is written; the length shown is the recipe's, not one
        // measured from the samples.
        std::printf("%s: %g bpm (a beat every %.6f s), %.3f s\n", outPath.c_str(), recipe.tempo,
                    recipe.SecondsPerBeat(), recipe.seconds);
    } catch (const std::exception& e) {
        std::cerr << "hopbeat-musicsynth: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
