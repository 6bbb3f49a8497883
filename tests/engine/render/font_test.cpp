/*
 * Checks glyph widths, text measuring and rasterizing against the installed UI font, and the error
 * for a missing font file. The first test is skipped where that font is absent.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/render/font.h"
#include "engine/ui/rich_text.h"

namespace engine {
namespace {

TEST(FontTest, MeasuresChineseWideAndLatinNarrowWithRealAdvances) {
    if (!std::filesystem::exists(Font::DEFAULT_FILE))
        GTEST_SKIP() << "the UI font is not installed";
    const Font font;
    EXPECT_TRUE(font.hasGlyph(U'短'));
    // A Chinese character fills about a full em, so its advance is close to the font size of 40.
    EXPECT_NEAR(font.advance(U'短', 40.0f, false), 40.0f, 2.0f);
    const float i = font.advance(U'i', 40.0f, false), w = font.advance(U'W', 40.0f, false);
    EXPECT_GT(i, 0.0f);
    EXPECT_LT(i, w);  // proportional, unlike the estimate
    EXPECT_GT(font.advance(U'W', 40.0f, true), w);
    EXPECT_GE(font.lineHeight(40.0f), 40.0f * TextMetrics::LINE_SPACING - 1e-3f);

    const glm::vec2 size = font.measure(RichText::parse("<b>短跑</b>\nab", glm::vec4(1)), 40.0f);
    // The width is that of the widest line, here the two bold characters; the tags and the "ab"
    // line add nothing to it.
    EXPECT_NEAR(size.x, 2 * font.advance(U'短', 40.0f, true), 1e-3f);
    EXPECT_NEAR(size.y, 2 * font.lineHeight(40.0f), 1e-3f);

    const Font::Bitmap g = font.rasterize(U'跑', 32);
    EXPECT_GT(g.width, 10);
    EXPECT_GT(g.height, 10);
    // One byte of coverage per pixel, with no row padding.
    EXPECT_EQ(g.coverage.size(), static_cast<std::size_t>(g.width * g.height));
    int inked = 0;
    // Counts pixels more than half covered, so a blank bitmap of the right size would fail.
    for (std::uint8_t c : g.coverage)
        inked += c > 128 ? 1 : 0;
    EXPECT_GT(inked, 20);
}

TEST(FontTest, AMissingFontFileIsAClearError) {
    try {
        const Font font("/nonexistent/font.ttc");
        FAIL() << "a missing font must not open";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/font.ttc"), std::string::npos);
    }
}

}  // namespace
}  // namespace engine
