#pragma once

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas;

/// Something the renderer draws in a UI rectangle (Image, Text); also what pointer hits land
/// on. A graphic with raycastTarget hits wherever its rectangle is, even when its own colour
/// is fully transparent (an invisible hit area); a canvas group at alpha 0 lets hits through.
class Graphic : public Component {
  public:
    /// Colour with alpha, channels in [0, 1].
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
    /// Multiplier the owning control sets for its state (normal, highlighted, pressed,
    /// disabled); leaves `color` as the game set it.
    glm::vec4 tint{1.0f};

    /// The colour to draw: color × tint, alpha faded by the canvas groups above.
    glm::vec4 drawColor() const;
    /// The rectangle in window pixels.
    Rect screenRect() const;
    /// The root canvas this graphic is drawn on (null when under none).
    Ref<Canvas> canvas() const;
};

}  // namespace engine
