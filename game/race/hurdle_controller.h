#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Collider;
}

namespace game {

/// Track furniture that gives way after the first hit: the first contact with anything but
/// the ground is a real collision; from then on that collider passes through the hurdle.
class HurdleController : public engine::Cloneable<HurdleController> {
  public:
    /// The colliders of the top bar and the two uprights (on the hurdle's own object, where
    /// the contacts are reported).
    engine::Ref<engine::Collider> barCollider;
    engine::Ref<engine::Collider> stickCollider_right;
    engine::Ref<engine::Collider> stickCollider_left;

    /// A contact with an object not tagged "Ground": the physics ignores every further
    /// contact between that collider and each of the three. Needs the physics service.
    void onCollisionEnter(const engine::Collision& collision) override;
    void remapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
