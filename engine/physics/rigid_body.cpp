/*
 * Gives a game object's body its velocities, forces, teleports and sleep control, whether or not
 * it is in a physics world. While `record_` is set, velocities are read from and written to the
 * Bullet body; otherwise the component's own fields hold them. Continuous forces and torques only
 * add up here, whereas impulses and velocity changes act at once. Position and rotation come from
 * the Transform, which setPosition and setRotation change before syncing the body.
 */
#include "engine/physics/rigid_body.h"

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

using detail::toBt;
using detail::toGlm;

// Velocities are copied through the getters, since the fields may be out of date while `other` is
// simulated. `world_` and `record_` keep their null defaults, so the copy never shares the other's
// Bullet body.
RigidBody::RigidBody(const RigidBody& other)
    : Cloneable<RigidBody>(other),
      mass(other.mass),
      drag(other.drag),
      angularDrag(other.angularDrag),
      useGravity(other.useGravity),
      isKinematic(other.isKinematic),
      freezeRotation(other.freezeRotation),
      canSleep(other.canSleep),
      sleepVelocity(other.sleepVelocity),
      sleepAngularVelocity(other.sleepAngularVelocity),
      velocity_(other.velocity()),
      angularVelocity_(other.angularVelocity()),
      pendingForce_(other.pendingForce_),
      pendingAcceleration_(other.pendingAcceleration_),
      pendingTorque_(other.pendingTorque_),
      pendingAngularAcceleration_(other.pendingAngularAcceleration_) {}

// The world's record points back at this component, so it has to be removed before the component
// goes away.
RigidBody::~RigidBody() {
    if (world_ != nullptr)
        world_->impl_->removeBody(*this);
}

void RigidBody::onEnable() {
    if (world_ == nullptr)
        if (PhysicsWorld* w = services().physics)
            w->impl_->addBody(*this);
}

void RigidBody::onDisable() {
    // Forces gathered before disabling must not act when the body is enabled again.
    pendingForce_ = pendingAcceleration_ = glm::vec3(0.0f);
    pendingTorque_ = pendingAngularAcceleration_ = glm::vec3(0.0f);
    if (world_ != nullptr)
        world_->impl_->removeBody(*this);
}

glm::vec3 RigidBody::velocity() const {
    return record_ != nullptr ? toGlm(record_->rb->getLinearVelocity()) : velocity_;
}

void RigidBody::setVelocity(glm::vec3 v) {
    if (record_ == nullptr) {
        velocity_ = v;
        return;
    }
    record_->rb->setLinearVelocity(toBt(v));
    // Setting zero leaves a sleeping body asleep.
    if (v != glm::vec3(0.0f))
        record_->rb->activate();
}

glm::vec3 RigidBody::angularVelocity() const {
    return record_ != nullptr ? toGlm(record_->rb->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::setAngularVelocity(glm::vec3 w) {
    // With rotation locked, any request becomes zero, which clears existing spin and wakes
    // nothing.
    if (freezeRotation)
        w = glm::vec3(0.0f);
    if (record_ == nullptr) {
        angularVelocity_ = w;
        return;
    }
    record_->rb->setAngularVelocity(toBt(w));
    if (w != glm::vec3(0.0f))
        record_->rb->activate();
}

namespace {
// Keeps the division in addForce finite: a mass of 0, a negative one or NaN gives 1e-6, while 2
// stays 2, so an impulse of 4 adds 2 m/s.
float safeMass(float m) {
    return std::isfinite(m) && m >= 1e-6f ? m : 1e-6f;
}
}  // namespace

void RigidBody::addForce(glm::vec3 force, ForceMode mode) {
    if (isKinematic)
        return;
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            pendingAcceleration_ += force;
            break;
        case ForceMode::Impulse:
            setVelocity(velocity() + force / safeMass(mass));
            break;
        case ForceMode::VelocityChange:
            setVelocity(velocity() + force);
            break;
    }
    // Wakes the body even if an impulse brought its velocity to exactly zero, where setVelocity
    // does not.
    if (record_ != nullptr)
        record_->rb->activate();
}

void RigidBody::addTorque(glm::vec3 torque, ForceMode mode) {
    if (isKinematic || freezeRotation)
        return;
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += torque;
            break;
        case ForceMode::Acceleration:
            pendingAngularAcceleration_ += torque;
            break;
        case ForceMode::Impulse:
            if (record_ != nullptr) {
                // Bullet applies its own inertia here, unlike VelocityChange, which adds to the
                // spin directly.
                record_->rb->applyTorqueImpulse(toBt(torque));
                record_->rb->activate();
            }
            break;
        case ForceMode::VelocityChange:
            setAngularVelocity(angularVelocity() + torque);
            break;
    }
    if (record_ != nullptr)
        record_->rb->activate();
}

void RigidBody::addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode) {
    addForce(force, mode);
    // The lever arm starts at the object's origin: 10 N along +z applied 1 m along +x gives a
    // torque of (0, -10, 0).
    addTorque(glm::cross(worldPoint - position(), force), mode);
}

glm::vec3 RigidBody::position() const {
    return transform().position();
}

glm::quat RigidBody::rotation() const {
    return transform().rotation();
}

void RigidBody::setPosition(glm::vec3 p) {
    transform().setPosition(p);
    if (record_ != nullptr)
        world_->impl_->syncBodyPose(*record_);
}

void RigidBody::setRotation(const glm::quat& q) {
    transform().setRotation(q);
    if (record_ != nullptr)
        world_->impl_->syncBodyPose(*record_);
}

void RigidBody::movePosition(glm::vec3 p) {
    if (record_ == nullptr) {
        transform().setPosition(p);
        return;
    }
    // Only the target is stored, so position() is unchanged until the step, and a second call
    // before then replaces the first. Rotation has its own flag, so either can be moved alone.
    record_->hasTargetPosition = true;
    record_->targetPosition = p;
    record_->rb->activate();
}

void RigidBody::moveRotation(const glm::quat& q) {
    if (record_ == nullptr) {
        transform().setRotation(q);
        return;
    }
    record_->hasTargetRotation = true;
    record_->targetRotation = q;
    record_->rb->activate();
}

bool RigidBody::isSleeping() const {
    return record_ != nullptr && record_->rb->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::sleep() {
    if (record_ == nullptr)
        return;
    record_->rb->setLinearVelocity(btVector3(0, 0, 0));
    record_->rb->setAngularVelocity(btVector3(0, 0, 0));
    // Forced because Bullet's plain state setter refuses to leave DISABLE_DEACTIVATION.
    record_->rb->forceActivationState(ISLAND_SLEEPING);
}

void RigidBody::wakeUp() {
    if (record_ == nullptr)
        return;
    // activate would set the ordinary active state, from which Bullet may put the body to sleep
    // again. Passing true below also wakes kinematic bodies, which activate otherwise skips.
    if (!canSleep)
        record_->rb->forceActivationState(DISABLE_DEACTIVATION);
    else
        record_->rb->activate(true);
}

}  // namespace engine
