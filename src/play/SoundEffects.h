// The short sounds of level play and menus, synthesised at build time
// (content/Music/Sfx*.json recipes).
#pragma once

namespace SoundEffects {
inline constexpr const char* kJump = "Music/SfxJump.ogg";
inline constexpr const char* kDoubleJump = "Music/SfxDoubleJump.ogg";
inline constexpr const char* kLand = "Music/SfxLand.ogg";
inline constexpr const char* kDeath = "Music/SfxDeath.ogg";
inline constexpr const char* kWin = "Music/SfxWin.ogg";
inline constexpr const char* kClick = "Music/SfxClick.ogg";
}  // namespace SoundEffects
