#pragma once

#include <glm/vec2.hpp>

namespace engine {

/// An axis-aligned rectangle: x, y is its bottom-left corner, y grows upwards (window pixels
/// or canvas units, whichever space the owner states).
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    /// Inclusive of every edge, so a point on the border between two neighbours hits both
    /// and the one drawn on top wins.
    bool contains(glm::vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }

    bool operator==(const Rect&) const = default;
};

}  // namespace engine
