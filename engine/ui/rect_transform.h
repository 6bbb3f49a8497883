#pragma once

#include <vector>

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/ui/rect.h"

namespace engine {

/// The rectangle of a UI object inside its parent's rectangle, laid out as UI layouts are:
/// anchors (fractions of the parent's rectangle, min and max), a pivot (fraction of its own
/// rectangle), the pivot's offset from the anchors' reference point (anchoredPosition) and the
/// size beyond the anchors' span (sizeDelta). Units are canvas units: window pixels divided by
/// the canvas scale factor, times any local scale on the way down.
///
/// The object's Transform carries the result: its localPosition is kept at the anchored place
/// (written on every query), so the world position of a UI object under a root canvas is its
/// pivot in window pixels. Moving the Transform (setPosition, localPosition, reparenting that
/// keeps the world place) is taken over as a new anchoredPosition at the next query. Rotation
/// is ignored; localScale scales the rectangle and everything under it about the pivot.
///
/// An object under a canvas without a RectTransform has its parent's rectangle, moved by its
/// Transform's localPosition (its localScale scales what is under it, not its own size).
class RectTransform final : public Cloneable<RectTransform> {
  public:
    /// Where a UI object's own units land on the window: pixels = origin + scale * local.
    struct Mapping {
        glm::vec2 origin{0.0f};
        glm::vec2 scale{1.0f};
        glm::vec2 toScreen(glm::vec2 local) const { return origin + scale * local; }
        /// Back to own units; an axis scaled to nothing maps to 0.
        glm::vec2 toLocal(glm::vec2 screen) const {
            const glm::vec2 d = screen - origin;
            return {scale.x != 0.0f ? d.x / scale.x : 0.0f, scale.y != 0.0f ? d.y / scale.y : 0.0f};
        }
    };

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    /// The pivot's offset from the anchors' reference point, canvas units.
    glm::vec2 anchoredPosition() const;

    void setAnchorMin(glm::vec2 a);
    void setAnchorMax(glm::vec2 a);
    void setAnchors(glm::vec2 min, glm::vec2 max);
    void setPivot(glm::vec2 p);
    void setSizeDelta(glm::vec2 s);
    void setAnchoredPosition(glm::vec2 p);
    /// Sets sizeDelta so that the rectangle gets `size` with the current anchors.
    void setSize(glm::vec2 size);

    /// Own rectangle in own units, relative to the pivot (x, y = -pivot * size).
    Rect rect() const;
    /// The rectangle in window pixels, bottom-left origin.
    Rect screenRect() const;
    /// The pivot in window pixels.
    glm::vec2 screenPosition() const;
    /// Moves the object so that its pivot lands on `pixels` (changes anchoredPosition).
    void setScreenPosition(glm::vec2 pixels);

    /// Where the parent's rectangle puts a child laid out with these values: the child's
    /// rectangle in the parent's own units. Pure layout arithmetic.
    static Rect layout(const Rect& parentRect, glm::vec2 anchorMin, glm::vec2 anchorMax,
                       glm::vec2 pivot, glm::vec2 anchoredPosition, glm::vec2 sizeDelta);

    /// The rectangle of any UI object in its own units (a root canvas: the window's).
    static Rect localRectOf(const GameObject& object);
    /// The rectangle of any UI object in window pixels.
    static Rect screenRectOf(const GameObject& object);
    /// How `object`'s own units map to window pixels.
    static Mapping mappingOf(const GameObject& object);

    /// Layout worked out once per object during a pass over a UI that does not change
    /// meanwhile (a hit test): every query of the pass through it gives what the plain query
    /// would. Lives for that pass only.
    class LayoutMemo {
      private:
        friend class RectTransform;
        struct Item {
            const GameObject* object = nullptr;
            bool hasRect = false;
            bool hasMapping = false;
            Rect rect;
            Mapping mapping;
        };
        Item* find(const GameObject& object);
        Item& add(const GameObject& object);
        std::vector<Item> items_;
    };
    /// screenRectOf(object), with the layout above it taken from and kept in `memo`.
    static Rect screenRectOf(const GameObject& object, LayoutMemo& memo);

  private:
    // Brings transform().localPosition to the anchored place (taking over an outside move
    // first) and returns it.
    glm::vec3 syncLocalPosition(LayoutMemo* memo = nullptr) const;
    Rect rectWith(LayoutMemo* memo) const;
    static Rect localRectWith(const GameObject& object, LayoutMemo* memo);
    static Rect parentRectWith(const GameObject& object, LayoutMemo* memo);
    static Rect freshLocalRect(const GameObject& object, LayoutMemo* memo);
    static Mapping freshMapping(const GameObject& object, LayoutMemo* memo);
    static Rect screenRectWith(const GameObject& object, LayoutMemo* memo);
    static Mapping mappingWith(const GameObject& object, LayoutMemo* memo);
    glm::vec2 anchorReference(const Rect& parentRect) const;

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 sizeDelta_{100.0f};
    mutable glm::vec2 anchoredPosition_{0.0f};
    // The local position last written to the Transform, to tell an outside move from ours.
    mutable glm::vec2 written_{0.0f};
    mutable bool hasWritten_ = false;
};

}  // namespace engine
