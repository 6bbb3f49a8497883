/*
 * Keeps a number within a range and shows it through the anchors of the fill and handle
 * rectangles. Code and pointer input both end in set, which constrains the value, stores it, moves
 * the visuals and then notifies. lateUpdate refreshes the visuals as well, which covers changes
 * that leave the value itself alone.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {

float Slider::constrained(float v) const {
    // NaN would pass through clamp and never compare equal in set, so it becomes the minimum.
    if (std::isnan(v)) {
        v = minValue_;
    }
    // clamp needs its bounds in order, while minValue_ may be the larger one.
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::nearbyint(v) : v;
}

void Slider::set(float v, bool notify) {
    const float next = constrained(v);
    // A new range can leave the value as it was: with 0.5 and the maximum going from 1 to 2, the
    // visuals move from 0.5 to 0.25 in the next lateUpdate.
    if (next == value_) {
        return;
    }
    value_ = next;
    updateVisuals();
    if (notify) {
        onValueChanged.invoke(value_);
    }
}

void Slider::setValue(float v) {
    set(v, true);
}

void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

void Slider::setMinValue(float v) {
    minValue_ = v;
    set(value_, true);
}

void Slider::setMaxValue(float v) {
    maxValue_ = v;
    set(value_, true);
}

void Slider::setWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    set(value_, true);
}

float Slider::normalizedValue() const {
    if (maxValue_ == minValue_) {
        return 0.0f;
    }
    // Also works for a reversed range: 7.5 between 10 and 0 gives -2.5 / -10 = 0.25.
    return (value_ - minValue_) / (maxValue_ - minValue_);
}

void Slider::setNormalizedValue(float t) {
    setValue(minValue_ + (maxValue_ - minValue_) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::setFromPointer(glm::vec2 position) {
    const Rect r = RectTransform::screenRectOf(object());
    if (r.width <= 0.0f) {
        return;
    }
    // With the rectangle at x = 100 and 200 wide, a pointer at 150 gives 0.25. Positions beyond
    // the ends are clamped by setNormalizedValue.
    setNormalizedValue((position.x - r.x) / r.width);
}

void Slider::handlePointerDown(const PointerEvent& e) {
    Selectable::handlePointerDown(e);
    if (canActivate()) {
        setFromPointer(e.position);
    }
}

void Slider::handlePointerDrag(const PointerEvent& e) {
    if (canActivate()) {
        setFromPointer(e.position);
    }
}

void Slider::lateUpdate() {
    Selectable::lateUpdate();
    updateVisuals();
}

void Slider::remapRefs(const RefRemap& remap) {
    Selectable::remapRefs(remap);
    remap.remap(fillRect);
    remap.remap(handleRect);
}

void Slider::updateVisuals() const {
    const float t = normalizedValue();
    if (fillRect && fillRect->anchorMax().x != t) {
        fillRect->setAnchors({0.0f, fillRect->anchorMin().y}, {t, fillRect->anchorMax().y});
    }
    if (handleRect && handleRect->anchorMin().x != t) {
        handleRect->setAnchors({t, handleRect->anchorMin().y}, {t, handleRect->anchorMax().y});
    }
}

}  // namespace engine
