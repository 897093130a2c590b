/*
 * Checks how settings are read, stepped, shown and applied, and how level records are kept, all on
 * the fixture's preference store. Reading guards against bad stored values, and Set takes effect
 * at once in the audio, display and particle code without a separate Apply. Those targets are
 * shared by the whole process, so the fixture applies settings once more when it is destroyed.
 */
#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "platform/Display.h"
#include "platform/audio/AudioDevice.h"
#include "platform/fx/ParticleSystem.h"
#include "screens/LevelRecords.h"
#include "screens/Settings.h"

namespace {
using Item = Settings::Item;

class SettingsTest : public AppTest {
protected:
    ~SettingsTest() override {
        Settings(prefs).Apply();  // an empty store puts the defaults back
    }
    Settings settings{prefs};
};
}  // namespace

// A value that is out of range or not in the list is replaced by the default, not moved to the
// nearest legal one: a volume of 400 reads as 80, not 100, and a frame cap of 61 reads as 0, not
// 60.
TEST_F(SettingsTest, DamagedOrHandEditedValuesFallBackToTheDefault) {
    struct Case {
        Item item;
        int stored, read;
    } cases[] = {
        {Item::MusicVolume, 55, 55},    {Item::MusicVolume, 400, 80}, {Item::AudioOffsetMs, -120, -120},
        {Item::AudioOffsetMs, 9000, 0}, {Item::FrameCap, 60, 60},     {Item::FrameCap, 61, 0},
        {Item::JumpKey1, 9999, 0},      {Item::Vsync, 2, 1},
    };
    for (const Case& c : cases) {
        // Writes to the store directly, past any check that Set might make.
        prefs.SetInt(Settings::Key(c.item), c.stored);
        EXPECT_EQ(settings.Get(c.item), c.read) << Settings::Key(c.item) << " = " << c.stored;
    }
}

TEST_F(SettingsTest, StepsGoRoundTheirListsAndStopAtTheirEnds) {
    // Volume starts at 80 and stops at 100, where further steps change nothing; the lists below
    // wrap round instead.
    for (int i = 0; i < 5; ++i) settings.Step(Item::MusicVolume, 1);
    EXPECT_EQ(settings.Get(Item::MusicVolume), 100);
    settings.Step(Item::FrameCap, -1);
    EXPECT_EQ(settings.Get(Item::FrameCap), 240);  // from "None" round to the last
    EXPECT_EQ(settings.Shown(Item::FrameCap), "240 fps");
    settings.Step(Item::JumpKey1, -1);
    EXPECT_EQ(settings.Shown(Item::JumpKey1), Settings::BindableKeys().back());
    settings.Step(Item::ShowFps, 1);
    EXPECT_EQ(settings.Shown(Item::ShowFps), "On");
    settings.Set(Item::AudioOffsetMs, 35);
    EXPECT_EQ(settings.Shown(Item::AudioOffsetMs), "+35 ms");
}

TEST_F(SettingsTest, ApplyingReachesTheMixTheClockTheWindowAndTheParticles) {
    settings.Set(Item::EffectsVolume, 30);
    EXPECT_FLOAT_EQ(AudioDevice::EffectsVolume(), 0.3f);
    // The clock runs behind the heard music by the audio offset and ahead by the visual one.
    settings.Set(Item::AudioOffsetMs, 50);
    settings.Set(Item::VisualOffsetMs, 20);
    // 50 ms of audio offset less 20 ms of visual offset leaves 30 ms.
    EXPECT_NEAR(AudioDevice::TapOffset(), 0.030, 1e-9);
    // The version is read first because a rise in it is what marks a new display request.
    const int version = DisplayRequest::Current().version;
    settings.Set(Item::FrameCap, 60);
    EXPECT_EQ(DisplayRequest::Current().frameCap, 60);
    EXPECT_GT(DisplayRequest::Current().version, version);

    auto& fx = world.CreateObject("burst").AddComponent<ParticleSystem>();
    // With no steady emission and a limit well above 60, the particle count comes from the burst
    // alone.
    fx.burstCount = 60;
    fx.maxParticles = 200;
    fx.emissionRate = 0;
    settings.Set(Item::ReducedFlashing, 1);
    fx.Play();
    const std::size_t reduced = fx.particles().size();
    // The first burst has to be gone before the second is counted, or the total would not be
    // exactly 60.
    fx.Stop(true, true);
    settings.Set(Item::ReducedFlashing, 0);
    fx.Play();
    EXPECT_EQ(fx.particles().size(), 60u);
    EXPECT_LT(reduced, 20u);
    EXPECT_GT(reduced, 0u);
}

TEST_F(SettingsTest, RecordsCountAttemptsAndKeepTheBest) {
    LevelRecords records(prefs);
    EXPECT_EQ(records.BeginAttempt("L"), 1);
    EXPECT_TRUE(records.EndAttempt("L", 40));
    EXPECT_EQ(records.BeginAttempt("L"), 2);
    // Equalling the best is not a new record; only a higher result returns true.
    EXPECT_FALSE(records.EndAttempt("L", 40));
    EXPECT_FALSE(records.EndAttempt("L", 12));
    EXPECT_TRUE(records.EndAttempt("L", 140));  // clamped
    EXPECT_EQ(records.Best("L"), 100);
    // A negative stored best reads as 0 and does not count as having reached the level.
    prefs.SetInt("Best.M", -5);
    EXPECT_EQ(records.Best("M"), 0);
    EXPECT_FALSE(records.Reached("M"));
}
