/*
 * Simulates particle effects and trails on game time, leaving the drawing to others. A particle
 * system's Update ages, moves and recolours its particles, drops the dead ones and then emits new
 * ones. All randomness comes from one seed per system, which is saved with the particles, so a
 * restored effect goes on as it did before. A trail keeps timed points and drops them by age.
 */
#include <algorithm>
#include <cmath>

#include "platform/World.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/fx/TrailRenderer.h"

std::int32_t ParticleSystem::s_burstLimit = -1;

HB_REGISTER_COMPONENT(ParticleSystem, Component, HB_FIELD(ParticleSystem, duration), HB_FIELD(ParticleSystem, looping),
                      HB_FIELD(ParticleSystem, playOnAwake), HB_FIELD(ParticleSystem, startLifetime),
                      HB_FIELD(ParticleSystem, startSpeed), HB_FIELD(ParticleSystem, startSize),
                      HB_FIELD(ParticleSystem, startColor), HB_FIELD(ParticleSystem, endColor),
                      HB_FIELD(ParticleSystem, emissionRate), HB_FIELD(ParticleSystem, burstCount),
                      HB_FIELD(ParticleSystem, gravity), HB_FIELD(ParticleSystem, spread),
                      HB_FIELD(ParticleSystem, maxParticles))
HB_REGISTER_COMPONENT(TrailRenderer, Component, HB_FIELD(TrailRenderer, time), HB_FIELD(TrailRenderer, startWidth),
                      HB_FIELD(TrailRenderer, endWidth), HB_FIELD(TrailRenderer, color),
                      HB_FIELD(TrailRenderer, minVertexDistance), HB_FIELD(TrailRenderer, emitting))

namespace {
// Every particle system under `g` (inactive ones too), depth first, except
// `self`: what Children() lists, without making the list.
template <class F>
void ForEachParticleSystem(GameObject& g, const ParticleSystem* self, F&& f) {
    for (auto& c : g.components())
        if (auto* p = dynamic_cast<ParticleSystem*>(c.get()); p && p != self) f(*p);
    for (GameObject* ch : g.children()) ForEachParticleSystem(*ch, self, f);
}
}  // namespace

std::vector<ParticleSystem*> ParticleSystem::Children() {
    auto all = gameObject().GetComponentsInChildren<ParticleSystem>(true);
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    return all;
}

void ParticleSystem::Awake() {
    // The seed comes from the length of the name, with no clock or address in it, so every run
    // draws the same numbers.
    m_seed = 0x9e3779b9u ^ static_cast<std::uint32_t>(name().size() * 2654435761u);
    if (playOnAwake) Play(false);
}

// Steps a linear congruential generator and keeps its upper 24 bits, as the low ones repeat
// soonest. A float holds 24 bits exactly, so the result stays below 1.
float ParticleSystem::Random01() {
    m_seed = m_seed * 1664525u + 1013904223u;
    return static_cast<float>(m_seed >> 8) / static_cast<float>(1u << 24);
}

// Particles still alive are kept. Children are played with false because the walk already reaches
// every depth; true would start the deeper ones again.
void ParticleSystem::Play(bool withChildren) {
    m_playing = m_emitting = true;
    m_time = 0;
    m_emitCarry = 0;
    // With a burstCount of 50, a limit of 10 emits 10, a limit of 0 none and a limit of -1 all 50.
    const std::int32_t burst = s_burstLimit >= 0 ? std::min(burstCount, s_burstLimit) : burstCount;
    if (burst > 0) Emit(burst);
    if (withChildren) ForEachParticleSystem(gameObject(), this, [&](ParticleSystem& c) { c.Play(false); });
}

// Without `clear`, m_playing stays set until Update has seen the last particle die.
void ParticleSystem::Stop(bool withChildren, bool clear) {
    m_emitting = false;
    if (clear) {
        m_particles.clear();
        m_playing = false;
    }
    if (withChildren) ForEachParticleSystem(gameObject(), this, [&](ParticleSystem& c) { c.Stop(false, clear); });
}

void ParticleSystem::Clear(bool withChildren) {
    m_particles.clear();
    if (withChildren) ForEachParticleSystem(gameObject(), this, [&](ParticleSystem& c) { c.Clear(false); });
}

// Stops quietly at maxParticles. Each particle takes four random numbers in a fixed order; another
// draw, or a new order, changes every effect that follows.
void ParticleSystem::Emit(int count) {
    Vec3 origin = transform().position();
    Quat rot = transform().rotation();
    for (int i = 0; i < count && static_cast<int>(m_particles.size()) < maxParticles; ++i) {
        Vec3 dir{(Random01() * 2 - 1) * spread, 1, (Random01() * 2 - 1) * spread};
        Particle p;
        p.position = origin;
        // The factor runs from 0.7 to 1.3, so a startSpeed of 2 gives 1.4 to 2.6. The lifetime
        // below varies by a fifth either way.
        p.velocity = rot * dir.Normalized() * (startSpeed * (0.7f + 0.6f * Random01()));
        p.lifetime = startLifetime * (0.8f + 0.4f * Random01());
        p.size = startSize;
        p.color = startColor;
        m_particles.push_back(p);
    }
}

void ParticleSystem::Update() {
    float dt = Time::deltaTime();
    for (auto& p : m_particles) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        // A particle without a lifetime takes the end colour instead of dividing by zero.
        float u = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1;
        p.color = {startColor.r + (endColor.r - startColor.r) * u, startColor.g + (endColor.g - startColor.g) * u,
                   startColor.b + (endColor.b - startColor.b) * u, startColor.a + (endColor.a - startColor.a) * u};
    }
    // The dead go before Emit runs, so their places under maxParticles are free in the same frame.
    m_particles.erase(
        std::remove_if(m_particles.begin(), m_particles.end(), [](auto& p) { return p.age >= p.lifetime; }),
        m_particles.end());
    if (!m_playing) return;
    m_time += dt;
    if (m_emitting) {
        if (!looping && m_time >= duration) {
            m_emitting = false;
        } else {
            // The fraction is carried over: at 30 per second and a step of 0.02, the first frame
            // reaches 0.6 and emits none, the second reaches 1.2, emits one and keeps 0.2.
            m_emitCarry += emissionRate * dt;
            int n = static_cast<int>(m_emitCarry);
            m_emitCarry -= static_cast<float>(n);
            Emit(n);
        }
    }
    if (!m_emitting && m_particles.empty()) m_playing = false;
}

// Old points are dropped even when `emitting` is off, so the ribbon still fades out.
void TrailRenderer::LateUpdate() {
    double now = gameObject().world().time().time;
    m_points.erase(std::remove_if(m_points.begin(), m_points.end(), [&](auto& p) { return now - p.born > time; }),
                   m_points.end());
    if (!emitting) return;
    Vec3 pos = transform().position();
    // The distance is measured from the last point kept, so slow movement adds up: steps of 0.04
    // leave a point on the third with a minimum of 0.1.
    if (m_points.empty() || Vec3::Distance(m_points.back().position, pos) >= minVertexDistance)
        m_points.push_back({pos, now});
}

namespace {
struct ParticleClock {
    std::vector<Particle> particles;
    bool playing, emitting;
    float time, emitCarry;
    std::uint32_t seed;
};
}  // namespace

std::any ParticleSystem::SaveClock() const {
    return ParticleClock{m_particles, m_playing, m_emitting, m_time, m_emitCarry, m_seed};
}

// A value of another type is ignored and the current state stays.
void ParticleSystem::RestoreClock(const std::any& saved) {
    const auto* c = std::any_cast<ParticleClock>(&saved);
    if (!c) return;
    m_particles = c->particles;
    m_playing = c->playing;
    m_emitting = c->emitting;
    m_time = c->time;
    m_emitCarry = c->emitCarry;
    m_seed = c->seed;
}
