/*
 * Works out a graphic's drawn colour, window rectangle and root canvas from its object's place in
 * the hierarchy at each call, storing none of them.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine {

glm::vec4 Graphic::drawColor() const {
    glm::vec4 c = color * tint;
    c.a *= CanvasGroup::alphaAt(object());
    return c;
}

Rect Graphic::screenRect() const {
    return RectTransform::screenRectOf(object());
}

Ref<Canvas> Graphic::canvas() const {
    return Canvas::rootCanvasOf(object());
}

}  // namespace engine
