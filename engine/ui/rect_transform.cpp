/*
 * Turns anchors, pivot, size and position into rectangles, first in an object's own units and then
 * in window pixels. Two recursive climbs do the work: localRectWith() finds sizes from the
 * parent's rectangle, and mappingWith() finds the origin and scale that lead to the screen; both
 * end at a root canvas or at an object without a parent, and screenRectWith() joins them. An
 * optional LayoutMemo keeps the results of both for each object visited. Reading is not passive:
 * syncLocalPosition() writes the Transform on the way.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

// Null for a nested canvas, which is therefore laid out like an ordinary child.
Ref<Canvas> rootCanvasOn(const GameObject& object) {
    const Ref<Canvas> canvas = object.getComponent<Canvas>();
    return canvas && canvas->isRootCanvas() ? canvas : Ref<Canvas>();
}

}  // namespace

// Worked example: in a parent at (0, 0) of 200 by 100, anchors 0 to 1, pivot 0.5, no offset and
// sizeDelta (-20, 0) give size 180 by 100, reference (100, 50) and origin (10, 0).
Rect RectTransform::layout(const Rect& parentRect, glm::vec2 anchorMin, glm::vec2 anchorMax,
                           glm::vec2 pivot, glm::vec2 anchoredPosition, glm::vec2 sizeDelta) {
    const glm::vec2 size = parentRect.size() * (anchorMax - anchorMin) + sizeDelta;
    const glm::vec2 reference =
        parentRect.min() + parentRect.size() * (anchorMin + (anchorMax - anchorMin) * pivot);
    const glm::vec2 origin = reference + anchoredPosition - pivot * size;
    return {origin.x, origin.y, size.x, size.y};
}

glm::vec2 RectTransform::anchorReference(const Rect& parentRect) const {
    return parentRect.min() + parentRect.size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
}

Rect RectTransform::parentRectWith(const GameObject& object, LayoutMemo* memo) {
    const GameObject* parent = object.parentObject();
    return parent != nullptr ? localRectWith(*parent, memo) : Rect{};
}

// Keeps the Transform's local position and anchoredPosition_ in agreement, whichever of the two
// was changed last. Before the first write the anchored position wins; x and y are replaced, z is
// left alone.
glm::vec3 RectTransform::syncLocalPosition(LayoutMemo* memo) const {
    glm::vec3& local = transform().localPosition;
    if (rootCanvasOn(object())) {
        return local;  // the canvas places itself
    }
    const glm::vec2 reference = anchorReference(parentRectWith(object(), memo));
    // written_ holds exactly what was stored last, so any difference is a move made from outside.
    // With the reference at (100, 50), a local position set to (130, 50) becomes the anchored
    // position (30, 0).
    if (hasWritten_ && (local.x != written_.x || local.y != written_.y)) {
        anchoredPosition_ = glm::vec2(local) - reference;
    }
    const glm::vec2 placed = reference + anchoredPosition_;
    local.x = placed.x;
    local.y = placed.y;
    written_ = placed;
    hasWritten_ = true;
    return local;
}

glm::vec2 RectTransform::anchoredPosition() const {
    syncLocalPosition();
    return anchoredPosition_;
}

void RectTransform::setAnchorMin(glm::vec2 a) {
    setAnchors(a, anchorMax_);
}

void RectTransform::setAnchorMax(glm::vec2 a) {
    setAnchors(anchorMin_, a);
}

void RectTransform::setAnchors(glm::vec2 min, glm::vec2 max) {
    // An outside move must be taken over while the old anchors still hold, or it would be measured
    // from the wrong reference. The second call then places the object by the new ones, keeping
    // the anchored position.
    syncLocalPosition();
    anchorMin_ = min;
    anchorMax_ = max;
    syncLocalPosition();
}

void RectTransform::setPivot(glm::vec2 p) {
    syncLocalPosition();
    pivot_ = p;
    syncLocalPosition();
}

void RectTransform::setSizeDelta(glm::vec2 s) {
    // No sync is needed: the object's own size has no part in its anchor reference, so its
    // position stays.
    sizeDelta_ = s;
}

void RectTransform::setAnchoredPosition(glm::vec2 p) {
    anchoredPosition_ = p;
    hasWritten_ = false;  // what is asked for wins over an outside move not yet taken over
    syncLocalPosition();
}

void RectTransform::setSize(glm::vec2 size) {
    const Rect parent = parentRectWith(object(), nullptr);
    // Solves the size formula of rectWith() for the delta: a width of 150 between anchors 0 and 1
    // in a parent 200 wide needs -50.
    setSizeDelta(size - parent.size() * (anchorMax_ - anchorMin_));
}

Rect RectTransform::rect() const {
    return rectWith(nullptr);
}

Rect RectTransform::rectWith(LayoutMemo* memo) const {
    if (const Ref<Canvas> canvas = rootCanvasOn(object())) {
        return canvas->canvasRect();
    }
    const Rect parent = parentRectWith(object(), memo);
    const glm::vec2 size = parent.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    // The pivot is the origin of the object's own units: 100 by 40 with pivot 0.5 starts at (-50,
    // -20).
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect RectTransform::screenRect() const {
    return screenRectOf(object());
}

glm::vec2 RectTransform::screenPosition() const {
    return mappingOf(object()).origin;
}

void RectTransform::setScreenPosition(glm::vec2 pixels) {
    if (rootCanvasOn(object())) {
        return;  // a root canvas sits where the window is
    }
    const Ref<GameObject> parent = object().parent();
    const Mapping parentMapping = parent ? mappingOf(*parent) : Mapping{};
    const glm::vec2 local = parentMapping.toLocal(pixels);
    // The anchored position counts from the anchor reference, not from the parent's origin, so the
    // reference is taken off.
    setAnchoredPosition(local - anchorReference(parentRectWith(object(), nullptr)));
}

Rect RectTransform::localRectOf(const GameObject& object) {
    return localRectWith(object, nullptr);
}

Rect RectTransform::localRectWith(const GameObject& object, LayoutMemo* memo) {
    if (memo != nullptr) {
        if (const LayoutMemo::Item* known = memo->find(object); known && known->hasRect) {
            return known->rect;
        }
    }
    const Rect r = freshLocalRect(object, memo);
    if (memo != nullptr) {
        LayoutMemo::Item* item = memo->find(object);
        // An item may already exist with only a mapping in it; it is completed rather than added a
        // second time.
        item = item != nullptr ? item : &memo->add(object);
        item->rect = r;
        item->hasRect = true;
    }
    return r;
}

Rect RectTransform::freshLocalRect(const GameObject& object, LayoutMemo* memo) {
    if (const Ref<Canvas> canvas = rootCanvasOn(object)) {
        return canvas->canvasRect();
    }
    if (const Ref<RectTransform> rt = object.getComponent<RectTransform>()) {
        return rt->rectWith(memo);
    }
    // A plain node is its parent's rectangle, moved and scaled by its Transform.
    const Rect parent = parentRectWith(object, memo);
    const glm::vec2 scale(object.transform().localScale);
    // Divided because the mapping multiplies by the same scale: a parent 200 wide seen from a node
    // of scale 2 is 100 units, which map back to 200.
    const glm::vec2 min = parent.min() / scale;
    const glm::vec2 size = parent.size() / scale;
    return {min.x, min.y, size.x, size.y};
}

RectTransform::Mapping RectTransform::mappingOf(const GameObject& object) {
    return mappingWith(object, nullptr);
}

RectTransform::Mapping RectTransform::mappingWith(const GameObject& object, LayoutMemo* memo) {
    if (memo != nullptr) {
        if (const LayoutMemo::Item* known = memo->find(object); known && known->hasMapping) {
            return known->mapping;
        }
    }
    const Mapping m = freshMapping(object, memo);
    if (memo != nullptr) {
        LayoutMemo::Item* item = memo->find(object);
        item = item != nullptr ? item : &memo->add(object);
        item->mapping = m;
        item->hasMapping = true;
    }
    return m;
}

RectTransform::Mapping RectTransform::freshMapping(const GameObject& object, LayoutMemo* memo) {
    if (const Ref<Canvas> canvas = rootCanvasOn(object)) {
        canvas->applyToTransform();
        const float s = canvas->scaleFactor();
        // The canvas's own origin is the middle of the window: (400, 300) for 800 by 600.
        return {canvas->windowSize() * 0.5f, {s, s}};
    }
    const Ref<RectTransform> rt = object.getComponent<RectTransform>();
    // Going through the sync lets a pending outside move or a changed parent size count in this
    // very result.
    const glm::vec2 position(rt ? rt->syncLocalPosition(memo) : object.transform().localPosition);
    const glm::vec2 scale(object.transform().localScale);
    const Ref<GameObject> parent = object.parent();
    if (!parent) {
        return {position, scale};
    }
    const Mapping up = mappingWith(*parent, memo);
    // The position is in the parent's units, so the parent's mapping carries it to the screen;
    // scales multiply down the tree, 2 and 0.5 giving 1.
    return {up.toScreen(position), up.scale * scale};
}

Rect RectTransform::screenRectOf(const GameObject& object) {
    return screenRectWith(object, nullptr);
}

// Remembered results are returned without a check, so a memo may be shared between calls only
// while the layout it covers stays unchanged.
Rect RectTransform::screenRectOf(const GameObject& object, LayoutMemo& memo) {
    return screenRectWith(object, &memo);
}

RectTransform::LayoutMemo::Item* RectTransform::LayoutMemo::find(const GameObject& object) {
    for (Item& item : items_) {
        if (item.object == &object) {
            return &item;
        }
    }
    return nullptr;
}

RectTransform::LayoutMemo::Item& RectTransform::LayoutMemo::add(const GameObject& object) {
    items_.push_back({});
    items_.back().object = &object;
    return items_.back();
}

Rect RectTransform::screenRectWith(const GameObject& object, LayoutMemo* memo) {
    const Rect local = localRectWith(object, memo);
    const Mapping m = mappingWith(object, memo);
    const glm::vec2 a = m.toScreen(local.min());
    const glm::vec2 b = m.toScreen(local.max());
    // A negative scale swaps the corners; sorting them keeps width and height from going negative.
    // Corners at x 100 and 20 give x 20 and width 80.
    const glm::vec2 lo = glm::min(a, b);
    const glm::vec2 hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace engine
