// Draws the game's desktop icon: a runner in full stride over the red lanes of a track, on a
// night-blue rounded tile. Every pixel is computed from a few shapes, four samples a pixel.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <glm/glm.hpp>

namespace {

constexpr int SIZE = 256;

struct Rgba {
    glm::vec3 colour;
    float alpha;
};

/// Distance from `p` to the segment a-b.
float segmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + t * ab));
}

/// Inside a rectangle of half size `half` with corners rounded by `radius`, centred at 0.
bool insideRoundedSquare(glm::vec2 p, glm::vec2 half, float radius) {
    const glm::vec2 q = glm::abs(p) - half + radius;
    return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) <= radius;
}

/// The runner: limbs and body as thick strokes between joints, in icon units (0..1, y down).
bool onRunner(glm::vec2 p) {
    const glm::vec2 head{0.60f, 0.24f};
    const glm::vec2 neck{0.565f, 0.32f}, hip{0.47f, 0.55f};
    const glm::vec2 frontKnee{0.62f, 0.62f}, frontFoot{0.60f, 0.78f};
    const glm::vec2 backKnee{0.38f, 0.68f}, backFoot{0.25f, 0.74f};
    const glm::vec2 frontElbow{0.66f, 0.40f}, frontHand{0.74f, 0.31f};
    const glm::vec2 backElbow{0.44f, 0.40f}, backHand{0.38f, 0.50f};
    constexpr float LIMB = 0.035f;
    const std::array<std::array<glm::vec2, 2>, 9> strokes{{{neck, hip},
                                                           {hip, frontKnee},
                                                           {frontKnee, frontFoot},
                                                           {hip, backKnee},
                                                           {backKnee, backFoot},
                                                           {neck, frontElbow},
                                                           {frontElbow, frontHand},
                                                           {neck, backElbow},
                                                           {backElbow, backHand}}};
    if (glm::length(p - head) < 0.065f)
        return true;
    for (const auto& s : strokes) {
        if (segmentDistance(p, s[0], s[1]) < (s[0] == neck && s[1] == hip ? 0.05f : LIMB))
            return true;
    }
    return false;
}

Rgba shade(glm::vec2 p) {
    const glm::vec2 centred = p - 0.5f;
    if (!insideRoundedSquare(centred, {0.47f, 0.47f}, 0.12f))
        return {{0, 0, 0}, 0.0f};
    if (onRunner(p))
        return {{1.0f, 1.0f, 1.0f}, 1.0f};
    // Three lanes of the track's red, their white lines slanting into the distance.
    if (p.y > 0.80f && p.y < 0.95f) {
        const float lane = (p.y - 0.80f) / 0.05f;
        const float fromLine = std::abs(lane - std::round(lane));
        if (fromLine < 0.09f)
            return {{0.96f, 0.96f, 0.96f}, 1.0f};
        return {{0.78f, 0.22f, 0.16f}, 1.0f};
    }
    // The night sky over the stadium, lighter towards the floodlit track.
    const float t = std::clamp(p.y / 0.8f, 0.0f, 1.0f);
    return {glm::mix(glm::vec3(0.05f, 0.09f, 0.22f), glm::vec3(0.13f, 0.28f, 0.52f), t), 1.0f};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sprint-icon OUT.png\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out.parent_path());
    std::vector<unsigned char> pixels(SIZE * SIZE * 4);
    constexpr std::array<glm::vec2, 4> SAMPLES{
        {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}}};
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            glm::vec3 colour(0.0f);
            float alpha = 0.0f;
            for (const glm::vec2 s : SAMPLES) {
                const Rgba c = shade((glm::vec2(x, y) + s) / static_cast<float>(SIZE));
                colour += c.colour * c.alpha;
                alpha += c.alpha;
            }
            unsigned char* px = &pixels[(y * SIZE + x) * 4];
            for (int i = 0; i < 3; ++i)
                px[i] = static_cast<unsigned char>(
                    alpha > 0.0f ? std::lround(255.0f * colour[i] / alpha) : 0);
            px[3] = static_cast<unsigned char>(std::lround(255.0f * alpha / SAMPLES.size()));
        }
    }
    if (stbi_write_png(out.c_str(), SIZE, SIZE, 4, pixels.data(), SIZE * 4) == 0) {
        std::fprintf(stderr, "sprint-icon: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
