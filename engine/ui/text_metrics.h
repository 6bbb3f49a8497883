#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/rich_text.h"

namespace engine {

/// How wide glyphs are, for size-to-content. The built-in estimate gives every narrow
/// character half the font size and every wide (CJK, full-width) character the full size; a
/// renderer with real fonts derives from this and hands its own to the canvas.
class TextMetrics {
  public:
    virtual ~TextMetrics() = default;

    /// Horizontal advance of one character, canvas units, at `fontSize`.
    virtual float advance(char32_t codePoint, float fontSize, bool bold) const;

    /// Distance between the baselines of two lines, canvas units.
    virtual float lineHeight(float fontSize) const;

    /// Size of `runs` laid out without wrapping: the widest line by the number of lines times
    /// the tallest line height. A run of size 0 takes `fontSize`. Empty runs measure (0, 0).
    glm::vec2 measure(const std::vector<TextRun>& runs, float fontSize) const;

    /// The built-in estimate (immutable, shared).
    static const TextMetrics& estimate();

    /// True for characters drawn a full em wide (CJK ideographs, kana, hangul, full-width forms).
    static bool isWide(char32_t codePoint);

    static constexpr float NARROW_ADVANCE = 0.5f;  ///< em
    static constexpr float LINE_SPACING = 1.15f;   ///< em between baselines
};

}  // namespace engine
