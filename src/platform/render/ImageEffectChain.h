// A camera's image effects: which ones run, in what order, and running them.
#pragma once

class Camera;
class GraphicsDevice;
class ImageEffect;
class RenderImage;

class ImageEffectChain {
public:
    // Adds `effect` to the camera's list once, in the order of the effects'
    // components on the camera's object (effects that are not components go
    // last, in the order added).
    static void Add(Camera& camera, ImageEffect& effect);
    static void Remove(Camera& camera, ImageEffect& effect);

    // Runs the camera's effects in order, from `source` to `destination`,
    // through temporary images between them. An effect that leaves its
    // destination unwritten passes its source on; with no effects the source
    // is copied.
    static void Run(Camera& camera, RenderImage& source, RenderImage& destination, GraphicsDevice& device);
};
