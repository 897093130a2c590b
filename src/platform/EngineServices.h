// The engine's own services, reachable from this one place: main makes them
// and installs them for the run, a test installs its own. A service left
// unset has a safe stand-in, so no caller checks for a missing one: a silent
// audio device (whose sources keep time themselves), a graphics device that
// makes no image and draws nothing, an in-memory preference store, the
// process's host bridge, a text source that knows no text.
//
// The per-service accessors read these fields (World::Current,
// AudioDevice::Current and ::Device, GraphicsDevice::Current and ::Device,
// PreferenceStore::Current, HostBridge::Instance); their setters write them.
#pragma once

class AudioDevice;
class GraphicsDevice;
class HostBridge;
class PreferenceStore;
class TextSource;
class World;

struct EngineServices {
    // The frame loop, and with it the game clock (World::time()). The most
    // recently made World that is still alive unless one is installed.
    World* world = nullptr;
    AudioDevice* audio = nullptr;
    GraphicsDevice* graphics = nullptr;
    PreferenceStore* prefs = nullptr;
    HostBridge* hostBridge = nullptr;
    // The player's language for UI labels (TextSource::Current).
    TextSource* texts = nullptr;
};

namespace Engine {
EngineServices& services();
// Replaces every field at once; returns what was installed before, for a
// test to put back.
EngineServices Install(const EngineServices& installed);
}  // namespace Engine
