#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec4.hpp>

namespace engine {

/// An RGBA image made in code (8 bits a channel, rows bottom first), shown by a material.
/// Edit `pixels`, then markChanged() so a renderer uploads it again.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  ///< width × height × 4 bytes
    bool smooth = true;                ///< linear filtering and mipmaps, else nearest
    bool repeat = true;                ///< wrap UVs outside 0..1, else clamp

    /// A width × height image filled with `color` (channels in [0, 1]).
    static std::shared_ptr<Texture> solid(int width, int height, glm::vec4 color);
    /// Sets one pixel (x from the left, y from the bottom); outside the image: no-op.
    void setPixel(int x, int y, glm::vec4 color);

    std::uint64_t version() const { return version_; }
    void markChanged() { ++version_; }

  private:
    std::uint64_t version_ = 0;
};

}  // namespace engine
