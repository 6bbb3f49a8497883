#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/graphic.h"

namespace engine {

/// Lines through data points, drawn in the graphic's rectangle: the x and y ranges map to its
/// left-right and bottom-top edges, points outside are clamped to them. Takes no pointer hits.
class LineChart : public Cloneable<LineChart, Graphic> {
  public:
    struct Series {
        glm::vec4 color{1.0f};
        std::vector<glm::vec2> points;
    };

    LineChart() { raycastTarget = false; }

    std::vector<Series> series;
    glm::vec2 xRange{0.0f, 1.0f};
    glm::vec2 yRange{0.0f, 1.0f};
    /// Line width in canvas units (scaled with the canvas as text is).
    float lineWidth = 4.0f;

    /// A data point's position in window pixels within `rect`.
    glm::vec2 toRect(glm::vec2 point, const Rect& rect) const;
};

}  // namespace engine
