/*
 * Stands the preview racer on its platform and moves the pair between the shown and hidden places.
 * update() waits for a physics step after the component is enabled, then calls resetPos once and
 * again on each height change it sees. onEnable restarts that cycle.
 */
#include "game/creator/preview_racer_animation.h"

#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "game/racer/player_attributes.h"

namespace game {

void PreviewRacerAnimation::resetPos() {
    if (!bodyT)
        return;
    const glm::vec3 up = transform().up();
    // Lifting first lets the ray start above the ground even if the foot had sunk in a little. A
    // foot 0.3 below the ground is 0.7 above it after the lift, so the body ends 1 - 0.7 = 0.3
    // higher.
    bodyT->transform().setPosition(bodyT->transform().position() + up);
    float d = 0.0f;
    if (footT) {
        if (engine::PhysicsWorld* physics = services().physics) {
            const engine::Transform& foot = footT->transform();
            if (auto hit = physics->raycast(foot.position(), -foot.up()))
                d = hit->distance;
        }
    }
    bodyT->transform().setPosition(bodyT->transform().position() - up * d);
}

void PreviewRacerAnimation::setVisibility(bool visible) {
    const engine::Ref<engine::GameObject>& loc = visible ? visibleLoc : invisibleLoc;
    if (!bodyT || !loc)
        return;
    bodyT->transform().setPosition(loc->transform().position());
    if (platformT)
        platformT->transform().setPosition(bodyT->transform().position());
}

void PreviewRacerAnimation::update() {
    engine::PhysicsWorld* physics = services().physics;
    if (!bodyT || !physics)
        return;
    // The stand's collider joins the world at the first physics step after the stage shows.
    if (firstSeenStep_ < 0)
        firstSeenStep_ = physics->stepCount();
    // If the component first sees step 40, it places the racer at step 41 or later.
    if (physics->stepCount() <= firstSeenStep_)
        return;
    const auto att = bodyT->getComponent<PlayerAttributes>();
    const float height = att ? att->height : 0.0f;
    // Exact comparison works because placedHeight_ is a plain copy of the last height used.
    if (placed_ && height == placedHeight_)
        return;
    placed_ = true;
    placedHeight_ = height;
    resetPos();
}

void PreviewRacerAnimation::onEnable() {
    placed_ = false;
    firstSeenStep_ = -1;
}

void PreviewRacerAnimation::remapRefs(const engine::RefRemap& remap) {
    remap.remap(bodyT);
    remap.remap(footT);
    remap.remap(platformT);
    remap.remap(visibleLoc);
    remap.remap(invisibleLoc);
}

}  // namespace game
