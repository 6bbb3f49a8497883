#pragma once

#include <cstdint>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/vec2.hpp>

#include "engine/render/font.h"

namespace engine {

/// Glyphs of one font rasterised on first use into a single-channel texture (renderer
/// internal). When the texture is full it is emptied at the start of the next frame and
/// filled again with what is drawn then.
class GlyphAtlas {
  public:
    struct Glyph {
        glm::vec2 uvMin{0.0f}, uvMax{0.0f};
        glm::ivec2 size{0};     ///< bitmap pixels
        glm::ivec2 bearing{0};  ///< left, top (pixels from the pen and the baseline)
        float advance = 0.0f;   ///< pixels
    };

    explicit GlyphAtlas(const Font& font, int side = 2048);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    /// Call once a frame before asking for glyphs.
    void beginFrame();
    /// The glyph at this pixel size (rasterised now if new; an empty one if the atlas is full).
    const Glyph& glyph(char32_t codePoint, int pixelSize);
    GLuint texture() const { return texture_; }
    std::size_t glyphCount() const { return glyphs_.size(); }

  private:
    static std::uint64_t key(char32_t c, int px) {
        return (std::uint64_t{c} << 16) | static_cast<std::uint16_t>(px);
    }
    void clear();

    const Font& font_;
    int side_;
    GLuint texture_ = 0;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    // Shelf packing: rows of glyphs left to right, a new row when one does not fit.
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    bool full_ = false;
    Glyph empty_;
};

}  // namespace engine
