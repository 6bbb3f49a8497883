#include "engine/ui/canvas_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace engine {
namespace {

// Calls visit(group) for every enabled group that governs `object`, nearest first.
template <class F>
void forEachGroup(const GameObject& object, F&& visit) {
    for (Ref<GameObject> o = object.ref(); o; o = o->parent()) {
        bool stop = false;
        for (const Ref<CanvasGroup>& g : o->getComponents<CanvasGroup>()) {
            if (g->enabled()) {
                visit(*g);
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
