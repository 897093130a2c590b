// A perspective camera. World-to-viewport: x and y from 0 to 1 across the
// view (origin bottom-left), z the distance in front of the camera.
#pragma once

#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Reflection.h"

HB_ENUM(DepthTextureMode, (None, 0), (Depth, 1), (DepthNormals, 2))

class ImageEffect;

class Camera : public Component {
    HB_COMPONENT(Camera)
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    DepthTextureMode depthTextureMode = DepthTextureMode::None;
    // Kept from the scene files; nothing chooses a camera by it.
    bool isMain = true;
    int depth = 0;  // cameras draw in order of depth

    // Width / height of the view (the window's, or 16:9 without one).
    float aspect() const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;

    // Full-screen effects run after the camera's image is drawn, in order.
    std::vector<ImageEffect*> imageEffects;
};
