/*
 * Combines, for one object, the flags and alphas of the canvas groups on it and on its ancestors.
 * Each static query starts from a neutral value (1 or true) and folds it over the same upward
 * walk, so an object without groups keeps that value. Nothing is cached: a changed group counts at
 * the next query.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {
namespace {

// Calls visit(group) for every enabled group that governs `object`, nearest first.
template <class F>
void forEachGroup(const GameObject& object, F&& visit) {
    // Raw walk: this runs for every selectable and every hit test each frame.
    for (const GameObject* o = &object; o != nullptr; o = o->parentObject()) {
        bool stop = false;
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            const auto* g = detail::componentAs<const CanvasGroup>(&o->componentAt(i));
            if (g != nullptr && g->enabled()) {
                visit(*g);
                // Only noted here, so further groups on the same object still count; the walk ends
                // before the parent.
                stop = stop || g->ignoreParentGroups;
            }
        }
        if (stop) {
            return;
        }
    }
}

}  // namespace

void CanvasGroup::setAlpha(float a) {
    // NaN would pass through clamp, whose comparisons it fails, and spoil the alpha products, so
    // it becomes 0.
    alpha_ = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
}

float CanvasGroup::alphaAt(const GameObject& object) {
    float alpha = 1.0f;
    forEachGroup(object, [&](const CanvasGroup& g) { alpha *= g.alpha(); });
    return alpha;
}

bool CanvasGroup::interactableAt(const GameObject& object) {
    bool interactable = true;
    forEachGroup(object,
                 [&](const CanvasGroup& g) { interactable = interactable && g.interactable; });
    return interactable;
}

bool CanvasGroup::receivesPointerAt(const GameObject& object) {
    bool blocks = true;
    float alpha = 1.0f;
    forEachGroup(object, [&](const CanvasGroup& g) {
        blocks = blocks && g.blocksRaycasts;
        alpha *= g.alpha();
    });
    return blocks && alpha > 0.0f;
}

}  // namespace engine
