// The way from the level select into the level editor. The editor lives in
// a layer above the screens, so the program that has one sets the opener;
// without it (headless, a build with no editor) the select shows no edit
// buttons.
#pragma once

#include <functional>
#include <string>

namespace EditorLink {
// `scene` is the level's resource path ("Scenes/Level2").
void SetOpener(std::function<void(const std::string& scene)> opener);
bool Available();
// False when no editor is linked.
bool Open(const std::string& scene);
}  // namespace EditorLink
