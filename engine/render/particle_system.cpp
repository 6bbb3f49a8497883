/*
 * Moves particles on the CPU and replaces the dead while emission runs. awake seeds the private
 * random state, update passes the frame time to simulate, and simulate ends emission through stop
 * once a positive duration is exceeded, leaving living particles to fly on.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/time/time.h"

namespace engine {

void ParticleSystem::awake() {
    state_ = seed != 0 ? seed : 1u;
    if (playOnAwake)
        play();
}

void ParticleSystem::update() {
    simulate(time().deltaTime());
}

void ParticleSystem::stop(bool clearNow) {
    emitting_ = false;
    emitCarry_ = 0.0f;
    if (clearNow)
        clear();
}

float ParticleSystem::nextRandom() {
    // xorshift32: cheap, and independent of the game's random numbers.
    if (state_ == 0)
        state_ = seed != 0 ? seed : 1u;
    // Xorshift never leaves zero, hence the non-zero seeding above.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits divided by 2^23 span 0 up to just under 2, so the result lies in [-1, 1).
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0.0f)
        return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!emitting_)
        return;
    emittedFor_ += dt;
    if (duration > 0.0f && emittedFor_ > duration) {
        stop();
        return;
    }

    // The fraction carries over: 2000 a second over 0.0163 s gives 32.6, so 32 are wanted and 0.6
    // waits.
    emitCarry_ += std::max(0.0f, emissionRate) * dt;
    const int wanted = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(wanted);
    // Counted after the dead are erased, so their places are free; births beyond the room are
    // dropped, not postponed.
    const int room = std::max(0, maxParticles - static_cast<int>(particles_.size()));
    const int born = std::min(wanted, room);
    const Transform& t = transform();
    const glm::mat4 toWorld = t.localToWorldMatrix();
    for (int i = 0; i < born; ++i) {
        Particle p;
        const glm::vec3 local{nextRandom() * 0.5f * emitterSize.x,
                              nextRandom() * 0.5f * emitterSize.y,
                              nextRandom() * 0.5f * emitterSize.z};
        // Dividing by the scale cancels the one in the matrix, keeping emitterSize in world units;
        // the floor avoids division by zero.
        p.position = glm::vec3(toWorld *
                               glm::vec4(local / glm::max(t.lossyScale(), glm::vec3(1e-6f)), 1.0f));
        p.velocity =
            startVelocity + glm::vec3(nextRandom(), nextRandom(), nextRandom()) * velocityJitter;
        p.lifetime = lifetime;
        // Spread births over the frame so a low frame rate gives no visible layers.
        p.age = (nextRandom() * 0.5f + 0.5f) * std::min(dt, lifetime);
        p.position += p.velocity * p.age;
        particles_.push_back(p);
    }
}

}  // namespace engine
