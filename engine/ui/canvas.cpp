/*
 * Fits a UI tree to the window and settles what is drawn over what. The window size and scale
 * settings give one factor, which applyToTransform() writes into a root canvas's Transform and
 * canvasRect() divides by. Drawing and hit testing share one cached top-down list, rebuilt by
 * drawList() when the scene's component or hierarchy version changes; scanFromTop() walks it and
 * reads the active, enabled and layer flags afresh each time.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/graphic.h"

namespace engine {

// Blends the ratios as logarithms, so half the width and twice the height cancel out at match 0.5.
// A 960 × 1080 window against 1920 × 1080 gives -1 and 0, so at 0.5 the factor is 2^-0.5, about
// 0.707. Sizes of zero or less have no usable logarithm and give 1.
float Canvas::scaleFactorFor(glm::vec2 window, glm::vec2 reference, float match) {
    if (window.x <= 0.0f || window.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f) {
        return 1.0f;
    }
    const float logWidth = std::log2(window.x / reference.x);
    const float logHeight = std::log2(window.y / reference.y);
    const float t = std::clamp(match, 0.0f, 1.0f);
    return std::exp2(logWidth + (logHeight - logWidth) * t);
}

float Canvas::expandScaleFactorFor(glm::vec2 window, glm::vec2 reference) {
    if (window.x <= 0.0f || window.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f) {
        return 1.0f;
    }
    // 960 × 1080 against 1920 × 1080 gives 0.5, which makes canvasRect() 1920 × 2160: the spare
    // height becomes extra canvas.
    return std::min(window.x / reference.x, window.y / reference.y);
}

void Canvas::setWindowSize(glm::vec2 pixels) {
    windowSize_ = pixels;
    applyToTransform();
}

float Canvas::scaleFactor() const {
    if (scaleMode == ScaleMode::Expand) {
        return expandScaleFactorFor(windowSize_, referenceResolution);
    }
    return scaleFactorFor(windowSize_, referenceResolution, matchWidthOrHeight);
}

Rect Canvas::canvasRect() const {
    const glm::vec2 size = windowSize_ / scaleFactor();
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

bool Canvas::isRootCanvas() const {
    const Ref<GameObject> parent = object().parent();
    // The search starts at the parent, since from this object it would find this very canvas.
    return !parent || !parent->getComponentInParent<Canvas>();
}

Ref<Canvas> Canvas::rootCanvasOf(const GameObject& object) {
    Ref<Canvas> found;
    for (Ref<GameObject> o = object.ref(); o; o = o->parent()) {
        if (const Ref<Canvas> c = o->getComponent<Canvas>()) {
            // Overwritten on the way up, so the outermost canvas wins.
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

// The first canvas on `node` (the one getComponent finds), null when none.
const Canvas* canvasOn(const GameObject& node) {
    for (std::size_t i = 0; i < node.componentCount(); ++i) {
        if (const auto* c = detail::componentAs<const Canvas>(&node.componentAt(i))) {
            return c;
        }
    }
    return nullptr;
}

}  // namespace

const Canvas::DrawList& Canvas::drawList() const {
    const Scene& scene = object().scene();
    DrawList& list = drawList_;
    if (list.valid && list.componentVersion == scene.componentSetVersion() &&
        list.hierarchyVersion == scene.hierarchyVersion()) {
        return list;
    }
    list.entries.clear();
    const auto walk = [&](const auto& self, const GameObject& node) -> void {
        const std::size_t at = list.entries.size();
        DrawList::Entry own;
        own.object = &node;
        // Stays null for this canvas's own object; otherwise scanFromTop() would take the layer
        // itself for a nested one and skip the whole list.
        own.canvas = &node != &object() ? canvasOn(node) : nullptr;
        list.entries.push_back(own);
        // Children go in last to first, then the object's own graphics. If A holds children B and
        // C and each has one graphic, the entries are A, C, C's graphic, B, B's graphic, A's
        // graphic; backwards, the graphics read A, B, C.
        for (std::size_t i = node.childCount(); i-- > 0;) {
            self(self, node.childObject(i));
        }
        for (std::size_t i = node.componentCount(); i-- > 0;) {
            if (const auto* g = dynamic_cast<const Graphic*>(&node.componentAt(i))) {
                DrawList::Entry e;
                e.object = &node;
                e.graphic = g;
                list.entries.push_back(e);
            }
        }
        // Set through the index because the pushes below may have moved the storage. In that
        // example A ends at 6 and C at 3.
        list.entries[at].end = list.entries.size();
    };
    walk(walk, object());
    list.componentVersion = scene.componentSetVersion();
    list.hierarchyVersion = scene.hierarchyVersion();
    list.valid = true;
    return list;
}

const Graphic* Canvas::scanFromTop(const std::function<bool(const Graphic&)>& visit) const {
    const std::vector<DrawList::Entry>& entries = drawList().entries;
    for (std::size_t i = 0; i < entries.size();) {
        const DrawList::Entry& e = entries[i];
        if (e.graphic == nullptr) {
            // An inactive object hides all under it; a nested layer draws its own.
            const bool skip =
                !e.object->activeInHierarchy() || (e.canvas != nullptr && e.canvas->isLayer());
            // Going to `end` passes over the object's children and its own graphics together.
            i = skip ? e.end : i + 1;
            continue;
        }
        if (e.graphic->enabled() && visit(*e.graphic)) {
            return e.graphic;
        }
        ++i;
    }
    return nullptr;
}

std::vector<Ref<Graphic>> Canvas::graphicsInDrawOrder() const {
    std::vector<Ref<Graphic>> out;
    scanFromTop([&out](const Graphic& g) {
        out.push_back(g.selfRef<Graphic>());
        return false;
    });
    std::reverse(out.begin(), out.end());
    return out;
}

Ref<Graphic> Canvas::lastDrawnWhere(const std::function<bool(const Graphic&)>& accept) const {
    const Graphic* g = scanFromTop(accept);
    return g != nullptr ? g->selfRef<Graphic>() : Ref<Graphic>();
}

const TextMetrics& Canvas::textMetrics() const {
    return textMetrics_ != nullptr ? *textMetrics_ : TextMetrics::estimate();
}

// The scale settings are plain fields, so a change to them reaches the Transform only when this
// runs again. The z position is kept.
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
