/*
 * Supplies a Text's content as styled runs, as plain text or as a measured size, with markup read
 * or left literal according to supportRichText.
 */
#include "engine/ui/text.h"

#include "engine/ui/canvas.h"

namespace engine {

std::vector<TextRun> Text::runs() const {
    if (supportRichText) {
        return RichText::parse(text, color);
    }
    if (text.empty()) {
        return {};
    }
    // The run's size stays 0, so measuring falls back to fontSize.
    return {TextRun{text, color}};
}

std::string Text::plainText() const {
    return supportRichText ? RichText::plainText(text) : text;
}

glm::vec2 Text::preferredSize() const {
    const Ref<Canvas> c = canvas();
    const TextMetrics& metrics = c ? c->textMetrics() : TextMetrics::estimate();
    return metrics.measure(runs(), static_cast<float>(fontSize));
}

}  // namespace engine
