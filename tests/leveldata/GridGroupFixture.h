// A world with one grid group, and elements placed in it by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/World.h"
#include "play/GridGroup.h"

class GridGroupFixture : public ::testing::Test {
protected:
    GridGroupFixture() : group(world.CreateObject("Grids").AddComponent<GridGroup>()) {}

    // An element of class E on a new top-level object at `at`, numbered `id`.
    template <class E>
    E& Place(const char* name, Vec3 at, std::int32_t id = 1) {
        GameObject& g = world.CreateObject(name);
        g.SetPosition(at);
        E& e = g.AddComponent<E>();
        e.m_id = id;
        return e;
    }

    World world;
    GridGroup& group;
};
