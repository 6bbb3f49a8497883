/*
 * Pushes from the physics step, so the pull does not depend on the frame rate; without a body
 * nothing happens.
 */
#include "game/locomotion/gravity_modifier.h"

#include "engine/core/math3d.h"
#include "engine/physics/rigid_body.h"

namespace game {

void GravityModifier::fixedUpdate() {
    if (rb) {
        rb->addForce(-engine::VEC_UP * 10.0f * magnitude);
    }
}

void GravityModifier::remapRefs(const engine::RefRemap& remap) {
    remap.remap(rb);
}

}  // namespace game
