#pragma once

#include <memory>

#include <glm/vec4.hpp>

namespace engine {
struct Texture;
}

namespace game {

/// The colour swatches of the creator, made in code and kept readable on the CPU for picking
/// (nearest filtering: the pixel seen is the pixel picked).
class SwatchTextures {
  public:
    /// Columns of hues (the last column greys), rows from pale at the top through full
    /// colour to dark at the bottom.
    static std::shared_ptr<engine::Texture> clothing();
    /// Skin tones as the random racers get them: lighter and less saturated to the left,
    /// darker and more saturated to the right, a slightly different hue per row.
    static std::shared_ptr<engine::Texture> skin();
    /// The pixel at texture coordinate (u, v) (clamped to the image); white for an empty image.
    static glm::vec4 pixelAt(const engine::Texture& texture, float u, float v);
};

}  // namespace game
