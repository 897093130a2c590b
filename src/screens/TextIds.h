// Rows of the language table (content/tables/Language_languagetable.csv) that
// the screens' code sets itself. Labels whose text never changes name their
// row in the scene or template instead ("textId").
#pragma once

namespace TextIds {
// The number is the key LanguageTexts::Get looks up in the table. An id with no row shows as
// "#1007" instead of a text, so a number here and its row have to change together.
inline constexpr int kGameName = 1007;
// {0} is a position in the args given to LanguageTexts::Format. They are strings, so the caller
// turns a number into text first.
inline constexpr int kLoginProgress = 1009;     // {0}: percent
// Both arguments are strings, so swapping them still compiles: the row id goes first, the level
// name second.
inline constexpr int kLevelSelectEntry = 1014;  // {0}: row id, {1}: level name
inline constexpr int kBack = 1098;
// The ids after this one, 1100 to 1111, are taken by LanguageTexts::NameTextId, which adds the
// Language value to 1100 (Korean, 11, gives 1111). A new id must stay out of that range.
inline constexpr int kLanguage = 1099;
// Around a run: results cards, pause menu, practice, settings, calibration.
inline constexpr int kPercent = 1220;  // {0}: number
// Takes the number of one attempt, while kAttempts takes a count of them.
inline constexpr int kAttempt = 1221;  // {0}: attempt number
inline constexpr int kNewBest = 1222;
inline constexpr int kLevelComplete = 1223;
inline constexpr int kFirstTry = 1224;
inline constexpr int kAttempts = 1225;  // {0}: attempts
inline constexpr int kAllComplete = 1226;
inline constexpr int kAttemptsOnLast = 1227;  // {0}: attempts
inline constexpr int kPickAnyLevel = 1228;
inline constexpr int kPracticeCheckpoints = 1229;  // {0}: checkpoints
inline constexpr int kFps = 1230;                  // {0}: frames per second
// Each state has a whole text of its own, so the caller picks an id and passes no argument.
inline constexpr int kPracticeOn = 1231;
inline constexpr int kPracticeOff = 1232;
// Values are written out, not counted up from the line before, so lines can be moved and gaps left
// without changing what an id shows.
inline constexpr int kMusicVolume = 1240;
inline constexpr int kEffectsVolume = 1241;
inline constexpr int kAudioOffset = 1242;
inline constexpr int kVisualOffset = 1243;
inline constexpr int kFullscreen = 1244;
inline constexpr int kVsync = 1245;
inline constexpr int kFrameCap = 1246;
inline constexpr int kReducedFlashing = 1247;
inline constexpr int kJumpKey = 1248;
inline constexpr int kSecondJumpKey = 1249;
inline constexpr int kShowFps = 1250;
// The sign must already be in the string passed for {0}, as in "-20", because Format receives only
// strings.
inline constexpr int kMilliseconds = 1251;  // {0}: signed number
inline constexpr int kNone = 1252;
inline constexpr int kOn = 1253;
inline constexpr int kOff = 1254;
inline constexpr int kPressAKey = 1255;
inline constexpr int kCalibrationHowTo = 1256;
// The tick comes first and the taps second; both are plain numbers, so a swap would show without
// an error.
inline constexpr int kCalibrationProgress = 1257;  // {0}: tick, {1}: taps
// With zero taps there is no mean offset and SettingsViewModule::hasProposal is false, so this
// text takes no arguments.
inline constexpr int kCalibrationNoTaps = 1258;
// Shares its argument order with kCalibrationEarly, so one args list serves both and the direction
// lies in the id chosen.
inline constexpr int kCalibrationLate = 1259;   // {0}: ms, {1}: taps
inline constexpr int kCalibrationEarly = 1260;  // {0}: ms, {1}: taps
inline constexpr int kLocked = 1261;
inline constexpr int kComplete = 1262;
inline constexpr int kBest = 1263;  // {0}: percent
// The player's own songs.
inline constexpr int kLevelSelectTitle = 1006;
inline constexpr int kLevels = 1201;
inline constexpr int kYourMusic = 1300;
// ISongLevels::Folder gives the value for {0}.
inline constexpr int kSongsHint = 1302;        // {0}: the songs folder
// ISongLevels::Job::Progress runs from 0 to 1, so it has to be scaled for {1}: 0.42 becomes "42".
inline constexpr int kMakingSongLevel = 1303;  // {0}: song, {1}: percent
// ISongLevels::Job::Error gives a reason of this kind, and it may be read only once the job is
// done.
inline constexpr int kSongCannotPlay = 1304;   // {0}: song, {1}: why
inline constexpr int kSongNew = 1305;
inline constexpr int kSongUnreadable = 1306;
// The song levels' difficulty button, one text per difficulty.
inline constexpr int kSongsEasy = 1307;
// The three ids run in the order of ISongLevels::Difficulty (Easy 0, Normal 1, Hard 2), so Hard is
// 1307 + 2 = 1309. Keep both orders alike.
inline constexpr int kSongsNormal = 1308;
inline constexpr int kSongsHard = 1309;
// Every id the code sets (the shipped-texts test requires each in all languages).
inline constexpr int kCodeIds[] = {kYourMusic,
                                   kSongsHint,
                                   kMakingSongLevel,
                                   kSongCannotPlay,
                                   kSongNew,
                                   kSongUnreadable,
                                   kSongsEasy,
                                   kSongsNormal,
                                   kSongsHard,
                                   kGameName,
                                   kLoginProgress,
                                   kLevelSelectEntry,
                                   kBack,
                                   kLanguage,
                                   kPercent,
                                   kAttempt,
                                   kNewBest,
                                   kLevelComplete,
                                   kFirstTry,
                                   kAttempts,
                                   kAllComplete,
                                   kAttemptsOnLast,
                                   kPickAnyLevel,
                                   kPracticeCheckpoints,
                                   kFps,
                                   kPracticeOn,
                                   kPracticeOff,
                                   kMusicVolume,
                                   kEffectsVolume,
                                   kAudioOffset,
                                   kVisualOffset,
                                   kFullscreen,
                                   kVsync,
                                   kFrameCap,
                                   kReducedFlashing,
                                   kJumpKey,
                                   kSecondJumpKey,
                                   kShowFps,
                                   kMilliseconds,
                                   kNone,
                                   kOn,
                                   kOff,
                                   kPressAKey,
                                   kCalibrationHowTo,
                                   kCalibrationProgress,
                                   kCalibrationNoTaps,
                                   kCalibrationLate,
                                   kCalibrationEarly,
                                   kLocked,
                                   kComplete,
                                   kBest};
}  // namespace TextIds
