// Fixture for image effects: the shipped content root, a recording graphics
// device made current, a world with a camera, and images to hand in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/render/RecordingGraphicsDevice.h"

class EffectsTest : public ::testing::Test {
protected:
    EffectsTest() : m_previousRoot(Resources::ContentRoot()) {
        Resources::SetContentRoot(HOPBEAT_CONTENT_DIR);
        GraphicsDevice::SetCurrent(&device);
        world.input().SetWindowSize({1280, 720});
    }
    ~EffectsTest() override {
        GraphicsDevice::SetCurrent(nullptr);
        Resources::SetContentRoot(m_previousRoot);
    }

    Camera& AddCamera(float nearClip = 0.3f, float farClip = 1000) {
        GameObject& g = world.CreateObject("camera");
        Camera& cam = g.AddComponent<Camera>();
        cam.nearClipPlane = nearClip;
        cam.farClipPlane = farClip;
        return cam;
    }
    // The image a camera drew ("src" in transcripts) and the one to produce
    // ("dst").
    void MakeImages(int width, int height, RenderImageFormat format = RenderImageFormat::RGBA8) {
        RenderImageDesc d;
        d.width = width;
        d.height = height;
        d.format = format;
        source = device.CreateRenderImage(d);
        destination = device.CreateRenderImage(d);
    }
    std::vector<std::string> Transcript() const {
        std::map<std::uint64_t, std::string> names;
        if (source) names[source->id()] = "src";
        if (destination) names[destination->id()] = "dst";
        return device.Transcript(names);
    }

    RecordingGraphicsDevice device;
    CaptureLog log;
    World world;
    std::shared_ptr<RenderImage> source, destination;

private:
    std::filesystem::path m_previousRoot;
};
