// One finding of the level tools: where (file and JSON pointer) and what.
#pragma once

#include <string>
#include <vector>

struct LevelMessage {
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    std::string file;
    std::string pointer;  // JSON pointer into `file`; empty for the whole file
    std::string text;

    // "file:/pointer: error: text"
    std::string Format() const;
};

using LevelMessages = std::vector<LevelMessage>;

inline bool HasErrors(const LevelMessages& messages) {
    for (const LevelMessage& m : messages)
        if (m.severity == LevelMessage::Severity::Error) return true;
    return false;
}
