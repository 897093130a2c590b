/*
 * Keeps one process-wide opener callback in a function-local static, built on first use, so it is
 * ready even for a caller running during static initialisation.
 */
#include "screens/EditorLink.h"

namespace {
std::function<void(const std::string&)>& Opener() {
    static std::function<void(const std::string&)> f;
    return f;
}
}  // namespace

void EditorLink::SetOpener(std::function<void(const std::string&)> opener) { Opener() = std::move(opener); }
bool EditorLink::Available() { return static_cast<bool>(Opener()); }
bool EditorLink::Open(const std::string& scene) {
    if (!Opener()) return false;
    Opener()(scene);
    return true;
}
