#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace engine {

class PhysicsWorld;

namespace detail {
struct BodyRecord;
}

/// How RigidBody::addForce / addTorque take their argument.
enum class ForceMode {
    Force,           ///< N, continuous: v += F / m × step at the next step
    Acceleration,    ///< m/s², continuous: v += a × step at the next step (mass ignored)
    Impulse,         ///< N·s, at once: v += J / m
    VelocityChange,  ///< m/s, at once: v += dv (mass ignored)
};

/// A simulated body on a GameObject. Its colliders are the colliders on its object and its
/// descendants (down to the next RigidBody). After every step the object's Transform is
/// written from the body; a Transform changed by code is pushed to the body (a teleport that
/// keeps the velocity) before the next step. The centre of mass is the object's origin.
///
/// Takes part while enabled on an active object of a scene with a PhysicsWorld; velocity is
/// kept while it is out of the world (deactivated) and restored when it comes back. Fields
/// are read at every step.
class RigidBody : public Cloneable<RigidBody> {
  public:
    RigidBody() = default;
    /// Clone support: copies the fields, velocities and pending forces; the copy is in no world.
    RigidBody(const RigidBody& other);
    ~RigidBody() override;

    /// kg; values below 1e-6 (or not finite) count as 1e-6.
    float mass = 1.0f;
    /// Linear drag, 1/s: each step v *= max(0, 1 - drag × step). 0 = none.
    float drag = 0.0f;
    /// Angular drag, 1/s, the same way on the angular velocity.
    float angularDrag = 0.05f;
    /// The world's gravity accelerates this body.
    bool useGravity = true;
    /// Moved only by code (its Transform, movePosition); pushes dynamic bodies, is not pushed.
    bool isKinematic = false;
    /// Rotation locks on all three axes: physics never rotates the body (contacts, torques and
    /// off-centre forces give it no spin); code sets its rotation through the Transform or
    /// setRotation, and the body's rotation is never written back over it.
    bool freezeRotation = false;
    /// The body may fall asleep when it rests (below both sleep velocities for 2 s).
    bool canSleep = true;
    /// m/s and rad/s below which a resting body counts as still.
    float sleepVelocity = 0.1f;
    float sleepAngularVelocity = 0.1f;

    /// World linear velocity, m/s.
    glm::vec3 velocity() const;
    /// Sets it at once (wakes the body).
    void setVelocity(glm::vec3 v);
    /// World angular velocity, rad/s (zero while freezeRotation).
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(glm::vec3 w);

    /// Force / Acceleration: added to this step's sum, applied at the next step as
    /// v += (ΣF / m + Σa) × step (several in one step add; cleared after the step).
    /// Impulse / VelocityChange: applied at once. Wakes the body. Ignored on kinematic bodies.
    void addForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    /// addForce(impulse, ForceMode::Impulse): v += J / m at once.
    void addImpulse(glm::vec3 impulse) { addForce(impulse, ForceMode::Impulse); }
    /// Torque in N·m (Force / Impulse use the inertia; Acceleration / VelocityChange do not).
    /// Ignored while freezeRotation.
    void addTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    /// A force at a world point: the force as addForce, plus the torque (point - position) × F.
    void addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint,
                            ForceMode mode = ForceMode::Force);
    /// Sum of the continuous forces added since the last step (N), accelerations excluded.
    glm::vec3 pendingForce() const { return pendingForce_; }

    /// The body's world position and rotation (its object's, as of now).
    glm::vec3 position() const;
    glm::quat rotation() const;
    /// Teleports at once: the object's Transform and the body (velocity kept).
    void setPosition(glm::vec3 p);
    void setRotation(const glm::quat& q);
    /// Moves to `p` during the next step: a kinematic body sweeps there with the matching
    /// velocity (and pushes what it meets); a dynamic body is teleported before the step.
    void movePosition(glm::vec3 p);
    void moveRotation(const glm::quat& q);

    bool isSleeping() const;
    /// Puts the body to sleep now (it wakes when touched, pushed or moved).
    void sleep();
    void wakeUp();
    /// True while the body takes part in a physics world.
    bool inWorld() const { return record_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    detail::BodyRecord* record_ = nullptr;
    // Kept while out of the world, the world's copy while in it.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    glm::vec3 pendingForce_{0.0f};
    glm::vec3 pendingAcceleration_{0.0f};
    glm::vec3 pendingTorque_{0.0f};
    glm::vec3 pendingAngularAcceleration_{0.0f};
};

}  // namespace engine
