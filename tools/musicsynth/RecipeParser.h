// Reads a recipe from JSON (comments allowed) and refuses, with the file, the
// JSON pointer and the reason, anything the synthesiser could not render as
// written: wrong types, values out of range, unknown fields, names that refer
// to nothing, notes that would never sound.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "musicsynth/Recipe.h"

namespace musicsynth {

class RecipeParser {
public:
    // `file` is only used in error messages.
    static Recipe Parse(std::string_view text, const std::string& file);
    static Recipe Load(const std::filesystem::path& file);

private:
    struct ParsedNote {
        Recipe::Note note;
        std::string pointer;       // the note
        std::string startPointer;  // its start beat
    };

    explicit RecipeParser(const std::string& file) : m_file(file) {}

    Recipe ReadRecipe(const nlohmann::json& root);
    void ReadMaster(const nlohmann::json& value, const std::string& pointer, Recipe& recipe);
    Recipe::Instrument ReadInstrument(const nlohmann::json& value, const std::string& pointer);
    Recipe::Layer ReadLayer(const nlohmann::json& value, const std::string& pointer);
    std::vector<ParsedNote> ReadNotes(const nlohmann::json& value, const std::string& pointer);
    // A chord adds one note per key.
    void ReadNote(const nlohmann::json& value, const std::string& pointer, std::vector<ParsedNote>& out);
    std::vector<int> ReadKeys(const nlohmann::json& value, const std::string& pointer);
    Recipe::Track ReadTrack(const nlohmann::json& value, const std::string& pointer, const Recipe& recipe);
    Recipe::Part ReadPart(const nlohmann::json& value, const std::string& pointer, const Recipe& recipe);
    [[noreturn]] void Fail(const std::string& pointer, const std::string& reason) const;

    const std::string& m_file;
    std::map<std::string, Recipe::Instrument, std::less<>> m_instruments;
    std::map<std::string, std::vector<ParsedNote>, std::less<>> m_patterns;
};

}  // namespace musicsynth
