// The role the levels use: snaps to the tile surface, sinks with no ground
// under it, flies a parabola when jumping (flipping its body on tap jumps),
// follows a path's height, and shows its move, trail and death effects.
#pragma once

#include <optional>

#include "motion/BezierMover.h"
#include "platform/Object.h"
#include "play/BaseRole.h"

class GameObject;
class ParticleSystem;
class TrailRenderer;

class RolePixel : public BaseRole {
    HB_COMPONENT(RolePixel)
public:
    float m_currentY = 0;
    // Sinking speed with no ground (units per second, constant).
    float m_gravity = 9.81f;
    std::optional<BezierMover> m_rolePathToMover;
    Ref<GameObject> m_rotationObj;
    Ref<ParticleSystem> m_moveEffect;
    Ref<ParticleSystem> m_deathEffect;
    Ref<TrailRenderer> m_jumpTrail;

    // The jump arc: the parabola through beginPos.y at travelled distance 0
    // and `distance`, `heightY` above it halfway; x and z are currentPos's.
    // `distance` must not be 0 (the role refuses such jumps before this).
    static Vec3 MathfJump(Vec3 beginPos, Vec3 normalDir, float heightY, float distance, Vec3 currentPos);

    void OnInit() override;
    void OnRefresh() override {}
    void OnStartRun() override;
    void StartMove() override;
    void UpdateMove(float deltaTime) override;
    void EndMove() override;
    void StartJump() override {}
    void UpdateJump(float deltaTime) override;
    void EndJump() override {}
    void StartPathToMove() override;
    void UpdatePathToMove(float deltaTime) override;
    void EndPathToMove() override;
    void StartDeath() override;
    void UpdateDeath(float) override {}
    void EndDeath() override {}
    bool IsCanDescent() override;

private:
    void SetHeight(float y);
    void SetEffectActive(bool active);
};
