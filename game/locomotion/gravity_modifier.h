#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class RigidBody;
}

namespace game {

/// Pulls its rigid body down harder than the world's gravity, so a runner does not float
/// between two foot contacts.
class GravityModifier : public engine::Cloneable<GravityModifier> {
  public:
    /// The body pulled down. Template.
    engine::Ref<engine::RigidBody> rb;
    /// Extra downward force is 10 × magnitude (force units, every physics step). Template.
    float magnitude = 0.0f;

    void fixedUpdate() override;
    void remapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
