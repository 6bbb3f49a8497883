#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace game {

/// Shows a slider's value beside it as a percentage of its range ("50%"), whether a person
/// drags it or the settings set it.
class SliderValueLabel final : public engine::Cloneable<SliderValueLabel> {
  public:
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> text;

    /// The label for a slider at `normalized` (0..1) of its range.
    static std::string labelFor(float normalized);

    void lateUpdate() override;
    void remapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
