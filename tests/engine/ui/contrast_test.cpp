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

}  // namespace
}  // namespace engine
