#pragma once

#include <cstdint>
#include <random>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

/// The game's random numbers: a Mersenne Twister (std::mt19937) with hand-written mappings, so
/// one seed gives the same sequence on every platform and standard library.
class Random {
  public:
    explicit Random(std::uint32_t seed = 5489u) : gen_(seed) {}

    void seed(std::uint32_t s) { gen_.seed(s); }
    /// An integer in [a, b): b is excluded; returns a when b <= a.
    int range(int a, int b);
    /// A float in [a, b], both ends included (also for b < a: between the two).
    float range(float a, float b);
    /// A float in [0, 1], both ends included.
    float value();
    /// A point uniformly distributed over the unit disc (boundary included).
    glm::vec2 insideUnitCircle();
    /// A point uniformly distributed inside the unit ball.
    glm::vec3 insideUnitSphere();
    /// The next raw 32-bit draw.
    std::uint32_t next() { return gen_(); }
    /// A generator of its own, seeded from the draw this one would make next mixed with
    /// `salt`, without taking it: ambient randomness (music, crowds) varies with the game's
    /// seed and leaves this sequence as it was.
    Random derived(std::uint32_t salt) const {
        Random copy = *this;
        return Random(copy.next() ^ salt);
    }

  private:
    std::mt19937 gen_;
};

}  // namespace engine
