/*
 * Splits a shader file's text in one pass over its lines, then assembles a complete source for
 * each stage. Lines before the first section collect as shared code, and later ones go to the
 * section opened last. A stage is the version line, the shared code and its own body. The first
 * layout error ends parsing with no result.
 */
#include "platform/render/ShaderSource.h"

#include <set>

namespace {
struct Line {
    std::string_view text;
    int number;
};

std::string_view Trim(std::string_view s) {
    // The carriage return counts as blank, so directives read the same in files with CRLF line
    // ends.
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The directive's word ("vertex", "pass", "version") and what follows it.
bool Directive(std::string_view line, std::string_view& word, std::string_view& rest) {
    std::string_view t = Trim(line);
    // True for any line that begins with #, so Parse must compare the word; an #if or #define
    // matches none of its directives and stays in the code.
    if (t.empty() || t[0] != '#') return false;
    t = Trim(t.substr(1));
    auto end = t.find_first_of(" \t");
    word = t.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : Trim(t.substr(end));
    return true;
}

const char* kBlitVertex = R"(layout(location = 0) in vec2 aPos;
out vec2 vUv;
void main() {
    vUv = aPos * 0.5 + 0.5;
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

struct Section {
    std::string name;   // empty for the vertex stage
    int firstLine = 0;  // of the body
    std::string body;
};
}  // namespace

std::optional<ShaderSource> ShaderSource::Parse(std::string_view text, std::string* error) {
    auto fail = [&](int line, const std::string& why) -> std::optional<ShaderSource> {
        if (error) *error = (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + why;
        return std::nullopt;
    };
    std::string shared, version;
    std::vector<Section> sections;
    bool vertexSeen = false;
    std::set<std::string, std::less<>> names;
    int number = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        ++number;
        pos = end + 1;
        std::string_view word, rest;
        bool directive = Directive(line, word, rest);
        if (directive && word == "version") {
            if (!sections.empty()) return fail(number, "#version belongs before the first #vertex or #pass");
            if (!version.empty()) return fail(number, "a second #version line");
            version = std::string(Trim(line));
            shared += '\n';  // keeps the shared code's line numbers
            continue;
        }
        if (directive && word == "vertex") {
            if (vertexSeen) return fail(number, "a second #vertex section");
            if (!rest.empty()) return fail(number, "#vertex takes no name");
            vertexSeen = true;
            sections.push_back({"", number + 1, {}});
            continue;
        }
        if (directive && word == "pass") {
            if (rest.empty()) return fail(number, "#pass needs a name");
            if (rest.find_first_of(" \t") != std::string_view::npos)
                return fail(number, "a pass name is one word: \"" + std::string(rest) + "\"");
            if (!names.insert(std::string(rest)).second)
                return fail(number, "a second pass named \"" + std::string(rest) + "\"");
            // The name cannot be empty here, which leaves the empty name to mark the vertex stage.
            sections.push_back({std::string(rest), number + 1, {}});
            continue;
        }
        std::string& into = sections.empty() ? shared : sections.back().body;
        into.append(line);
        into += '\n';
    }
    if (version.empty()) return fail(0, "no #version line before the stages");
    if (names.empty()) return fail(0, "no #pass section");

    auto stage = [&](const Section& s) {
        return version + "\n#line 1\n" + shared + "#line " + std::to_string(s.firstLine) + "\n" + s.body;
    };
    ShaderSource out;
    // The standard vertex code sees the shared code too, so names declared there must not clash
    // with its aPos and vUv.
    if (!vertexSeen) out.vertex = version + "\n#line 1\n" + shared + kBlitVertex;
    for (const Section& s : sections) {
        if (s.name.empty())
            out.vertex = stage(s);
        else
            out.passes.push_back({s.name, stage(s)});
    }
    return out;
}
