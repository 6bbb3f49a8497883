/*
 * Polls the slider in each late update and rewrites the text only when the percentage label has
 * changed.
 */
#include "game/ui/slider_value_label.h"

#include "engine/text/number_text.h"

namespace game {

std::string SliderValueLabel::labelFor(float normalized) {
    // 0.5 becomes 50, printed without decimals.
    return engine::fixed(normalized * 100.0f, 0) + "%";
}

void SliderValueLabel::lateUpdate() {
    if (!slider || !text)
        return;
    const std::string label = labelFor(slider->normalizedValue());
    if (text->text != label)
        text->text = label;
}

void SliderValueLabel::remapRefs(const engine::RefRemap& remap) {
    remap.remap(slider);
    remap.remap(text);
}

}  // namespace game
