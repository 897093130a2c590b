// A small level built in code: a level controller published as the running
// one, a map controller that collects the level's elements, and a player
// whose role hangs under it. Tests move the player by hand and run the map's
// frame update, initialisation and reset as the level controller would.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/Physics.h"
#include "play/BaseRole.h"
#include "play/GameController.h"
#include "play/GridGroup.h"
#include "play/MapController.h"
#include "play/PlayerController.h"

// Positions equal to a small tolerance, with both shown on failure.
inline ::testing::AssertionResult Near(Vec3 a, Vec3 b) {
    if ((a - b).Length() < 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// Keeps what the triggers asked of it, so the tests need no real movement.
class TestRole : public BaseRole {
public:
    int pathStarts = 0;
    // The path record as it was when each path move started.
    std::vector<RolePathToMoveData> startedPaths;

    void OnInit() override {}
    void OnRefresh() override {}
    void OnStartRun() override {}
    void StartMove() override {}
    void UpdateMove(float) override {}
    void EndMove() override {}
    void StartJump() override {}
    void UpdateJump(float) override {}
    void EndJump() override {}
    void StartPathToMove() override {
        ++pathStarts;
        startedPaths.push_back(m_rolePathToMoveData);
    }
    void UpdatePathToMove(float) override {}
    void EndPathToMove() override {}
    void StartDeath() override {}
    void UpdateDeath(float) override {}
    void EndDeath() override {}
    bool IsCanDescent() override { return false; }
};

class TriggerLevel : public ::testing::Test {
protected:
    TriggerLevel() {
        GameObject& controller = world.CreateObject("GameController");
        gc = &controller.AddComponent<GameController>();
        GameObject& map = world.CreateObject("Map");
        mapController = &map.AddComponent<MapController>();
        mapController->m_gridGroup.Reset(&map.AddComponent<GridGroup>());
        GameObject& playerObj = world.CreateObject("Player");
        player = &playerObj.AddComponent<PlayerController>();
        GameObject& roleObj = world.CreateObject("Role", &playerObj);
        role = &roleObj.AddComponent<TestRole>();
        player->m_currentRole.Reset(role);
        gc->m_mapController.Reset(mapController);
        gc->m_playerController.Reset(player);
        GameController::Instance.Reset(gc);
    }
    ~TriggerLevel() override { GameController::Instance.Reset(); }

    GameObject& Object(const char* name, GameObject* parent = nullptr, Vec3 localPosition = {}) {
        GameObject& g = world.CreateObject(name, parent);
        g.SetLocalPosition(localPosition);
        return g;
    }
    // A trigger of kind T on its own object at `position`, with a box collider.
    template <class T>
    T& Trigger(const char* name, Vec3 position = {}) {
        GameObject& g = Object(name, nullptr, position);
        g.AddComponent<BoxCollider>();
        return g.AddComponent<T>();
    }

    void InitLevel() { mapController->OnInit(); }
    // The in-place reset after a fail: undo, then initialise again.
    void ResetLevel() {
        mapController->OnRefresh();
        mapController->OnInit();
    }
    // The player (and the role under it) to world z, then one frame update.
    void RunTo(float z) {
        player->transform().SetPosition({0, 10, z});
        mapController->OnUpdate(1.0f / 60);
    }
    // The role runs into `trigger`'s first collider.
    template <class T>
    void Touch(T& trigger) {
        BoxCollider* c = trigger.gameObject().template GetComponentInChildren<BoxCollider>(false);
        ASSERT_NE(c, nullptr);
        trigger.OnTriggerEnterForRole(*c);
    }

    CaptureLog log;
    World world;
    GameController* gc = nullptr;
    MapController* mapController = nullptr;
    PlayerController* player = nullptr;
    TestRole* role = nullptr;
};
