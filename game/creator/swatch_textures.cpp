/*
 * Builds the two swatch images pixel by pixel and reads a pixel back from a texture coordinate.
 * clothing() and skin() compute hue, saturation and value from the column and row, convert them
 * with ClothingManager::hsvToRgb and mark the texture changed once it is filled. ColorPicker
 * passes the texture coordinate of a ray hit to pixelAt to get the colour there.
 */
#include "game/creator/swatch_textures.h"

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"
#include "game/creator/clothing_manager.h"

namespace game {

namespace {

constexpr int CLOTHING_HUES = 15;  // plus one column of greys
constexpr int CLOTHING_ROWS = 10;
constexpr int SKIN_COLUMNS = 9;
constexpr int SKIN_ROWS = 3;

glm::vec4 rgba(const ClothingManager::Colour& c) {
    return {std::clamp(c[0], 0.0f, 1.0f), std::clamp(c[1], 0.0f, 1.0f),
            std::clamp(c[2], 0.0f, 1.0f), 1.0f};
}

}  // namespace

std::shared_ptr<engine::Texture> SwatchTextures::clothing() {
    auto t = engine::Texture::solid(CLOTHING_HUES + 1, CLOTHING_ROWS, glm::vec4(1.0f));
    t->smooth = false;
    t->repeat = false;
    const int half = CLOTHING_ROWS / 2;
    for (int y = 0; y < CLOTHING_ROWS; ++y) {
        // Rows from the top: pale to full colour, then full colour to dark.
        const int fromTop = CLOTHING_ROWS - 1 - y;
        // The top five rows keep v at 1 while s climbs 0.2, 0.4, 0.6, 0.8, 1.0; the lower five
        // keep s at 1 while v falls 0.83, 0.66, 0.49, 0.32, 0.15.
        float s = 1.0f, v = 1.0f;
        if (fromTop < half)
            s = 0.2f + 0.8f * static_cast<float>(fromTop) / static_cast<float>(half - 1);
        else
            v = 1.0f - 0.85f * static_cast<float>(fromTop - half + 1) / static_cast<float>(half);
        for (int x = 0; x < CLOTHING_HUES; ++x) {
            // Dividing by 15 rather than 14 stops the last hue at 14 / 15, since hue 1 would be
            // the same red as hue 0.
            const float h = static_cast<float>(x) / static_cast<float>(CLOTHING_HUES);
            t->setPixel(x, y, rgba(ClothingManager::hsvToRgb(h, s, v)));
        }
        // Greys run from black at y = 0 to white at y = 9.
        const float grey = static_cast<float>(y) / static_cast<float>(CLOTHING_ROWS - 1);
        t->setPixel(CLOTHING_HUES, y, glm::vec4(grey, grey, grey, 1.0f));
    }
    t->markChanged();
    return t;
}

std::shared_ptr<engine::Texture> SwatchTextures::skin() {
    auto t = engine::Texture::solid(SKIN_COLUMNS, SKIN_ROWS, glm::vec4(1.0f));
    t->smooth = false;
    t->repeat = false;
    for (int y = 0; y < SKIN_ROWS; ++y) {
        // The random skins' hue range, 0.05 to 0.07.
        const float h = 0.05f + 0.02f * static_cast<float>(y) / static_cast<float>(SKIN_ROWS - 1);
        for (int x = 0; x < SKIN_COLUMNS; ++x) {
            // k grows by 0.1 per column and is 0 in the middle one, where saturation and value are
            // both 0.6.
            const float k =
                -0.4f + 0.8f * static_cast<float>(x) / static_cast<float>(SKIN_COLUMNS - 1);
            // Light and pale at k = -0.4 (v 1.0, s 0.2), dark and saturated at k = 0.4.
            t->setPixel(x, y, rgba(ClothingManager::hsvToRgb(h, 0.6f + k, 0.6f - k)));
        }
    }
    t->markChanged();
    return t;
}

glm::vec4 SwatchTextures::pixelAt(const engine::Texture& texture, float u, float v) {
    // Also covers a pixel buffer too short for the stated size, which the index below would
    // overrun.
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.pixels.size() < static_cast<std::size_t>(texture.width * texture.height * 4))
        return glm::vec4(1.0f);
    // The clamp matters at the far edge: with 16 columns, u = 1 gives 16 and is brought back to
    // 15.
    const int x = std::clamp(static_cast<int>(std::floor(u * static_cast<float>(texture.width))), 0,
                             texture.width - 1);
    const int y = std::clamp(static_cast<int>(std::floor(v * static_cast<float>(texture.height))),
                             0, texture.height - 1);
    // Rows are stored one after another with four values per pixel: x = 3, y = 2 at width 16
    // starts at (32 + 3) * 4 = 140.
    const std::size_t i = (static_cast<std::size_t>(y) * texture.width + x) * 4;
    return glm::vec4(texture.pixels[i], texture.pixels[i + 1], texture.pixels[i + 2],
                     texture.pixels[i + 3]) /
           255.0f;
}

}  // namespace game
