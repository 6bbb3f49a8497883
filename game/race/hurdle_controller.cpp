/*
 * Lets a collider strike the hurdle once: its first contact is reported here, and its pairs with
 * the hurdle's three parts are then ignored.
 */
#include "game/race/hurdle_controller.h"

#include "engine/core/services.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"

namespace game {

void HurdleController::onCollisionEnter(const engine::Collision& collision) {
    if (collision.otherTag == "Ground") {
        return;
    }
    engine::PhysicsWorld* physics = services().physics;
    if (physics == nullptr) {
        return;
    }
    // All three pairs are switched off, whichever part was hit, so the collider cannot catch on
    // another.
    for (const auto& own : {barCollider, stickCollider_right, stickCollider_left}) {
        physics->ignoreCollision(collision.collider, own);
    }
}

void HurdleController::remapRefs(const engine::RefRemap& remap) {
    remap.remap(barCollider);
    remap.remap(stickCollider_right);
    remap.remap(stickCollider_left);
}

}  // namespace game
