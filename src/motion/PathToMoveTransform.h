// A pose sample along an authored path (authoring drawing only).
#pragma once

#include "platform/Math.h"

struct PathToMoveTransform {
    Vec3 m_position;
    Quat m_rotation = Quat::Identity();
    Vec3 m_size = Vec3::One();

    PathToMoveTransform Copy() const { return *this; }
};
