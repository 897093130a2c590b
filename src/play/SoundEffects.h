// The short sounds of level play and menus, synthesised at build time
// (content/Music/Sfx*.json recipes).
#pragma once

namespace SoundEffects {
inline constexpr const char* kJump = "Music/SfxJump.wav";
inline constexpr const char* kDoubleJump = "Music/SfxDoubleJump.wav";
inline constexpr const char* kLand = "Music/SfxLand.wav";
inline constexpr const char* kDeath = "Music/SfxDeath.wav";
inline constexpr const char* kWin = "Music/SfxWin.wav";
inline constexpr const char* kClick = "Music/SfxClick.wav";
}  // namespace SoundEffects
