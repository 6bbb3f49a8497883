#pragma once

#include <cstdint>
#include <functional>

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/ui/rect.h"
#include "engine/ui/text_metrics.h"

namespace engine {

/// The root of a UI tree. A root canvas (no canvas above it) covers the window: it is laid
/// out at a reference resolution and scaled to the window size, so a layout made for
/// 1920 × 1080 keeps its proportions at any size. The scale factor blends the width and
/// height ratios geometrically: 2^lerp(log2(w / 1920), log2(h / 1080), matchWidthOrHeight),
/// with matchWidthOrHeight 0.5 by default; in Expand mode it is the smaller of the two ratios,
/// so the canvas is never smaller than the reference in either direction and a layout made
/// for the reference fits whole in any window. The canvas object's Transform is kept at the
/// window's centre (pixels) with that scale as its local scale, so the world position of
/// anything under it is in window pixels and localScale.x converts pixels to canvas units.
///
/// Among root canvases a higher sortOrder is drawn (and hit) on top; at equal order the one
/// made later is on top. A canvas nested under another is part of it, unless overrideSorting
/// makes it a layer of its own with its own sortOrder.
class Graphic;

class Canvas final : public Cloneable<Canvas> {
  public:
    static constexpr float REFERENCE_WIDTH = 1920.0f;
    static constexpr float REFERENCE_HEIGHT = 1080.0f;

    enum class ScaleMode { MatchWidthOrHeight, Expand };

    glm::vec2 referenceResolution{REFERENCE_WIDTH, REFERENCE_HEIGHT};
    ScaleMode scaleMode = ScaleMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;  ///< 0: width decides, 1: height decides
    int sortOrder = 0;
    bool overrideSorting = false;  ///< nested canvases only

    /// The window size in pixels; until set, the reference resolution (scale 1).
    glm::vec2 windowSize() const { return windowSize_; }
    void setWindowSize(glm::vec2 pixels);

    /// Window pixels per canvas unit.
    float scaleFactor() const;
    /// The canvas's rectangle in canvas units, centred on its origin.
    Rect canvasRect() const;
    /// A window pixel position (bottom-left origin) in canvas units from the bottom-left.
    glm::vec2 screenToCanvas(glm::vec2 pixels) const { return pixels / scaleFactor(); }

    /// True when no canvas is above this one.
    bool isRootCanvas() const;
    /// The root canvas this one belongs to (itself when root).
    Ref<Canvas> rootCanvas() const;
    /// The root canvas above (or on) `object`; null when it is not under a canvas.
    static Ref<Canvas> rootCanvasOf(const GameObject& object);

    /// A layer is drawn and hit as a whole: an active, enabled root canvas, or a nested one
    /// with overrideSorting.
    bool isLayer() const;
    /// The layers among `canvases`, bottom first (by sortOrder; at equal order in the order
    /// given, which for Scene::findComponents is the order they were made).
    static std::vector<Ref<Canvas>> layersInDrawOrder(const std::vector<Ref<Canvas>>& canvases);
    /// The enabled graphics on active objects of this layer, in the order they are drawn:
    /// depth-first, a parent before its children, children in order; nested layers left out.
    std::vector<Ref<Graphic>> graphicsInDrawOrder() const;
    /// The last drawn of graphicsInDrawOrder() for which `accept` holds (null when none),
    /// walking from the top without building the list; `accept` must leave the hierarchy,
    /// active flags and enabled flags as they are.
    Ref<Graphic> lastDrawnWhere(const std::function<bool(const Graphic&)>& accept) const;

    /// The glyph widths texts under this canvas are measured with (the built-in estimate
    /// unless a renderer hands its own, which must outlive the canvas's use of it).
    const TextMetrics& textMetrics() const;
    void setTextMetrics(const TextMetrics* metrics) { textMetrics_ = metrics; }

    /// A root canvas: writes the window centre and the scale into the object's Transform.
    void applyToTransform() const;

    void awake() override { applyToTransform(); }

    /// The scale factor for a window, reference resolution and match (positive sizes).
    static float scaleFactorFor(glm::vec2 window, glm::vec2 reference, float match);
    /// The Expand mode's scale factor: the smaller of the width and height ratios.
    static float expandScaleFactorFor(glm::vec2 window, glm::vec2 reference);

  private:
    // The layer's subtree from the top down (the reverse of the draw order) as of the scene's
    // component and hierarchy versions: each object's entry, then its children's (last child
    // first), then its own graphics (last first). Hit testing and drawing walk this every
    // frame; active, enabled and layer flags are read at each use, and an object that is off
    // or a layer of its own is jumped over with all it holds.
    struct DrawList {
        struct Entry {
            const GameObject* object = nullptr;
            const Graphic* graphic = nullptr;  ///< null: the object's own entry
            const Canvas* canvas = nullptr;    ///< an object's first canvas, below the root
            std::size_t end = 0;               ///< an object's entry: one past what it holds
        };
        std::vector<Entry> entries;
        std::uint64_t componentVersion = 0;
        std::uint64_t hierarchyVersion = 0;
        bool valid = false;

        DrawList() = default;
        // A cloned canvas caches nothing: the entries are its source's.
        DrawList(const DrawList&) {}
        DrawList& operator=(const DrawList&) {
            *this = DrawList();
            return *this;
        }
        DrawList(DrawList&&) = default;
        DrawList& operator=(DrawList&&) = default;
    };
    const DrawList& drawList() const;
    /// The drawn graphics from the top down until `visit` returns true; that one, or null.
    const Graphic* scanFromTop(const std::function<bool(const Graphic&)>& visit) const;

    glm::vec2 windowSize_{REFERENCE_WIDTH, REFERENCE_HEIGHT};
    const TextMetrics* textMetrics_ = nullptr;
    mutable DrawList drawList_;
};

}  // namespace engine
