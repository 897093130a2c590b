// Fixture for the screens: clean managers (AppTest) and the shipped UI pool.
#pragma once

#include <string>

#include "app/AppTestFixture.h"
#include "app/UIPool.h"

class ScreensTest : public AppTest {
protected:
    // The UI pool of the shipped start scene, built without its launcher, and
    // handed to the view manager.
    UIPool& LoadShippedPool();
    // A view's root, or null before its first opening.
    GameObject* Root(ViewNames name) const;
    // One frame as the launcher drives it: views, then the state, then the world.
    void Frame(float dt = 0.1f);
};
