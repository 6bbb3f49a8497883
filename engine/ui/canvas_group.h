#pragma once

#include "engine/core/component.h"

namespace engine {

/// Fades, disables or makes click-through a whole UI subtree. The effective alpha of a
/// graphic is the product of the alphas of the enabled groups on it and above it (up to and
/// including a group with ignoreParentGroups); `interactable` and `blocksRaycasts` combine the
/// same way with "and".
///
/// A subtree takes pointer input only while every group on the way blocks raycasts and its
/// effective alpha is above 0: a fully transparent overlay never swallows clicks, whatever
/// its blocksRaycasts flag says.
class CanvasGroup final : public Cloneable<CanvasGroup> {
  public:
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float alpha() const { return alpha_; }
    /// Kept within [0, 1].
    void setAlpha(float a);

    /// Effective alpha at `object` (1 with no group above it).
    static float alphaAt(const GameObject& object);
    /// False when a group on or above `object` is not interactable.
    static bool interactableAt(const GameObject& object);
    /// True when pointer input may hit graphics on `object` (see the class comment).
    static bool receivesPointerAt(const GameObject& object);

  private:
    float alpha_ = 1.0f;
};

}  // namespace engine
