#include "engine/core/random.h"

#include <cmath>

namespace engine {

int Random::range(int a, int b) {
    if (b <= a)
        return a;
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    // Rejection keeps every value equally likely.
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % span + 1) % span;
    std::uint32_t r;
    do {
        r = gen_();
    } while (r > limit);
    return static_cast<int>(static_cast<std::int64_t>(a) + r % span);
}

float Random::value() {
    // Divide by 2^32 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(static_cast<double>(gen_()) / 4294967295.0);
}

float Random::range(float a, float b) {
    const double u = static_cast<double>(gen_()) / 4294967295.0;
    return static_cast<float>(static_cast<double>(a) + (static_cast<double>(b) - a) * u);
}

glm::vec2 Random::insideUnitCircle() {
    // Rejection from the square: exactly uniform over the disc.
    for (;;) {
        const float x = range(-1.0f, 1.0f), y = range(-1.0f, 1.0f);
        if (x * x + y * y <= 1.0f)
            return {x, y};
    }
}

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        const float x = range(-1.0f, 1.0f), y = range(-1.0f, 1.0f), z = range(-1.0f, 1.0f);
        if (x * x + y * y + z * z <= 1.0f)
            return {x, y, z};
    }
}

}  // namespace engine
