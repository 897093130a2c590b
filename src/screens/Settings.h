// The player's settings, kept in the preference store and applied to the
// engine (mix volumes, audio offset, window, jump keys, particle bursts).
// Values are stored typed: volumes (percent), offsets (ms) and the frame cap
// as integers, toggles as booleans, jump keys by name; this class is the one
// place that knows how.
#pragma once

#include <string>
#include <vector>

class PreferenceStore;

class Settings {
public:
    enum class Item {
        MusicVolume,      // percent
        EffectsVolume,    // percent
        AudioOffsetMs,    // taps count this much later than the heard beat
        VisualOffsetMs,   // how late the display shows a frame: the run goes that much ahead
        Fullscreen,       // 0/1
        Vsync,            // 0/1
        FrameCap,         // frames per second, 0 for none
        ReducedFlashing,  // 0/1
        JumpKey1,         // index into BindableKeys()
        JumpKey2,
        ShowFps,  // 0/1
        Count
    };

    explicit Settings(PreferenceStore& store) : m_store(store) {}
    // Over the current preference store.
    static Settings Current();

    int Get(Item item) const;
    // Clamps to the item's range, stores, and applies.
    void Set(Item item, int value);
    // One step up or down (volumes by 10, offsets by 5 ms, toggles flip, frame
    // caps and keys go round their lists).
    void Step(Item item, int direction);
    // Pushes every setting to the engine; run once at start-up.
    void Apply() const;

    bool On(Item item) const { return Get(item) != 0; }
    // Show FPS as last applied, without a look-up (asked every frame).
    static bool ShowFpsApplied();
    static const char* Key(Item item);
    static int Default(Item item);
    static int Min(Item item);
    static int Max(Item item);
    // The keys a jump can be bound to, by their keyboard names.
    static const std::vector<std::string>& BindableKeys();
    static const std::vector<int>& FrameCaps();
    // The index of a key name in BindableKeys(), or -1.
    static int KeyIndex(const std::string& name);
    // The item's value as the settings screen shows it ("80%", "+25 ms", "On", "Space").
    std::string Shown(Item item) const;

private:
    int Read(Item item) const;
    void Write(Item item, int value);
    void ApplyOne(Item item) const;
    PreferenceStore& m_store;
};
