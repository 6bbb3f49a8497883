#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/ui/rect.h"

namespace engine {

/// Text contrast as accessibility guidelines measure it: relative luminance of sRGB colours
/// and the (L1 + 0.05) / (L2 + 0.05) ratio, 4.5:1 being the least for body text.
class Contrast {
  public:
    static constexpr float BODY_TEXT = 4.5f;

    /// Relative luminance of an sRGB colour (alpha ignored), 0 for black to 1 for white.
    static float luminance(glm::vec4 colour);
    /// The contrast ratio of two colours, 1 (none) to 21 (black on white).
    static float ratio(glm::vec4 a, glm::vec4 b);
    /// `over` drawn on `under` at over's alpha; the result is opaque.
    static glm::vec4 composite(glm::vec4 over, glm::vec4 under);
    /// `text` as is when it reaches `minimum` against `backdrop` composited over both black and
    /// white (a see-through backdrop over whatever is behind it), else the least shift of it
    /// towards white or black that does; its hue stays, its alpha is kept.
    static glm::vec4 readable(glm::vec4 text, glm::vec4 backdrop, float minimum = BODY_TEXT);

    /// What a text looks like on screen: the colour most of its box shows (the background) and
    /// its ink, the pixels that stand out from it.
    struct Reading {
        glm::vec4 background{0.0f};
        glm::vec4 ink{0.0f};
        float ratio = 1.0f;
    };
    /// Reads `box` (window pixels, origin bottom left) of a top-down RGBA picture: the most
    /// frequent colour is the background, the ink the strongest of the pixels that differ from
    /// it, leaving out the strongest fiftieth (stray pixels of the scene behind; a small glyph's
    /// few solid pixels still count). Nullopt when
    /// the box has no pixel inside the picture or no ink at all.
    static std::optional<Reading> measure(const std::vector<std::uint8_t>& topDownRgba, int width,
                                          int height, Rect box);
};

}  // namespace engine
