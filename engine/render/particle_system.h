#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace engine {

/// Many short-lived streaks simulated on the CPU every frame (rain): particles are born at
/// random points of a box around the object (its local axes, world units), fly with a
/// velocity, and die after their lifetime. Drawn as thin streaks along their velocity.
/// The simulation uses its own random numbers (seeded by `seed`), never the game's.
class ParticleSystem : public Cloneable<ParticleSystem> {
  public:
    struct Particle {
        glm::vec3 position{0.0f};  ///< world space
        glm::vec3 velocity{0.0f};  ///< world units a second
        float age = 0.0f;
        float lifetime = 1.0f;
    };

    int maxParticles = 4000;
    /// Particles born a second while emitting.
    float emissionRate = 2000.0f;
    /// Seconds a particle lives.
    float lifetime = 1.2f;
    /// Size of the birth box (local x, y, z), centred on the object.
    glm::vec3 emitterSize{60.0f, 1.0f, 60.0f};
    /// Velocity at birth (world), plus a random part of up to ±velocityJitter per axis.
    glm::vec3 startVelocity{0.0f, -18.0f, 0.0f};
    glm::vec3 velocityJitter{0.4f, 2.0f, 0.4f};
    /// Added to the velocity every second.
    glm::vec3 gravity{0.0f};
    /// Streak colour; alpha is its strength.
    glm::vec4 color{0.75f, 0.8f, 0.9f, 0.45f};
    /// Streak length = speed × streakTime (world units), and its width in world units.
    float streakTime = 0.03f;
    float streakWidth = 0.02f;
    /// Drawn with this material when set (colour × material colour); else alpha blended.
    std::shared_ptr<Material> material;
    /// Start emitting when the object wakes.
    bool playOnAwake = false;
    /// Seconds of game time a play() emits for; 0: until stop().
    float duration = 0.0f;
    std::uint32_t seed = 12345u;

    /// Starts emitting (particles alive stay), for `duration` seconds when that is set.
    void play() {
        emitting_ = true;
        emittedFor_ = 0.0f;
    }
    /// Stops emitting; living particles fly on until their lifetime ends, or vanish at once
    /// with clear.
    void stop(bool clear = false);
    bool isEmitting() const { return emitting_; }
    /// Emitting or with particles still alive.
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    /// Removes every living particle.
    void clear() { particles_.clear(); }

    const std::vector<Particle>& particles() const { return particles_; }
    /// Advances the particles by dt seconds of game time (update calls it every frame).
    void simulate(float dt);

    void awake() override;
    void update() override;

  private:
    float nextRandom();  // uniform in [-1, 1]

    std::vector<Particle> particles_;
    float emitCarry_ = 0.0f;
    float emittedFor_ = 0.0f;
    std::uint32_t state_ = 0;
    bool emitting_ = false;
};

}  // namespace engine
