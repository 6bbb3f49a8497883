/*
 * Computes how well text stands out from what is behind it, both for chosen colours and for a
 * finished picture. luminance() feeds ratio(), which the other two paths rest on: readable()
 * shifts a text colour until its ratio is high enough, and measure() finds the background of a box
 * of pixels and then ranks the rest by their ratio to it.
 */
#include "engine/ui/contrast.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

namespace engine {

namespace {

// Undoes the sRGB curve, which is a straight line near black and a power above it; a channel of
// 0.5 becomes about 0.214.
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
    // The 0.05 keeps the divisor above zero: white on black is 1.05 / 0.05 = 21. Taking the larger
    // on top makes the order of the arguments irrelevant.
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
    // Near luminance 0.18 white and black contrast about equally: 1.05 / 0.23 is 4.57 and 0.23 /
    // 0.05 is 4.6. Below it white has more room, above it black.
    const glm::vec3 goal = middle < 0.18f ? glm::vec3(1.0f) : glm::vec3(0.0f);
    glm::vec4 shifted = text;
    for (int i = 1; i <= SHIFT_STEPS; ++i) {
        // Moves in steps of 1/40, and the last step is the goal itself. If even that falls short
        // of `minimum`, plain white or black is returned with the text's alpha.
        const float t = static_cast<float>(i) / SHIFT_STEPS;
        shifted = glm::vec4(glm::mix(glm::vec3(text), goal, t), text.a);
        if (reaches(shifted))
            return shifted;
    }
    return shifted;
}

std::optional<Contrast::Reading> Contrast::measure(const std::vector<std::uint8_t>& topDownRgba,
                                                   int width, int height, Rect box) {
    // Pixels the box covers, rows counted from the top of the picture.
    const int x0 = std::max(0, static_cast<int>(std::ceil(box.x)));
    const int x1 = std::min(width, static_cast<int>(std::floor(box.x + box.width)));
    // The box counts up from the bottom and the rows down from the top, so its upper edge gives
    // the first row. In a picture 100 high, a box at y 10 and 20 high covers rows 70 to 89.
    const int y0 = std::max(0, height - static_cast<int>(std::floor(box.y + box.height)));
    const int y1 = std::min(height, height - static_cast<int>(std::ceil(box.y)));
    // A buffer too short for the stated size also gives nullopt, so the reads below stay inside
    // it.
    if (x0 >= x1 || y0 >= y1 || topDownRgba.size() < static_cast<std::size_t>(width) * height * 4)
        return std::nullopt;
    const auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return glm::vec4(topDownRgba[i] / 255.0f, topDownRgba[i + 1] / 255.0f,
                         topDownRgba[i + 2] / 255.0f, 1.0f);
    };
    // The background: the most frequent colour, to a sixteenth of each channel.
    std::unordered_map<int, int> counts;
    int best = 0, bestCount = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
            // Four bits per channel let slightly uneven shades count as one colour: 200, 100, 50
            // becomes 12, 6, 3.
            const int key = (topDownRgba[i] >> 4) << 8 | (topDownRgba[i + 1] >> 4) << 4 |
                            (topDownRgba[i + 2] >> 4);
            if (const int n = ++counts[key]; n > bestCount) {
                bestCount = n;
                best = key;
            }
        }
    glm::vec4 background(0.0f);
    int members = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
            const int key = (topDownRgba[i] >> 4) << 8 | (topDownRgba[i + 1] >> 4) << 4 |
                            (topDownRgba[i + 2] >> 4);
            if (key == best) {
                background += at(x, y);
                ++members;
            }
        }
    // `members` is at least 1, as `best` came from a pixel in this box. The average gives the
    // actual shade, not the coarse key's.
    background /= static_cast<float>(members);
    background.a = 1.0f;

    // Ink: pixels that plainly differ from the background (anti-aliased edges included).
    constexpr float INK_RATIO = 1.5f;
    std::vector<std::pair<float, glm::vec4>> ink;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const glm::vec4 c = at(x, y);
            if (const float r = ratio(c, background); r >= INK_RATIO)
                ink.emplace_back(r, c);
        }
    if (ink.empty())
        return std::nullopt;
    std::sort(ink.begin(), ink.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // With 101 ink pixels this picks index 98 and leaves out the two strongest; with a single one
    // it picks index 0.
    const auto& chosen = ink[(ink.size() - 1) * 49 / 50];
    return Reading{background, chosen.second, chosen.first};
}

}  // namespace engine
