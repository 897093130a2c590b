// A recipe the synthesiser refuses: which file, where in it (a JSON pointer,
// empty for the document itself) and why.
#pragma once

#include <stdexcept>
#include <string>

namespace musicsynth {

class RecipeError : public std::runtime_error {
public:
    RecipeError(std::string file, std::string pointer, std::string reason);

    const std::string& file() const { return m_file; }
    const std::string& pointer() const { return m_pointer; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_file;
    std::string m_pointer;
    std::string m_reason;
};

}  // namespace musicsynth
