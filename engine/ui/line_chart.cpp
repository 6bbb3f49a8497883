/*
 * Scales data points into the chart's rectangle, each axis separately.
 */
#include "engine/ui/line_chart.h"

#include <algorithm>

namespace engine {

glm::vec2 LineChart::toRect(glm::vec2 point, const Rect& rect) const {
    const auto along = [](float v, glm::vec2 range) {
        const float span = range.y - range.x;
        // In range (2, 6), 5 gives 0.75 and 9 clamps to 1; an empty range gives 0.
        return span != 0.0f ? std::clamp((v - range.x) / span, 0.0f, 1.0f) : 0.0f;
    };
    return {rect.x + along(point.x, xRange) * rect.width,
            rect.y + along(point.y, yRange) * rect.height};
}

}  // namespace engine
