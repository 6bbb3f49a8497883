/*
 * Turns the texts, images and line charts of a scene's canvases into one list of coloured quads
 * and draws it over the framebuffer. paint() empties the list, gives the canvases the font's
 * metrics, and walks layers and graphics in drawing order while the add methods append vertices.
 * It then uploads the list once and draws it in runs, switching program wherever glyphs and solid
 * quads alternate. Each quad is six vertices sharing one glyph flag, and both the run splitting
 * and the returned count depend on that. The list survives until the next paint, which is what
 * appendLastTriangles() reads.
 */
#include "engine/render/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/ext/matrix_clip_space.hpp>

#include "engine/core/scene.h"
#include "engine/render/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/contrast.h"
#include "engine/ui/image.h"
#include "engine/ui/line_chart.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"

namespace engine {

namespace {

// Shared by both programs. The glyph flag in UiVertex is not an input here, because paint() uses
// it on the CPU to choose the program.
const char* UI_VERTEX = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
}
)";

// Glyphs and solid rectangles have a program each: software GL would look the atlas up for
// every pixel of a panel too, even where the result is thrown away.
const char* GLYPH_FRAGMENT = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

const char* SOLID_FRAGMENT = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

/// One character placed on a line, before the line is positioned.
struct PlacedChar {
    char32_t c;
    glm::vec4 color;
    bool bold;
    bool italic;
    float pixelSize;
    // Stays 0 until the line is complete, since wrapping can still move the character to another
    // line.
    float x;        // pen position from the line's start, pixels
    float advance;  // pixels
};

struct Line {
    std::vector<PlacedChar> chars;
    // Leaves out trailing spaces, although they stay in chars.
    float width = 0.0f;
    float height = 0.0f;
    float size = 0.0f;  // largest font size on the line, pixels
};

/// Sideways lean of italic glyphs per pixel of height.
constexpr float ITALIC_SLANT = 0.2f;

// These characters allow a line break after them, are left out of the width at a line's end, and
// are never drawn.
bool isBreakSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}

/// Lays runs out in lines no wider than `maxWidth` (0: no wrapping): a line breaks at its last
/// space, or next to a wide (CJK) character, as a line of running text would.
std::vector<Line> layoutLines(const std::vector<TextRun>& runs, float baseSize, float scale,
                              float maxWidth, const Font& font) {
    // There is at least one line from the start, so lines.back() is always valid.
    std::vector<Line> lines(1);
    // Runs once per line after all wrapping is settled. Advances of 10, 10 and a trailing space of
    // 5 put the pen at 0, 10 and 20, and leave a width of 20.
    auto finish = [&](Line& l) {
        l.width = 0.0f;
        for (PlacedChar& p : l.chars) {
            p.x = l.width;
            l.width += p.advance;
            l.size = std::max(l.size, p.pixelSize);
        }
        // Trailing spaces take no room when aligning.
        for (auto it = l.chars.rbegin(); it != l.chars.rend() && isBreakSpace(it->c); ++it)
            l.width -= it->advance;
    };
    float width = 0.0f;  // of the line being filled
    for (const TextRun& run : runs) {
        const float px = (run.size > 0.0f ? run.size : baseSize) * scale;
        for (char32_t c : Utf8::decode(run.text)) {
            // Skipping the carriage return makes a CR LF pair count as one line break.
            if (c == U'\r')
                continue;
            if (c == U'\n') {
                // A blank line has no characters to take a size from, so it gets the size of the
                // run that holds its line break.
                if (lines.back().chars.empty())
                    lines.back().size = px;
                lines.emplace_back();
                width = 0.0f;
                continue;
            }
            // This reference may dangle once lines.push_back() below reallocates, which is why the
            // character is appended through lines.back() instead.
            Line& line = lines.back();
            const float adv = font.advance(c, px, run.bold);
            // Spaces may hang over the edge, and the first character of a line is accepted however
            // wide it is, so wrapping never produces an empty line. One pixel of overrun is
            // tolerated: with maxWidth 100 and width 95, an advance of 6 still fits and 7 breaks.
            if (maxWidth > 0.0f && !line.chars.empty() && !isBreakSpace(c) &&
                width + adv > maxWidth + 1.0f) {
                // Break after the last space or wide character, or before a wide character.
                std::size_t cut = 0;
                // A wide character can start a line itself, so everything before it stays and the
                // search below is skipped.
                if (TextMetrics::isWide(c))
                    cut = line.chars.size();
                // Walks back to the nearest break point. If "ab c" is full when "d" arrives, the
                // space at index 2 gives cut = 3, so "ab " stays and "c" moves down ahead of "d".
                for (std::size_t i = line.chars.size(); cut == 0 && i-- > 0;)
                    if (isBreakSpace(line.chars[i].c) || TextMetrics::isWide(line.chars[i].c))
                        cut = i + 1;
                // With no break point the word is not split and runs on past maxWidth.
                if (cut > 0) {
                    Line next;
                    next.chars.assign(line.chars.begin() + static_cast<std::ptrdiff_t>(cut),
                                      line.chars.end());
                    line.chars.resize(cut);
                    // The new line starts with the characters moved down, so its width is summed
                    // again before the current advance is added.
                    width = 0.0f;
                    for (const PlacedChar& p : next.chars)
                        width += p.advance;
                    lines.push_back(std::move(next));
                }
            }
            lines.back().chars.push_back(
                PlacedChar{c, run.color, run.bold, run.italic, px, 0.0f, adv});
            width += adv;
        }
    }
    for (Line& l : lines) {
        finish(l);
        // Happens for the empty line after a final line break, or for text without characters; the
        // base size still gives it a height.
        if (l.size == 0.0f)
            l.size = baseSize * scale;
        l.height = font.lineHeight(l.size);
    }
    return lines;
}

}  // namespace

// The font is not owned and must outlive the painter, as every paint uses it. Without one there is
// no atlas, and addText() returns before it would need it. Construction and destruction both need
// the GL context current.
UiPainter::UiPainter(const Font* font)
    : font_(font),
      glyphProgram_("ui glyphs", UI_VERTEX, GLYPH_FRAGMENT),
      solidProgram_("ui", UI_VERTEX, SOLID_FRAGMENT) {
    if (font_)
        atlas_ = std::make_unique<GlyphAtlas>(*font_);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The stride covers the whole vertex, so it steps over the glyph flag, which has no attribute.
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
}

UiPainter::~UiPainter() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

// Appends two triangles. The flag is stored as exactly 1 or 0, which lets paint() compare it with
// ==.
void UiPainter::addQuad(const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color,
                        bool glyph, glm::vec2 shear) {
    const float g = glyph ? 1.0f : 0.0f;
    // uvMin is the top-left of glyph bitmaps (rows are stored top first); shear moves the
    // bottom and top edges sideways (italics).
    const float x0 = r.x + shear.x, x1 = r.x + shear.y;
    const UiVertex bl{{x0, r.y}, {uvMin.x, uvMax.y}, color, g};
    const UiVertex br{{x0 + r.width, r.y}, {uvMax.x, uvMax.y}, color, g};
    const UiVertex tr{{x1 + r.width, r.y + r.height}, {uvMax.x, uvMin.y}, color, g};
    const UiVertex tl{{x1, r.y + r.height}, {uvMin.x, uvMin.y}, color, g};
    vertices_.insert(vertices_.end(), {bl, br, tr, bl, tr, tl});
}

void UiPainter::addImage(const Image& image) {
    const glm::vec4 c = image.drawColor();
    if (c.a <= 0.0f)
        return;
    const Rect r = image.screenRect();
    if (r.width <= 0.0f || r.height <= 0.0f)
        return;
    // The texture coordinates are unused, because the solid program never samples a texture.
    addQuad(r, {0, 0}, {0, 0}, c, false);
}

void UiPainter::addSegment(glm::vec2 a, glm::vec2 b, float width, glm::vec4 color) {
    const glm::vec2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Coinciding points have no direction, and the division below would be by zero.
    if (length <= 0.0f)
        return;
    // The normal scaled to half the width: from (0, 0) to (10, 0) with width 2, side is (0, 1), so
    // the quad spans y from -1 to 1.
    const glm::vec2 side = glm::vec2(-d.y, d.x) * (0.5f * width / length);
    const UiVertex v0{a - side, {0, 0}, color, 0.0f};
    const UiVertex v1{b - side, {0, 0}, color, 0.0f};
    const UiVertex v2{b + side, {0, 0}, color, 0.0f};
    const UiVertex v3{a + side, {0, 0}, color, 0.0f};
    vertices_.insert(vertices_.end(), {v0, v1, v2, v0, v2, v3});
}

void UiPainter::addLineChart(const LineChart& chart) {
    // Just the alpha is taken from here, as each series brings its own colour.
    const float groupAlpha = chart.drawColor().a;
    if (groupAlpha <= 0.0f)
        return;
    const Rect rect = chart.screenRect();
    if (rect.width <= 0.0f || rect.height <= 0.0f)
        return;
    float scale = std::abs(chart.transform().lossyScale().y);
    // A zero scale would collapse the line width, so the canvas's own factor stands in, or 1
    // without a canvas.
    if (scale <= 0.0f) {
        const Ref<Canvas> canvas = chart.canvas();
        scale = canvas ? canvas->scaleFactor() : 1.0f;
    }
    // At least a pixel wide, so a line stays visible in a small window.
    const float width = std::max(chart.lineWidth * scale, 1.0f);
    for (const LineChart::Series& s : chart.series) {
        const glm::vec4 c{s.color.r, s.color.g, s.color.b, s.color.a * groupAlpha};
        // Starts at the second point, so n points make n - 1 segments and a series with fewer than
        // two draws nothing.
        for (std::size_t k = 1; k < s.points.size(); ++k)
            addSegment(chart.toRect(s.points[k - 1], rect), chart.toRect(s.points[k], rect), width,
                       c);
    }
}

void UiPainter::addText(const Text& text) {
    if (!font_ || text.text.empty())
        return;
    const float groupAlpha = CanvasGroup::alphaAt(text.object());
    if (groupAlpha <= 0.0f)
        return;
    const Rect rect = text.screenRect();
    // World scale under a canvas is window pixels per canvas unit.
    float scale = std::abs(text.transform().lossyScale().y);
    if (scale <= 0.0f) {
        const Ref<Canvas> canvas = text.canvas();
        scale = canvas ? canvas->scaleFactor() : 1.0f;
    }
    // A local copy, so the contrast adjustment below changes what is drawn but not the Text
    // itself.
    std::vector<TextRun> runs = text.runs();
    if (text.minimumContrast > 0.0f) {
        const glm::vec4 backdrop = text.backdropColor();
        if (backdrop.a > 0.0f)
            for (TextRun& run : runs)
                run.color = Contrast::readable(run.color, backdrop, text.minimumContrast);
    }
    // The rectangle's width is the wrapping limit, so a rectangle of zero width leaves the lines
    // unwrapped.
    const std::vector<Line> lines =
        layoutLines(runs, static_cast<float>(text.fontSize), scale, rect.width, *font_);

    float total = 0.0f;
    for (const Line& l : lines)
        total += l.height;
    // The enum counts row by row: a value of 5 gives row 1 and column 2, which is middle right.
    const int a = static_cast<int>(text.alignment);
    const int row = a / 3, column = a % 3;  // TextAnchor: Upper/Middle/Lower × Left/Center/Right
    // y grows upwards, so lines are stacked down from top. In a rectangle from 0 to 100 with 40
    // pixels of text, top is 100, 70 or 40 for upper, middle and lower.
    float top = rect.y + rect.height;
    if (row == 1)
        top = rect.y + rect.height * 0.5f + total * 0.5f;
    if (row == 2)
        top = rect.y + total;

    const float ascender = font_->ascender(), descender = font_->descender();
    for (const Line& line : lines) {
        // Spare line height is split evenly above and below the glyphs. With ascender 0.9,
        // descender 0.2, size 20 and height 26, the gap is 2 and the baseline lies 20 pixels under
        // top.
        const float gap = std::max(0.0f, line.height - (ascender + descender) * line.size) * 0.5f;
        // Rounded so that the glyph bitmaps land on whole pixels vertically.
        const float baseline = std::round(top - gap - ascender * line.size);
        float left = rect.x;
        if (column == 1)
            left = rect.x + (rect.width - line.width) * 0.5f;
        if (column == 2)
            left = rect.x + rect.width - line.width;
        for (const PlacedChar& p : line.chars) {
            // The space's advance is already part of the following characters' x.
            if (isBreakSpace(p.c))
                continue;
            // The atlas takes whole pixel sizes, while the layout keeps the fractional one.
            const int px = static_cast<int>(std::lround(p.pixelSize));
            const GlyphAtlas::Glyph& g = atlas_->glyph(p.c, px);
            if (g.size.x <= 0 || g.size.y <= 0)
                continue;
            glm::vec4 color = p.color * text.tint;
            color.a *= groupAlpha;
            if (color.a <= 0.0f)
                continue;
            const float x = std::round(left + p.x) + static_cast<float>(g.bearing.x);
            // The bearing is the bitmap's top above the baseline, so subtracting its height gives
            // the bottom edge: bearing 12 and height 15 put it 3 pixels below.
            const float y = baseline + static_cast<float>(g.bearing.y - g.size.y);
            const Rect quad{x, y, static_cast<float>(g.size.x), static_cast<float>(g.size.y)};
            // Fake italics: the glyph leans, sheared about the baseline.
            const glm::vec2 shear =
                p.italic ? glm::vec2(y - baseline, y + quad.height - baseline) * ITALIC_SLANT
                         : glm::vec2(0.0f);
            // A glyph reaching from 3 pixels below the baseline to 12 above leans 0.6 pixels left
            // at the bottom and 2.4 right at the top.
            addQuad(quad, g.uvMin, g.uvMax, color, true, shear);
            if (p.bold) {
                // Fake bold: the glyph again, a little to the right.
                const float shift = std::max(1.0f, std::round(p.pixelSize * Font::BOLD_EXTRA));
                addQuad(Rect{x + shift, y, quad.width, quad.height}, g.uvMin, g.uvMax, color, true,
                        shear);
            }
        }
        top -= line.height;
    }
}

int UiPainter::paint(Scene& scene, glm::ivec2 framebuffer) {
    vertices_.clear();
    drawCalls_ = 0;
    if (atlas_)
        atlas_->beginFrame();
    const std::vector<Ref<Canvas>> canvases = scene.findComponents<Canvas>();
    // Must come before the graphics are gathered, so that their layout measures with the same font
    // that draws them.
    for (const Ref<Canvas>& c : canvases)
        if (font_ && c)
            c->setTextMetrics(font_);
    for (const Ref<Canvas>& layer : Canvas::layersInDrawOrder(canvases)) {
        for (const Ref<Graphic>& g : layer->graphicsInDrawOrder()) {
            if (const auto* text = dynamic_cast<const Text*>(g.get()))
                addText(*text);
            else if (const auto* image = dynamic_cast<const Image*>(g.get()))
                addImage(*image);
            else if (const auto* chart = dynamic_cast<const LineChart*>(g.get()))
                addLineChart(*chart);
        }
    }
    // Returns before any drawing state is changed, with drawCalls_ already 0.
    if (vertices_.empty())
        return 0;

    glViewport(0, 0, framebuffer.x, framebuffer.y);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE so that coverage adds up: half-transparent over opaque gives 0.5 + 0.5 =
    // 1, where GL_SRC_ALPHA would give 0.75 and leave the image partly transparent.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Maps window pixels from the bottom-left corner straight to clip space, matching the
    // positions in the vertex list.
    const glm::mat4 projection = glm::ortho(0.0f, static_cast<float>(framebuffer.x), 0.0f,
                                            static_cast<float>(framebuffer.y));
    solidProgram_.use();
    solidProgram_.set("uProjection", projection);
    glyphProgram_.use();
    glyphProgram_.set("uProjection", projection);
    glyphProgram_.set("uAtlas", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_ ? atlas_->texture() : 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(UiVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    // In drawing order, each run of glyphs or of rectangles with its own program.
    drawCalls_ = 0;
    // Runs are not merged across a change of kind, since overlapping quads must keep their order.
    // Two images, three glyphs and another image give runs of 12, 18 and 6 vertices, so three draw
    // calls.
    for (std::size_t first = 0; first < vertices_.size();) {
        const float glyph = vertices_[first].glyph;
        std::size_t end = first;
        while (end < vertices_.size() && vertices_[end].glyph == glyph)
            end += 6;
        (glyph > 0.5f ? glyphProgram_ : solidProgram_).use();
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
        ++drawCalls_;
        first = end;
    }
    glBindVertexArray(0);
    // Depth writes must be on again, or a later glClear would leave the depth buffer untouched.
    // Blending stays on, and depth testing and culling stay off.
    glDepthMask(GL_TRUE);
    return static_cast<int>(vertices_.size() / 6);
}

// Adds to the vectors without clearing them. Texture coordinates and the glyph flag are dropped,
// so a character comes out as its full quad in the text's colour.
void UiPainter::appendLastTriangles(std::vector<glm::vec2>& positions,
                                    std::vector<glm::vec4>& colors) const {
    for (const UiVertex& v : vertices_) {
        positions.push_back(v.position);
        colors.push_back(v.color);
    }
}

}  // namespace engine
