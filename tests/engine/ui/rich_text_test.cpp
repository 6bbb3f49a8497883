/*
 * Table-driven checks of rich text parsing, colour values, UTF-8 cutting and text size estimates.
 * The same markup goes through RichText::parse for styled runs, or through RichText::plainText for
 * the text without its tags. The metrics test feeds parsed runs into TextMetrics::measure, so it
 * depends on parsing being right first. The tests share nothing but the colour constants and the
 * rgb helper, and can run in any order.
 */
#include "engine/ui/rich_text.h"

#include <gtest/gtest.h>

#include "engine/ui/text_metrics.h"
#include "engine/ui/utf8.h"

namespace engine {
namespace {

const glm::vec4 WHITE{1.0f};
const glm::vec4 BLUE{0.0f, 0.0f, 1.0f, 1.0f};
const glm::vec4 MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};

// Dividing by 255.0f keeps the arithmetic in float: 0x59 gives 89 / 255, about 0.349, where
// integer division would give 0. The results are compared exactly, so the parser has to scale its
// channels the same way.
glm::vec4 rgb(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
}

// Each run lists text, colour, bold, italic and size in that order. Trailing values left out of a
// row stand for an unstyled run, so those rows also check the defaults.
struct ParseCase {
    const char* source;
    std::vector<TextRun> runs;
};

TEST(RichText, ParsesTheTagsTheGameWrites) {
    const std::vector<ParseCase> cases = {
        {"plain", {{"plain", WHITE}}},
        {"", {}},
        {"<color=blue>个人最好</color>", {{"个人最好", BLUE}}},
        {"a<color=#5962ff>b</color>c", {{"a", WHITE}, {"b", rgb(0x59, 0x62, 0xff)}, {"c", WHITE}}},
        {"<color=#ffa8a880>x</color>",
         {{"x", {1.0f, 0xa8 / 255.0f, 0xa8 / 255.0f, 0x80 / 255.0f}}}},
        {"<color=\"red\">q</color>", {{"q", {1, 0, 0, 1}}}},
        // The player's line of the result sheet: bold around colour, bold outlasting it.
        {"\n <b><color=blue>1</color>  A</b>",
         {{"\n ", WHITE}, {"1", BLUE, true}, {"  A", WHITE, true}}},
        {"<b><i>x</i>y</b>", {{"x", WHITE, true, true}, {"y", WHITE, true}}},
        {"<size=40>big</size>", {{"big", WHITE, false, false, 40.0f}}},
        // Not our tags, or not well formed: shown as typed.
        {"<No connection!>", {{"<No connection!>", WHITE}}},
        {"a<u>b</u>", {{"a<u>b</u>", WHITE}}},
        {"<color=notacolor>x</color>", {{"<color=notacolor>x</color>", WHITE}}},
        {"<color=#12345>x", {{"<color=#12345>x", WHITE}}},
        {"<b=1>x", {{"<b=1>x", WHITE}}},
        {"<size=0>x", {{"<size=0>x", WHITE}}},
        {"1 < 2 > 0", {{"1 < 2 > 0", WHITE}}},
        {"<<b>x</b>", {{"<", WHITE}, {"x", WHITE, true}}},
        // A closing tag must close the innermost open one, else it is text.
        {"</b>x", {{"</b>x", WHITE}}},
        {"<b><color=blue>x</b>y</color>", {{"x</b>y", BLUE, true}}},
        // An open tag styles the rest (the next-rank prefixes are closed later by the caller).
        {"下个排名: <color=green>平均 - ", {{"下个排名: ", WHITE}, {"平均 - ", rgb(0, 0x80, 0)}}},
        {"<b></b>", {}},
    };
    for (const ParseCase& c : cases) {
        // Rejected tags stay inside the surrounding run: "a<u>b</u>" gives one run, not several
        // neighbouring ones with equal style.
        EXPECT_EQ(RichText::parse(c.source, WHITE), c.runs) << c.source;
    }
}

TEST(RichText, RunsTakeTheBaseColourOutsideColourTags) {
    const glm::vec4 grey{0.2f, 0.2f, 0.2f, 0.5f};
    // The base colour carries alpha 0.5, while the named colour brings its own alpha of 1 and does
    // not inherit the base's.
    const auto runs = RichText::parse("a<color=magenta>b</color>", grey);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].color, grey);
    EXPECT_EQ(runs[1].color, MAGENTA);
}

TEST(RichText, PlainTextDropsOnlyTheTagsItUnderstands) {
    EXPECT_EQ(
        RichText::plainText("100m 短跑决赛\n<color=magenta>世界纪录:</color> <No connection!>"),
        "100m 短跑决赛\n世界纪录: <No connection!>");
    EXPECT_EQ(RichText::plainText("排名: <color=olive>菜鸟</color> (100m)"), "排名: 菜鸟 (100m)");
}

TEST(RichText, ColourValues) {
    EXPECT_EQ(RichText::parseColor("Blue"), BLUE);
    EXPECT_EQ(RichText::parseColor("#000561"), rgb(0, 5, 0x61));
    EXPECT_EQ(RichText::parseColor("#FFFFFF00"), glm::vec4(1, 1, 1, 0));
    // "#-10000" and "# 00000" have the right length of six after the '#'. A number parser that
    // accepts a sign or leading space would let them through, so each character must be a hex
    // digit.
    for (const char* bad : {"", "#", "#ff", "#gg0000", "#-10000", "bleu", "# 00000"}) {
        EXPECT_FALSE(RichText::parseColor(bad)) << bad;
    }
}

TEST(Utf8, CountsAndCutsCharactersNotBytes) {
    EXPECT_EQ(Utf8::length("abc"), 3u);
    EXPECT_EQ(Utf8::length("菜鸟x"), 3u);
    EXPECT_EQ(Utf8::prefix("菜鸟x", 1), "菜");
    EXPECT_EQ(Utf8::prefix("ab", 5), "ab");
    EXPECT_EQ(Utf8::dropLast("a菜"), "a");
    EXPECT_EQ(Utf8::dropLast("菜"), "");
    EXPECT_EQ(Utf8::dropLast(""), "");
    // A stray byte is one character and goes alone.
    EXPECT_EQ(Utf8::length("a\xff"), 2u);
    // The character takes three bytes and ends in continuation bytes, as 0x80 also is. Walking
    // back over continuation bytes until a lead byte would wrongly remove both.
    EXPECT_EQ(Utf8::dropLast("菜\x80"), "菜");
    EXPECT_EQ(Utf8::decode("a\xe8"), (std::vector<char32_t>{U'a', U'\uFFFD'}));
    EXPECT_EQ(Utf8::decode("菜"), (std::vector<char32_t>{U'\u83dc'}));
}

TEST(TextMetrics, EstimateMeasuresLinesAndWideCharacters) {
    const TextMetrics& m = TextMetrics::estimate();
    const float lh = 20.0f * TextMetrics::LINE_SPACING;
    struct Case {
        const char* source;
        glm::vec2 size;
    };
    // At size 20 a narrow character counts 10 and a wide one 20. "ab\n菜鸟x" is therefore max(20, 20
    // + 20 + 10) = 50 wide and two lines high. A trailing newline adds an empty line, and the
    // largest run sets the height of a mixed line.
    const std::vector<Case> cases = {
        {"", {0, 0}},
        {"abcd", {40, lh}},
        {"菜鸟", {40, lh}},
        {"ab\n菜鸟x", {50, 2 * lh}},
        {"ab\n", {20, 2 * lh}},
        {"<b>ab</b><color=red>cd</color>", {40, lh}},
        {"a<size=40>b</size>", {10 + 20, 40 * TextMetrics::LINE_SPACING}},
    };
    for (const Case& c : cases) {
        const glm::vec2 size = m.measure(RichText::parse(c.source, WHITE), 20.0f);
        EXPECT_FLOAT_EQ(size.x, c.size.x) << c.source;
        EXPECT_FLOAT_EQ(size.y, c.size.y) << c.source;
    }
}

}  // namespace
}  // namespace engine
