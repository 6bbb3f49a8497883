#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/ui/text_metrics.h"

namespace engine {

/// A font face read with FreeType (the UI uses WenQuanYi Micro Hei, face 0 of its
/// collection, for Latin and Chinese alike). As TextMetrics it gives real glyph advances,
/// so size-to-content texts fit what is drawn. Needs no GPU (the renderer's glyph atlas uses
/// it to rasterise).
class Font : public TextMetrics {
  public:
    static constexpr const char* DEFAULT_FILE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    /// Opens face `faceIndex` of `file`. Throws std::runtime_error naming the file when it
    /// cannot be read or holds no such face.
    explicit Font(const std::filesystem::path& file = DEFAULT_FILE, int faceIndex = 0);
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    float advance(char32_t codePoint, float fontSize, bool bold) const override;
    float lineHeight(float fontSize) const override;
    /// Baseline below the top of a line, and the lowest point below the baseline, in ems.
    float ascender() const;
    float descender() const;
    /// True when the face has a glyph for the character.
    bool hasGlyph(char32_t codePoint) const;

    /// A glyph drawn at `pixelSize`: 8-bit coverage rows, top row first.
    struct Bitmap {
        int width = 0;
        int height = 0;
        int left = 0;          ///< pixels from the pen to the bitmap's left edge
        int top = 0;           ///< pixels from the baseline up to the bitmap's top row
        float advance = 0.0f;  ///< pixels to the next pen position
        std::vector<std::uint8_t> coverage;
    };
    /// Rasterises one glyph (a missing glyph gives the face's "missing" box).
    Bitmap rasterize(char32_t codePoint, int pixelSize) const;

    /// Extra advance of a fake-bold glyph, in ems (bold is drawn twice, this far apart).
    static constexpr float BOLD_EXTRA = 0.04f;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
