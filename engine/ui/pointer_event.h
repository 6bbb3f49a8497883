#pragma once

#include <glm/vec2.hpp>

namespace engine {

/// One pointer as the app hands it to the UI each frame: window pixels from the bottom-left
/// corner, primary button (or finger) held. The mouse is pointer 0; touches take their own ids.
struct PointerState {
    glm::vec2 position{0.0f};
    bool primaryHeld = false;
    int id = 0;
};

/// What a control learns about the pointer that enters, leaves, presses or clicks it.
struct PointerEvent {
    int pointerId = 0;
    glm::vec2 position{0.0f};       ///< window pixels, bottom-left origin
    glm::vec2 pressPosition{0.0f};  ///< where the press began (= position outside a press)
};

}  // namespace engine
