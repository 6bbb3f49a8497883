#include "engine/ui/contrast.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

glm::vec4 hex(int rgb, float alpha = 1.0f) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f,
            alpha};
}

TEST(Contrast, RatiosMatchTheGuidelinesFigures) {
    struct Case {
        int a, b;
        float ratio;
    };
    // Reference values as contrast checkers give them.
    for (const Case& c : {Case{0x000000, 0xffffff, 21.0f}, Case{0xffffff, 0xffffff, 1.0f},
                          Case{0x777777, 0xffffff, 4.48f}, Case{0x0000ff, 0xffffff, 8.59f},
                          Case{0x666666, 0xffffff, 5.74f}}) {
        EXPECT_NEAR(Contrast::ratio(hex(c.a), hex(c.b)), c.ratio, 0.01f) << std::hex << c.a;
        EXPECT_NEAR(Contrast::ratio(hex(c.b), hex(c.a)), c.ratio, 0.01f);
    }
}

TEST(Contrast, ReadableShiftsOnlyTheColoursThatFallShort) {
    const glm::vec4 darkWindow = hex(0x1b2230);
    // Already readable: untouched.
    EXPECT_EQ(Contrast::readable(hex(0xf2f4f8), darkWindow), hex(0xf2f4f8));
    EXPECT_EQ(Contrast::readable(hex(0x0000ff), hex(0xffffff)), hex(0x0000ff));

    struct Case {
        const char* what;
        glm::vec4 text, backdrop;
    };
    for (const Case& c :
         {Case{"blue on the dark window", hex(0x0000ff), darkWindow},
          Case{"purple on the dark window", hex(0x800080), darkWindow},
          Case{"navy on a see-through dark panel", hex(0x000561, 0.8f), hex(0x141a24, 0.9f)},
          Case{"yellow on a light sheet", hex(0xffff00), hex(0xf4f6fa)}}) {
        SCOPED_TRACE(c.what);
        const glm::vec4 shown = Contrast::readable(c.text, c.backdrop);
        const glm::vec4 overBlack = Contrast::composite(c.backdrop, {0, 0, 0, 1});
        const glm::vec4 overWhite = Contrast::composite(c.backdrop, {1, 1, 1, 1});
        EXPECT_GE(Contrast::ratio(shown, overBlack), Contrast::BODY_TEXT);
        EXPECT_GE(Contrast::ratio(shown, overWhite), Contrast::BODY_TEXT);
        // Not just white or black: the hue still shows (the strongest channel stays so).
        EXPECT_LT(Contrast::ratio(shown, overBlack), 15.0f);
        const auto strongest = [](glm::vec4 v) {
            return v.r >= v.g && v.r >= v.b ? 0 : v.g >= v.b ? 1 : 2;
        };
        EXPECT_EQ(strongest(shown), strongest(c.text));
        EXPECT_EQ(shown.a, c.text.a);
    }
}

/// A picture of `w` x `h` in one colour, with a block of another ("ink") from x 10 to 20 and
/// rows 4 to 8 from the top.
std::vector<std::uint8_t> picture(int w, int h, int ground, int ink) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = (x >= 10 && x < 20 && y >= 4 && y < 8) ? ink : ground;
            const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
            p[i] = (c >> 16) & 0xff;
            p[i + 1] = (c >> 8) & 0xff;
            p[i + 2] = c & 0xff;
            p[i + 3] = 255;
        }
    return p;
}

TEST(Contrast, MeasureReadsTheBackgroundAndTheInkOfABoxOnScreen) {
    // White ink on the dark window; the box's rows count from the bottom: rows 4..8 from the
    // top of a 20-row picture are 12..16 from the bottom.
    const auto shown = picture(40, 20, 0x1b2230, 0xffffff);
    const auto reading = Contrast::measure(shown, 40, 20, Rect{0.0f, 10.0f, 40.0f, 10.0f});
    ASSERT_TRUE(reading.has_value());
    EXPECT_NEAR(reading->ratio, Contrast::ratio(hex(0xffffff), hex(0x1b2230)), 0.05f);
    EXPECT_NEAR(reading->background.b, hex(0x1b2230).b, 0.01f);

    // Grey on grey reads low; a box without ink, or outside the picture, reads nothing.
    const auto faint = picture(40, 20, 0x777777, 0x999999);
    EXPECT_LT(Contrast::measure(faint, 40, 20, Rect{0.0f, 0.0f, 40.0f, 20.0f})->ratio, 2.0f);
    EXPECT_FALSE(Contrast::measure(shown, 40, 20, Rect{0.0f, 0.0f, 40.0f, 5.0f}).has_value());
    EXPECT_FALSE(Contrast::measure(shown, 40, 20, Rect{50.0f, 0.0f, 10.0f, 10.0f}).has_value());
}

}  // namespace
}  // namespace engine
