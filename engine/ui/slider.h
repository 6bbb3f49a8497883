#pragma once

#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

/// A value between minValue and maxValue, set by code or by pressing and dragging the pointer
/// along the slider's rectangle (left = min, right = max). The optional fill rectangle's
/// right anchor and handle rectangle's anchors follow the value, as fractions of the range.
class Slider : public Cloneable<Slider, Selectable> {
  public:
    UiEvent<float> onValueChanged;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    /// Changing the range or wholeNumbers brings the value into line (with onValueChanged
    /// when that changes it).
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool whole);

    float value() const { return value_; }
    /// Clamped to the range (min and max in either order), rounded half-to-even with
    /// wholeNumbers; onValueChanged is called when the stored value changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    /// The value as a fraction of the range, 0 when the range is empty.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void handlePointerDown(const PointerEvent& e) override;
    void handlePointerDrag(const PointerEvent& e) override;
    void lateUpdate() override;
    void remapRefs(const RefRemap& remap) override;

  private:
    void set(float v, bool notify);
    float constrained(float v) const;
    void setFromPointer(glm::vec2 position);
    void updateVisuals() const;

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
};

}  // namespace engine
