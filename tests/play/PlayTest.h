// Fixture for level play: clean app managers, the shipped content root, and
// helpers to load a level, step frames and tap.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/AppTestFixture.h"
#include "play/BaseRole.h"
#include "play/GameController.h"

class PlayTest : public AppTest {
protected:
    static constexpr double kDt = 1.0 / 60.0;

    PlayTest();
    ~PlayTest() override;

    // A content scene ("Level1"), loaded at once.
    void LoadLevel(const std::string& name);
    // A scene file under tests/play/ ("MiniLevel.json").
    void BuildTestScene(const std::string& file);

    // The loading curtain on a minimal UI pool, its view updated every frame
    // the way the launcher does it.
    void UseCurtain();
    bool CurtainOpen() const;

    // The small test level, started, with the role running on its first tile.
    void RunMiniLevel();

    // One frame; with `tap` the primary pointer goes down in it (and is
    // released before the next frame).
    void Frame(bool tap = false);
    void Frames(int count);
    // A click at a point of the reference canvas (origin at the centre, +y up),
    // pressed in one step and released in the next.
    void Click(Vec2 canvas);
    // Frames until the controller leaves Run, at most `limit`; the number run.
    int RunUntilEnd(int limit);

    // Some log line contains `part`.
    bool LogHas(const std::string& part) const { return LogText().find(part) != std::string::npos; }

    GameController& Controller() const;
    BaseRole& Role() const;
    float RoleZ() const { return Role().transform().position().z; }
};
