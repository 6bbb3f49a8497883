#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/ref.h"

namespace engine {

class Collider;
class GameObject;
class RigidBody;

/// One collider pair's contact, as passed to onCollisionEnter / Stay / Exit of the components
/// on the object of `thisCollider`. `collider`, `gameObject`, `rigidbody` and `otherTag` are
/// the OTHER side. Valid for the duration of the call (copy what you keep).
struct Collision {
    /// The other collider (may turn null if it is destroyed later).
    Ref<Collider> collider;
    /// The other collider's object.
    Ref<GameObject> gameObject;
    /// The rigid body the other collider belongs to (null for a static collider).
    Ref<RigidBody> rigidbody;
    /// The receiving side's own collider (e.g. the foot).
    Ref<Collider> thisCollider;
    /// Tag of the other collider's object at the time of the step ("Ground", ...).
    std::string otherTag;
    /// World point of the deepest contact point of the pair (zero for an exit).
    glm::vec3 point{0.0f};
    /// World normal at `point`, pointing from the other collider towards this one (a foot on
    /// flat ground gets (0, 1, 0)); zero for an exit.
    glm::vec3 normal{0.0f};
    /// Signed distance at `point` (negative = penetration), metres.
    float separation = 0.0f;
    /// Velocity of this side's body minus the other's at the end of the step (m/s).
    glm::vec3 relativeVelocity{0.0f};
    /// Contact points of the pair this step (0 for an exit).
    int contactCount = 0;
};

}  // namespace engine
