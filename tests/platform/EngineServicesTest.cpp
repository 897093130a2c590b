/*
 * Swaps the engine's installed services and checks what the accessors and an AudioSource then
 * reach. The fixture saves the services before each test body and restores them after it, since
 * they are shared by the whole process. The fake device reports a position that no source would
 * reach by itself, which shows whose time is being read.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/EngineServices.h"
#include "platform/HostBridge.h"
#include "platform/PreferenceStore.h"
#include "platform/World.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"

namespace {
class FakeDevice : public AudioDevice {
public:
    // The position is set a quarter second past the requested start and then stays there, so a
    // source started at 2 reads 2.25 from the device and 2.0 from its own time.
    bool Play(const AudioClip&, double startTime, bool) override {
        m_playing = true;
        m_position = startTime + 0.25;
        return true;
    }
    void Stop() override { m_playing = false; }
    bool IsPlaying() const override { return m_playing; }
    double Position() const override { return m_position; }
    void SetVolume(float) override {}

private:
    bool m_playing = false;
    double m_position = 0;
};

// Puts back whatever was installed before the test.
class EngineServicesTest : public ::testing::Test {
protected:
    // Runs after the test body's locals are gone, so a World made there has already stepped down
    // and can't disturb what is restored.
    ~EngineServicesTest() override { Engine::Install(m_before); }
    EngineServices m_before = Engine::services();
};
}  // namespace

TEST_F(EngineServicesTest, EachAccessorReadsTheInstalledServiceOrItsStandIn) {
    FakeDevice device;
    PreferenceStore prefs;
    HostBridge bridge;
    Engine::Install({.world = nullptr, .audio = &device, .graphics = nullptr, .prefs = &prefs, .hostBridge = &bridge});
    EXPECT_EQ(AudioDevice::Current(), &device);
    EXPECT_EQ(&AudioDevice::Device(), &device);
    EXPECT_EQ(&PreferenceStore::Current(), &prefs);
    EXPECT_EQ(&HostBridge::Instance(), &bridge);
    {
        World world;
        EXPECT_EQ(Engine::services().world, &world) << "a new world installs itself";
        EXPECT_EQ(&Engine::world(), &world);
    }
    EXPECT_EQ(Engine::services().world, nullptr) << "and steps down when it goes";

    // With nothing installed, Current() on the audio device gives null while Device() still
    // returns a reference, so callers that only play sound need no null check.
    Engine::Install({});
    EXPECT_EQ(AudioDevice::Current(), nullptr);
    EXPECT_NE(&AudioDevice::Device(), &device);
    EXPECT_NE(&PreferenceStore::Current(), &prefs);
    EXPECT_NE(&HostBridge::Instance(), &bridge);
}

// Without a device, sound goes to the silent stand-in and the source keeps
// its own time; no caller has to ask whether a device is there.
TEST_F(EngineServicesTest, SourcesPlayThroughTheInstalledDeviceOrKeepTheirOwnTime) {
    World world;
    auto clip = std::make_shared<AudioClip>();
    clip->length = 10;
    AudioSource& source = world.CreateObject("music").AddComponent<AudioSource>();
    source.SetClip(clip);

    FakeDevice device;
    AudioDevice::SetCurrent(&device);
    source.SetTime(2);
    source.Play();
    EXPECT_TRUE(device.IsPlaying());
    EXPECT_DOUBLE_EQ(source.time(), 2.25) << "the device's position";
    source.Stop();
    EXPECT_FALSE(device.IsPlaying());

    // The device is taken away before the second Play, so the same start time now has to come back
    // without the quarter second.
    AudioDevice::SetCurrent(nullptr);
    source.SetTime(2);
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_DOUBLE_EQ(source.time(), 2.0) << "its own time, advanced by the game clock";
}
