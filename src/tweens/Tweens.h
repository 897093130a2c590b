// The concrete tweens: local position, rotation (Euler degrees), scale,
// colour, and a whole local pose between two objects.
#pragma once

#include "tweens/BaseTween.h"

class TweenPosition : public BaseTween {
    HB_COMPONENT(TweenPosition)
public:
    Vec3 from, to;

protected:
    void Apply(float factor) override;
};

class TweenRotation : public BaseTween {
    HB_COMPONENT(TweenRotation)
public:
    // Euler degrees; the blend takes the shorter way between the two rotations.
    Vec3 from, to;

protected:
    void Apply(float factor) override;
};

class TweenScale : public BaseTween {
    HB_COMPONENT(TweenScale)
public:
    Vec3 from = Vec3::One(), to = Vec3::One();

protected:
    void Apply(float factor) override;
};

// Colours the first Image, Text or MeshRenderer on its own object.
class TweenColor : public BaseTween {
    HB_COMPONENT(TweenColor)
public:
    Color from = Color::White(), to = Color::White();

protected:
    void Apply(float factor) override;

private:
    bool m_warned = false;
};

// From one object's local pose to another's. Without `fromObject` it starts
// from the pose this object had when first sampled.
class TweenTransform : public BaseTween {
    HB_COMPONENT(TweenTransform)
public:
    Ref<GameObject> fromObject, toObject;

protected:
    void Apply(float factor) override;

private:
    bool m_haveOwnStart = false;
    Vec3 m_startPosition, m_startScale;
    Quat m_startRotation;
};
