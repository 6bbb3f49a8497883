/*
 * Estimates the size of text from character classes instead of real glyphs. measure walks the
 * decoded characters of the runs and gets widths and heights through the virtual advance and
 * lineHeight, so a derived class changes the result without touching the line logic.
 */
#include "engine/ui/text_metrics.h"

#include <algorithm>

#include "engine/ui/utf8.h"

namespace engine {

bool TextMetrics::isWide(char32_t c) {
    // The full-width range stops at 0xff60, so the half-width forms from 0xff61 count as narrow.
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) ||
           (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) ||
           (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
           (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3fffd);
}

float TextMetrics::advance(char32_t codePoint, float fontSize, bool /*bold*/) const {
    return isWide(codePoint) ? fontSize : fontSize * NARROW_ADVANCE;
}

float TextMetrics::lineHeight(float fontSize) const {
    return fontSize * LINE_SPACING;
}

glm::vec2 TextMetrics::measure(const std::vector<TextRun>& runs, float fontSize) const {
    float widest = 0.0f;
    float height = 0.0f;
    float lineWidth = 0.0f;
    float lineTallest = 0.0f;
    bool any = false;
    auto endLine = [&] {
        widest = std::max(widest, lineWidth);
        height += lineTallest;
        lineWidth = 0.0f;
        lineTallest = 0.0f;
    };
    for (const TextRun& run : runs) {
        const float size = run.size > 0.0f ? run.size : fontSize;
        for (char32_t c : Utf8::decode(run.text)) {
            any = true;
            // Done before the break is handled, so an empty line still gets the height of its
            // '\n'. Each line adds its own tallest height to the total.
            lineTallest = std::max(lineTallest, lineHeight(size));
            if (c == U'\n') {
                endLine();
                continue;
            }
            lineWidth += advance(c, size, run.bold);
        }
    }
    if (!any) {
        return {0.0f, 0.0f};
    }
    // At size 10 with the estimate, "ab\n" measures 10 wide and 11.5 + 11.5 = 23 high.
    if (lineTallest == 0.0f) {
        lineTallest = lineHeight(fontSize);  // the empty line after a final break
    }
    endLine();
    return {widest, height};
}

const TextMetrics& TextMetrics::estimate() {
    static const TextMetrics builtIn;
    return builtIn;
}

}  // namespace engine
