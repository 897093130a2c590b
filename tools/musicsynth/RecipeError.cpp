/*
 * Joins file, pointer and reason into the text for what(), and keeps each part for callers.
 */
#include "musicsynth/RecipeError.h"

namespace musicsynth {
namespace {
std::string Message(const std::string& file, const std::string& pointer, const std::string& reason) {
    return file + ": " + (pointer.empty() ? std::string("(document)") : pointer) + ": " + reason;
}
}  // namespace

// The base is built first, so Message reads the strings before the members move them away.
RecipeError::RecipeError(std::string file, std::string pointer, std::string reason)
    : std::runtime_error(Message(file, pointer, reason)),
      m_file(std::move(file)),
      m_pointer(std::move(pointer)),
      m_reason(std::move(reason)) {}

}  // namespace musicsynth
