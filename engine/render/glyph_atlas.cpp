/*
 * Packs glyph bitmaps into one square texture and remembers where each went. A request is answered
 * from the map, or the glyph is rasterised, placed at the pen and stored. Once a glyph does not
 * fit, new ones come back empty until beginFrame clears the map, so texture coordinates already
 * handed out stay right for the whole frame.
 */
#include "engine/render/glyph_atlas.h"

#include <algorithm>
#include <vector>

namespace engine {

GlyphAtlas::GlyphAtlas(const Font& font, int side) : font_(font), side_(side) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    const std::vector<std::uint8_t> zeros(
        static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_), 0);
    // Rows are tightly packed bytes; with the default alignment of 4, a bitmap 5 wide would be
    // read 8 bytes per row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, side_, side_, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlyphAtlas::~GlyphAtlas() {
    if (texture_ != 0)
        glDeleteTextures(1, &texture_);
}

// Only the bookkeeping is reset, and references returned by glyph() die with the map entries.
void GlyphAtlas::clear() {
    glyphs_.clear();
    penX_ = penY_ = 1;
    rowHeight_ = 0;
    full_ = false;
}

void GlyphAtlas::beginFrame() {
    if (full_)
        clear();
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(char32_t codePoint, int pixelSize) {
    // The upper limit also keeps the size inside the 16 bits key() gives it.
    pixelSize = std::clamp(pixelSize, 1, 512);
    const std::uint64_t k = key(codePoint, pixelSize);
    if (auto it = glyphs_.find(k); it != glyphs_.end())
        return it->second;
    if (full_)
        return empty_;

    const Font::Bitmap bm = font_.rasterize(codePoint, pixelSize);
    Glyph g;
    g.size = {bm.width, bm.height};
    g.bearing = {bm.left, bm.top};
    g.advance = bm.advance;
    // A blank such as a space takes no room but is still stored for its advance.
    if (bm.width > 0 && bm.height > 0) {
        // With side 2048, pen x 2040 and width 10, 2051 is past the edge: the pen returns to 1 and
        // drops by the row height plus a one-pixel gap.
        if (penX_ + bm.width + 1 > side_) {  // next shelf
            penX_ = 1;
            penY_ += rowHeight_ + 1;
            rowHeight_ = 0;
        }
        if (bm.width + 2 > side_ || penY_ + bm.height + 1 > side_) {
            full_ = true;
            return empty_;
        }
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, bm.width, bm.height, GL_RED,
                        GL_UNSIGNED_BYTE, bm.coverage.data());
        const float s = static_cast<float>(side_);
        g.uvMin = {static_cast<float>(penX_) / s, static_cast<float>(penY_) / s};
        g.uvMax = {static_cast<float>(penX_ + bm.width) / s,
                   static_cast<float>(penY_ + bm.height) / s};
        penX_ += bm.width + 1;
        rowHeight_ = std::max(rowHeight_, bm.height);
    }
    return glyphs_.emplace(k, g).first->second;
}

}  // namespace engine
