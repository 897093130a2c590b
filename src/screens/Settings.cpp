/*
 * Reads, checks, stores and applies the player's settings. A table gives each item's key, default
 * and range; Read and Write deal with the stored form, Get turns unusable values into the default,
 * and Set clamps, writes and then applies. ApplyOne takes its values through Get again, so the
 * engine receives checked values, and it can fetch the related settings that go to the engine in
 * the same call.
 */
#include "screens/Settings.h"

#include <algorithm>
#include <string>

#include "platform/Display.h"
#include "platform/PreferenceStore.h"
#include "platform/World.h"
#include "platform/audio/AudioDevice.h"
#include "platform/fx/ParticleSystem.h"

namespace {
// For the jump keys the numbers are indexes into BindableKeys(), although the store holds the
// key's name.
struct ItemInfo {
    const char* key;
    int def, min, max;
};
// The strongest bursts of the shipped effects emit 40 or more at once.
constexpr int kReducedBurst = 12;

const ItemInfo& Info(Settings::Item item) {
    // Indexed by the item's number, so the rows must keep the order of Settings::Item, and a new
    // item needs its row at the same position.
    static const ItemInfo info[] = {
        {"Settings.MusicVolume", 80, 0, 100},
        {"Settings.EffectsVolume", 80, 0, 100},
        {"Settings.AudioOffsetMs", 0, -300, 300},
        {"Settings.VisualOffsetMs", 0, -300, 300},
        {"Settings.Fullscreen", 0, 0, 1},
        {"Settings.Vsync", 1, 0, 1},
        {"Settings.FrameCap", 0, 0, 240},
        {"Settings.ReducedFlashing", 0, 0, 1},
        {"Settings.JumpKey1", 0, 0, 1000},
        {"Settings.JumpKey2", 1, 0, 1000},
        {"Settings.ShowFps", 0, 0, 1},
    };
    return info[static_cast<int>(item)];
}
}  // namespace

namespace {
// Keeps the last applied value outside the store. It is false until ApplyOne has run for ShowFps.
bool& ShowFpsFlag() {
    static bool on = false;
    return on;
}
}  // namespace

bool Settings::ShowFpsApplied() { return ShowFpsFlag(); }

Settings Settings::Current() { return Settings(PreferenceStore::Current()); }

const char* Settings::Key(Item item) { return Info(item).key; }
int Settings::Default(Item item) { return Info(item).def; }
int Settings::Min(Item item) { return Info(item).min; }
int Settings::Max(Item item) {
    // The limit comes from the list, not from the 1000 in the table: 10 named keys, 26 letters and
    // 10 digits make 46, so the last index is 45.
    if (item == Item::JumpKey1 || item == Item::JumpKey2) return static_cast<int>(BindableKeys().size()) - 1;
    return Info(item).max;
}

const std::vector<std::string>& Settings::BindableKeys() {
    // The first two names must stay in place, because the defaults 0 and 1 point at Space and Up.
    // Saved choices are names and survive a new order.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k{"Space",      "Up",          "Down",      "Left",       "Right",
                                   "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl", "Tab"};
        for (char c = 'A'; c <= 'Z'; ++c) k.emplace_back(1, c);
        for (char c = '0'; c <= '9'; ++c) k.emplace_back(1, c);
        return k;
    }();
    return keys;
}

const std::vector<int>& Settings::FrameCaps() {
    static const std::vector<int> caps{0, 30, 60, 120, 144, 240};
    return caps;
}

int Settings::KeyIndex(const std::string& name) {
    const auto& keys = BindableKeys();
    auto it = std::find(keys.begin(), keys.end(), name);
    return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
}

namespace {
bool IsToggle(Settings::Item item) {
    using I = Settings::Item;
    return item == I::Fullscreen || item == I::Vsync || item == I::ReducedFlashing || item == I::ShowFps;
}
bool IsKey(Settings::Item item) { return item == Settings::Item::JumpKey1 || item == Settings::Item::JumpKey2; }
}  // namespace

int Settings::Read(Item item) const {
    // Toggles are stored as booleans and keys by their names; the rest as integers.
    if (IsToggle(item)) return m_store.GetBool(Key(item), Default(item) != 0) ? 1 : 0;
    // A stored name that is not in the list becomes -1, which Get then rejects as below the
    // minimum.
    if (IsKey(item))
        return KeyIndex(m_store.GetString(Key(item), BindableKeys()[static_cast<std::size_t>(Default(item))]));
    return m_store.GetInt(Key(item), Default(item));
}

// A jump key's value must be a valid index, as it is not tested here; Set clamps it beforehand.
void Settings::Write(Item item, int value) {
    if (IsToggle(item))
        m_store.SetBool(Key(item), value != 0);
    else if (IsKey(item))
        m_store.SetString(Key(item), BindableKeys()[static_cast<std::size_t>(value)]);
    else
        m_store.SetInt(Key(item), value);
}

int Settings::Get(Item item) const {
    int v = Read(item);
    // A hand-edited or damaged value falls back rather than breaking the game.
    if (v < Min(item) || v > Max(item)) return Default(item);
    // A cap inside the range but not in the list, such as 100, also falls back. Step needs this:
    // it looks the value up in the list and takes for granted that it is found.
    if (item == Item::FrameCap) {
        const auto& caps = FrameCaps();
        if (std::find(caps.begin(), caps.end(), v) == caps.end()) return Default(item);
    }
    return v;
}

void Settings::Set(Item item, int value) {
    value = std::clamp(value, Min(item), Max(item));
    Write(item, value);
    // Must follow the write, since ApplyOne reads the value back from the store and would
    // otherwise apply the old one.
    ApplyOne(item);
}

void Settings::Step(Item item, int direction) {
    // Zero counts as a step up.
    const int d = direction < 0 ? -1 : 1;
    const int v = Get(item);
    switch (item) {
        case Item::MusicVolume:
        case Item::EffectsVolume:
            // Volumes stop at the ends: 95 and a step up give 105, which Set clamps to 100.
            Set(item, v + 10 * d);
            return;
        case Item::AudioOffsetMs:
        case Item::VisualOffsetMs:
            Set(item, v + 5 * d);
            return;
        case Item::FrameCap: {
            const auto& caps = FrameCaps();
            auto at = static_cast<int>(std::find(caps.begin(), caps.end(), v) - caps.begin());
            const int n = static_cast<int>(caps.size());
            // Goes round the list both ways. Up from 240, at index 5, gives 6 % 6 = 0, no cap;
            // down from index 0 gives (-1 + 6) % 6 = 5, which is 240 again.
            Set(item, caps[static_cast<std::size_t>(((at + d) % n + n) % n)]);
            return;
        }
        case Item::JumpKey1:
        case Item::JumpKey2: {
            const int n = static_cast<int>(BindableKeys().size());
            Set(item, ((v + d) % n + n) % n);
            return;
        }
        default:
            // Toggles flip whichever direction is given.
            Set(item, v ? 0 : 1);
            return;
    }
}

std::string Settings::Shown(Item item) const {
    const int v = Get(item);
    switch (item) {
        case Item::MusicVolume:
        case Item::EffectsVolume:
            return std::to_string(v) + "%";
        case Item::AudioOffsetMs:
        case Item::VisualOffsetMs:
            // std::to_string writes the minus itself, so only the plus is added, and zero gets no
            // sign: \"+25 ms\", \"0 ms\", \"-25 ms\".
            return (v > 0 ? "+" : "") + std::to_string(v) + " ms";
        case Item::FrameCap:
            return v == 0 ? "None" : std::to_string(v) + " fps";
        case Item::JumpKey1:
        case Item::JumpKey2:
            return BindableKeys()[static_cast<std::size_t>(v)];
        default:
            return v ? "On" : "Off";
    }
}

void Settings::ApplyOne(Item item) const {
    DisplayRequest& display = DisplayRequest::Current();
    switch (item) {
        case Item::MusicVolume:
        case Item::EffectsVolume:
            // Both volumes go in one call, so the other one is read again too. The device's volume
            // is set afterwards, from the new mix, so that sound already playing follows.
            AudioDevice::SetMixVolumes(Get(Item::MusicVolume) / 100.0f, Get(Item::EffectsVolume) / 100.0f);
            if (AudioDevice* device = AudioDevice::Current()) device->SetVolume(AudioDevice::MusicVolume());
            return;
        // One engine value carries both offsets: 40 ms audio and 15 ms visual give (40 - 15) /
        // 1000 = 0.025 seconds.
        case Item::AudioOffsetMs:
        case Item::VisualOffsetMs:
            // Taps count later by the audio offset; the run goes ahead of the
            // heard music by the visual offset, so a picture that lags the
            // display by that much shows the beat where the music has it.
            AudioDevice::SetTapOffset((Get(Item::AudioOffsetMs) - Get(Item::VisualOffsetMs)) / 1000.0);
            return;
        case Item::Fullscreen:
        case Item::Vsync:
        case Item::FrameCap:
            display.fullscreen = On(Item::Fullscreen);
            display.vsync = On(Item::Vsync);
            display.frameCap = Get(Item::FrameCap);
            // Raised after the fields are filled in, and even if none of them changed; a full
            // Apply raises it three times.
            ++display.version;
            return;
        case Item::ReducedFlashing:
            ParticleSystem::s_burstLimit = On(Item::ReducedFlashing) ? kReducedBurst : -1;
            return;
        case Item::JumpKey1:
        case Item::JumpKey2:
            // Without a world there is no input to bind, so the keys wait in the store until they
            // are next applied. Both are sent together, whichever one changed.
            if (World* world = World::Current()) {
                const auto& keys = BindableKeys();
                world->input().SetJumpKeys({keys[static_cast<std::size_t>(Get(Item::JumpKey1))],
                                            keys[static_cast<std::size_t>(Get(Item::JumpKey2))]});
            }
            return;
        case Item::ShowFps:
            ShowFpsFlag() = On(Item::ShowFps);
            return;
        default:
            return;
    }
}

void Settings::Apply() const {
    // Relies on the items being numbered from 0 without gaps, with Count last.
    for (int i = 0; i < static_cast<int>(Item::Count); ++i) ApplyOne(static_cast<Item>(i));
}
