#include "game/locomotion/orientation_controller.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/anim/euler_parts.h"
#include "engine/core/math3d.h"
#include "engine/physics/rigid_body.h"
#include "game/locomotion/player_animation_v2.h"

namespace game {

void OrientationController::start() {
    recordCentres();
}

void OrientationController::recordCentres() {
    centresRecorded_ = true;
    if (sphere1) {
        sphere1_pos = sphere1->transform().position();
    }
    if (sphere2) {
        sphere2_pos = sphere2->transform().position();
    }
    sphere1_z = sphere1_pos.z;
    sphere2_z = sphere2_pos.z;
    sphere1_x = sphere1_pos.x;
}

void OrientationController::updateOrientation(bool enforcePosition) {
    checkOrientationPosition();
    if (!sphere) {
        return;
    }
    const glm::vec3 p = racer().position();
    const glm::vec3 c = sphere->transform().position();
    if (enforcePosition && rb) {
        const float dx = p.x - c.x;
        const float dz = p.z - c.z;
        const float d = std::sqrt(dx * dx + 0.0f + dz * dz);
        if (d > distance) {
            rb->addForce(racer().right() * -LANE_FORCE);  // towards the inside
        } else if (d < distance - LANE_BAND) {
            rb->addForce(racer().right() * LANE_FORCE);  // towards the outside
        }
    }
    sphere->transform().lookAt(glm::vec3(p.x, 0.0f, p.z));
    updatePlayerRotation();
}

void OrientationController::checkOrientationPosition() {
    if (!centresRecorded_) {
        recordCentres();
    }
    const glm::vec3 p = racer().position();
    if (p.z <= sphere2_z) {
        sphere = sphere2;
        trackSegment = SEGMENT_BEND_2;
    } else if (p.z > sphere1_z) {
        sphere = sphere1;
        trackSegment = SEGMENT_BEND_1;
    } else if (sphere) {
        // Just left a bend: onto the straight lane line, without sideways speed. A racer whose
        // lane radius has not been measured yet (set-up of a start on a straight) stays where
        // it stands: its lane line is not known, and x = centre would put it off the track.
        sphere = {};
        const glm::vec3 q = adjustForStraight(p.x, p.y, p.z);
        if (distance > 0.0f) {
            moveTo(q);
        }
        trackSegment = q.x > sphere1_x ? SEGMENT_HOME_STRAIGHT : SEGMENT_BACK_STRAIGHT;
    }
}

void OrientationController::updatePlayerRotation() {
    if (!sphere) {
        return;
    }
    engine::Transform& centre = sphere->transform();
    centre.rotate(engine::VEC_UP, -90.0f, engine::Space::Self);
    if (animation) {
        animation->turnTowardsY(engine::eulerY(centre.rotation()));
    }
}

glm::vec3 OrientationController::adjustForStraight(float pos_x, float pos_y, float pos_z) {
    if (rb) {
        glm::vec3 v = rb->velocity();
        v.x = 0.0f;
        rb->setVelocity(v);
    }
    const float x = pos_x > sphere1_x ? sphere1_x + distance : sphere1_x - distance;
    return {x, pos_y, pos_z};
}

void OrientationController::initRotations() {
    // On a straight (sphere cleared by the set-up's classification) the lane radius is
    // measured from the bend the racer is next to: the start lines on straights lie at a
    // bend's end.
    engine::Ref<engine::GameObject> centre = sphere;
    if (!centre) {
        const float z = racer().position().z;
        centre = std::abs(z - sphere1_z) <= std::abs(z - sphere2_z) ? sphere1 : sphere2;
    }
    if (centre) {
        distance = glm::length(centre->transform().position() - racer().position());
    }
}

void OrientationController::moveTo(glm::vec3 q) {
    if (rb) {
        rb->setPosition(q);
    } else {
        racer().setPosition(q);
    }
}

void OrientationController::remapRefs(const engine::RefRemap& remap) {
    remap.remap(animation);
    remap.remap(rb);
    remap.remap(sphere);
    remap.remap(sphere1);
    remap.remap(sphere2);
}

}  // namespace game
