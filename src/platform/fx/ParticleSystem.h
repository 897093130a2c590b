// A particle effect simulated in the core (deterministic per object), so the
// window only draws what it holds. Child effects follow Play/Stop/Clear.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/GameClocked.h"
#include "platform/Reflection.h"

struct Particle {
    Vec3 position, velocity;
    float age = 0, lifetime = 1, size = 0.1f;
    Color color;
};

class ParticleSystem : public Component, public GameClocked {
    HB_COMPONENT(ParticleSystem)
public:
    float duration = 1;
    bool looping = true;
    bool playOnAwake = false;
    float startLifetime = 0.6f;
    float startSpeed = 2;
    float startSize = 0.12f;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float emissionRate = 30;      // per second
    std::int32_t burstCount = 0;  // emitted at once on Play
    float gravity = 0;
    float spread = 0.5f;  // 0 = straight up (local +y), 1 = any direction
    std::int32_t maxParticles = 200;

    // The most particles any burst emits at once (negative: no limit); the
    // player's reduced-flashing setting lowers it.
    static std::int32_t s_burstLimit;

    void Play(bool withChildren = true);
    // Stops emitting; with `clear`, alive particles go too.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_playing && m_emitting; }
    const std::vector<Particle>& particles() const { return m_particles; }

    void Awake() override;
    void Update() override;
    std::any SaveClock() const override;
    void RestoreClock(const std::any& saved) override;

private:
    std::vector<ParticleSystem*> Children();
    float Random01();
    void Emit(int count);
    std::vector<Particle> m_particles;
    bool m_playing = false, m_emitting = false;
    float m_time = 0, m_emitCarry = 0;
    std::uint32_t m_seed = 0;
};
