#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/gl_program.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/gpu_resources.h"
#include "engine/ui/rect.h"

namespace engine {

class Scene;
class Font;
class Image;
class LineChart;
class Text;

/// Draws every UI canvas of a scene over what is on screen, bottom layer first (renderer
/// internal): images as coloured rectangles, texts as glyph quads from the atlas, line charts
/// as a thin quad per segment. All quads
/// of a frame go out in one draw call, in drawing order.
class UiPainter {
  public:
    /// `font` may be null: texts are then left out.
    explicit UiPainter(const Font* font);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    /// Draws into the bound framebuffer of `framebuffer` pixels; returns the quads drawn.
    int paint(Scene& scene, glm::ivec2 framebuffer);
    /// The draw calls the last paint made.
    int drawCalls() const { return drawCalls_; }
    /// Appends the last paint's triangles: corners in window pixels and their colours.
    void appendLastTriangles(std::vector<glm::vec2>& positions,
                             std::vector<glm::vec4>& colors) const;

  private:
    struct UiVertex {
        glm::vec2 position;  ///< window pixels from the bottom-left
        glm::vec2 uv;
        glm::vec4 color;
        float glyph;  ///< 1: alpha from the atlas, 0: solid (which program draws it)
    };
    void addQuad(const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color, bool glyph,
                 glm::vec2 shear = glm::vec2(0.0f));
    void addImage(const Image& image);
    void addText(const Text& text);
    void addLineChart(const LineChart& chart);
    /// A solid quad of `width` pixels along the segment from `a` to `b`.
    void addSegment(glm::vec2 a, glm::vec2 b, float width, glm::vec4 color);

    const Font* font_;
    std::unique_ptr<GlyphAtlas> atlas_;
    GlProgram glyphProgram_;
    GlProgram solidProgram_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<UiVertex> vertices_;
    int drawCalls_ = 0;
};

}  // namespace engine
