#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

namespace engine {

float Canvas::scaleFactorFor(glm::vec2 window, glm::vec2 reference, float match) {
    if (window.x <= 0.0f || window.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f) {
        return 1.0f;
    }
    const float logWidth = std::log2(window.x / reference.x);
    const float logHeight = std::log2(window.y / reference.y);
    const float t = std::clamp(match, 0.0f, 1.0f);
    return std::exp2(logWidth + (logHeight - logWidth) * t);
}

void Canvas::setWindowSize(glm::vec2 pixels) {
    windowSize_ = pixels;
    applyToTransform();
}

float Canvas::scaleFactor() const {
    return scaleFactorFor(windowSize_, referenceResolution, matchWidthOrHeight);
}

Rect Canvas::canvasRect() const {
    const glm::vec2 size = windowSize_ / scaleFactor();
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

bool Canvas::isRootCanvas() const {
    const Ref<GameObject> parent = object().parent();
    return !parent || !parent->getComponentInParent<Canvas>();
}

Ref<Canvas> Canvas::rootCanvasOf(const GameObject& object) {
    Ref<Canvas> found;
    for (Ref<GameObject> o = object.ref(); o; o = o->parent()) {
        if (const Ref<Canvas> c = o->getComponent<Canvas>()) {
            found = c;
        }
    }
    return found;
}

Ref<Canvas> Canvas::rootCanvas() const {
    return rootCanvasOf(object());
}

bool Canvas::isLayer() const {
    return isActiveAndEnabled() && (overrideSorting || isRootCanvas());
}

std::vector<Ref<Canvas>> Canvas::layersInDrawOrder(const std::vector<Ref<Canvas>>& canvases) {
    std::vector<Ref<Canvas>> layers;
    for (const Ref<Canvas>& c : canvases) {
        if (c && c->isLayer()) {
            layers.push_back(c);
        }
    }
    std::stable_sort(layers.begin(), layers.end(), [](const Ref<Canvas>& a, const Ref<Canvas>& b) {
        return a->sortOrder < b->sortOrder;
    });
    return layers;
}

namespace {

void collectGraphics(const GameObject& node, const GameObject& layerRoot,
                     std::vector<Ref<Graphic>>& out) {
    if (!node.activeInHierarchy()) {
        return;
    }
    if (&node != &layerRoot) {
        const Ref<Canvas> own = node.getComponent<Canvas>();
        if (own && own->isLayer()) {
            return;  // drawn as a layer of its own
        }
    }
    for (const Ref<Graphic>& g : node.getComponents<Graphic>()) {
        if (g->enabled()) {
            out.push_back(g);
        }
    }
    for (const Ref<GameObject>& child : node.children()) {
        collectGraphics(*child, layerRoot, out);
    }
}

}  // namespace

std::vector<Ref<Graphic>> Canvas::graphicsInDrawOrder() const {
    std::vector<Ref<Graphic>> out;
    collectGraphics(object(), object(), out);
    return out;
}

const TextMetrics& Canvas::textMetrics() const {
    return textMetrics_ != nullptr ? *textMetrics_ : TextMetrics::estimate();
}

void Canvas::applyToTransform() const {
    if (!isRootCanvas()) {
        return;
    }
    const float s = scaleFactor();
    Transform& t = transform();
    t.localPosition = {windowSize_.x * 0.5f, windowSize_.y * 0.5f, t.localPosition.z};
    t.localScale = {s, s, 1.0f};
}

}  // namespace engine
