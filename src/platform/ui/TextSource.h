// Where UI labels with a text id find their words: the game installs the
// player's language here (EngineServices::texts). Until one is installed a
// label keeps the text its scene gave it.
#pragma once

#include <string>
#include <vector>

class GameObject;

class TextSource {
public:
    virtual ~TextSource() = default;
    // The text for `id` in the current language; empty when there is none.
    virtual std::string Lookup(int id) = 0;
    // Whether the current language reads right to left: labels then mirror
    // their side alignment.
    virtual bool RightToLeft() const = 0;

    // The installed source, or one that knows no text.
    static TextSource& Current();

    // `pattern` with {0}, {1}, ... replaced by `args`; a placeholder without
    // an argument stays as written, so a missing value shows.
    static std::string Format(const std::string& pattern, const std::vector<std::string>& args);
    // Resolves every label with a text id under `root`, inactive ones too.
    static void ResolveAll(GameObject& root);
};
