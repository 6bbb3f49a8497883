#include "engine/ui/contrast.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

namespace engine {

namespace {

float linear(float channel) {
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

/// Steps of the search towards white or black: fine enough to stop within a shade of the
/// least change.
constexpr int SHIFT_STEPS = 40;

}  // namespace

float Contrast::luminance(glm::vec4 c) {
    const glm::vec3 rgb = glm::clamp(glm::vec3(c), 0.0f, 1.0f);
    return 0.2126f * linear(rgb.r) + 0.7152f * linear(rgb.g) + 0.0722f * linear(rgb.b);
}

float Contrast::ratio(glm::vec4 a, glm::vec4 b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

glm::vec4 Contrast::composite(glm::vec4 over, glm::vec4 under) {
    const float a = std::clamp(over.a, 0.0f, 1.0f);
    return {glm::vec3(over) * a + glm::vec3(under) * (1.0f - a), 1.0f};
}

glm::vec4 Contrast::readable(glm::vec4 text, glm::vec4 backdrop, float minimum) {
    const glm::vec4 onBlack = composite(backdrop, {0, 0, 0, 1});
    const glm::vec4 onWhite = composite(backdrop, {1, 1, 1, 1});
    const auto reaches = [&](glm::vec4 c) {
        return ratio(c, onBlack) >= minimum && ratio(c, onWhite) >= minimum;
    };
    if (reaches(text))
        return text;
    // Away from the backdrop: lighter on a dark one, darker on a light one.
    const float middle = (luminance(onBlack) + luminance(onWhite)) * 0.5f;
    const glm::vec3 goal = middle < 0.18f ? glm::vec3(1.0f) : glm::vec3(0.0f);
    glm::vec4 shifted = text;
    for (int i = 1; i <= SHIFT_STEPS; ++i) {
        const float t = static_cast<float>(i) / SHIFT_STEPS;
        shifted = glm::vec4(glm::mix(glm::vec3(text), goal, t), text.a);
        if (reaches(shifted))
            return shifted;
    }
    return shifted;
}

}  // namespace engine
