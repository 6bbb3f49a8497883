/*
 * Reads one face of a font file through FreeType and answers measuring and drawing questions about
 * it. Metrics come in font units and are divided by unitsPerEm, so they scale with any font size.
 * rasterize instead sets a pixel size on the shared face and copies the rendered glyph out.
 */
#include "engine/render/font.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace engine {

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    float unitsPerEm = 1000.0f;
    // Advances in ems, by character: measuring runs every frame for size-to-content texts.
    mutable std::unordered_map<char32_t, float> advances;

    // The face belongs to the library, so it is released first. If the Font constructor throws,
    // this still frees whatever was already opened.
    ~Impl() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

Font::Font(const std::filesystem::path& file, int faceIndex) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0)
        throw std::runtime_error("FreeType cannot start");
    if (FT_New_Face(impl_->library, file.c_str(), faceIndex, &impl_->face) != 0)
        throw std::runtime_error("cannot read face " + std::to_string(faceIndex) + " of font " +
                                 file.string());
    // Faces without scalable outlines report 0 here; keeping the default avoids a division by
    // zero.
    if (impl_->face->units_per_EM > 0)
        impl_->unitsPerEm = static_cast<float>(impl_->face->units_per_EM);
}

Font::~Font() = default;

float Font::advance(char32_t codePoint, float fontSize, bool bold) const {
    if (codePoint == U'\n')
        return 0.0f;
    auto it = impl_->advances.find(codePoint);
    if (it == impl_->advances.end()) {
        // If the glyph cannot be loaded, half an em is used and cached as well, so the load is not
        // retried.
        float em = 0.5f;
        const FT_UInt index = FT_Get_Char_Index(impl_->face, codePoint);
        // Unscaled loading gives the advance in font units: 600 of 1000 units is 0.6 em, or 12 at
        // font size 20. Bold is added after the cache, so both weights share an entry.
        if (FT_Load_Glyph(impl_->face, index, FT_LOAD_NO_SCALE) == 0)
            em = static_cast<float>(impl_->face->glyph->advance.x) / impl_->unitsPerEm;
        it = impl_->advances.emplace(codePoint, em).first;
    }
    return (it->second + (bold ? BOLD_EXTRA : 0.0f)) * fontSize;
}

float Font::lineHeight(float fontSize) const {
    // The face's own line spacing is tight for stacked Chinese lines; keep the UI's spacing
    // when it is larger, so layouts made with the estimate still fit.
    const float own = static_cast<float>(impl_->face->height) / impl_->unitsPerEm;
    return std::max(own, LINE_SPACING) * fontSize;
}

float Font::ascender() const {
    return static_cast<float>(impl_->face->ascender) / impl_->unitsPerEm;
}

float Font::descender() const {
    // FreeType gives the descender as negative below the baseline; the sign is flipped to return a
    // positive depth.
    return -static_cast<float>(impl_->face->descender) / impl_->unitsPerEm;
}

bool Font::hasGlyph(char32_t codePoint) const {
    return FT_Get_Char_Index(impl_->face, codePoint) != 0;
}

Font::Bitmap Font::rasterize(char32_t codePoint, int pixelSize) const {
    Bitmap out;
    FT_Face face = impl_->face;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1, pixelSize))) != 0)
        return out;
    if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER) != 0)
        return out;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    // The scaled advance is in 1/64 pixel: 640 means 10 pixels.
    out.advance = static_cast<float>(g->advance.x) / 64.0f;
    out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        // Rows in FreeType's buffer can be padded, so they are pitch bytes apart; the copy packs
        // them to exactly width bytes. A blank glyph such as a space has no rows but keeps its
        // advance.
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        std::copy(row, row + out.width,
                  out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    return out;
}

}  // namespace engine
