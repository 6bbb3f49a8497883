/*
 * Creates and edits RGBA images held in memory as 8-bit channels, four bytes a pixel, row after
 * row.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Clamps before scaling, so the result fits a byte; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t toByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

std::shared_ptr<Texture> Texture::solid(int width, int height, glm::vec4 color) {
    auto t = std::make_shared<Texture>();
    // A zero or negative size becomes 1, so there is at least one pixel.
    t->width = std::max(1, width);
    t->height = std::max(1, height);
    t->pixels.resize(static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4);
    for (std::size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = toByte(color.r);
        t->pixels[i + 1] = toByte(color.g);
        t->pixels[i + 2] = toByte(color.b);
        t->pixels[i + 3] = toByte(color.a);
    }
    return t;
}

void Texture::setPixel(int x, int y, glm::vec4 color) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          4;
    // Guards against a pixel array shorter than width and height promise.
    if (i + 3 >= pixels.size())
        return;
    pixels[i] = toByte(color.r);
    pixels[i + 1] = toByte(color.g);
    pixels[i + 2] = toByte(color.b);
    pixels[i + 3] = toByte(color.a);
}

}  // namespace engine
