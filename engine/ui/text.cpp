/*
 * Works out what a text shows, the size it needs and the colour behind it. preferredSize measures
 * the output of runs(), so markup tags take up no width.
 */
#include "engine/ui/text.h"

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace engine {

glm::vec4 Text::backdropColor() const {
    for (Ref<GameObject> o = object().ref(); o; o = o->parent()) {
        // The walk ends at the nearest canvas before its own object's image is looked at; disabled
        // or fully transparent images are passed over.
        if (o->getComponent<Canvas>())
            break;
        const Ref<Image> image = o->getComponent<Image>();
        if (image && image->enabled()) {
            const glm::vec4 c = image->drawColor();
            if (c.a > 0.0f)
                return c;
        }
    }
    return glm::vec4(0.0f);
}

std::vector<TextRun> Text::runs() const {
    if (supportRichText) {
        return RichText::parse(text, color);
    }
    if (text.empty()) {
        return {};
    }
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
