#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace engine {

class PhysicsWorld;
class RigidBody;
struct CollisionMesh;

namespace detail {
struct ColliderRecord;

/// What a collider's shape is, in its object's unscaled local units (the world scales it by
/// the object's lossy scale). Compared between steps: a change rebuilds the shape.
struct ShapeDesc {
    enum class Kind : std::uint8_t { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    glm::vec3 size{1.0f};                       ///< Box: full edge lengths.
    float radius = 0.5f;                        ///< Sphere, Capsule.
    float height = 2.0f;                        ///< Capsule: total height, caps included.
    int direction = 1;                          ///< Capsule axis: 0 = x, 1 = y, 2 = z.
    std::shared_ptr<const CollisionMesh> mesh;  ///< Mesh.
    bool operator==(const ShapeDesc&) const = default;
};
}  // namespace detail

/// Base of every collider (BoxCollider, SphereCollider, CapsuleCollider, MeshCollider).
///
/// A collider with a RigidBody on its own object or on an ancestor belongs to the nearest such
/// body (attachedRigidbody): it becomes one child of that body's compound shape, and its pose
/// relative to the body is re-read from the objects' transforms before EVERY step, so a
/// collider on an animated bone follows the pose. A collider with no RigidBody above it is
/// static (its object may still be moved by code; the world follows at the next step).
///
/// A collider takes part while it is enabled on an active object and the scene has a
/// PhysicsWorld (Services::physics); disabling, deactivating or destroying it removes it.
/// Field changes are picked up at the next step. Which body a collider belongs to is decided
/// when it (or the body) is enabled: re-parent an object under another body while it is
/// inactive, or disable and enable its colliders.
class Collider : public Component {
  public:
    /// How a contact's friction is made from the two colliders' values. Of the two colliders'
    /// rules the one later in this list wins (Maximum over Multiply over Minimum over Average).
    enum class FrictionCombine : std::uint8_t { Average, Minimum, Multiply, Maximum };

    ~Collider() override;

    /// No contact response; overlaps call onTriggerEnter (never counted as collisions).
    bool isTrigger = false;
    /// Offset of the shape's centre in the object's local space (unscaled units).
    glm::vec3 center{0.0f};
    /// Friction coefficient, at least 0; a contact combines the two colliders' values by the
    /// pair's rule (frictionCombine).
    float friction = 0.6f;
    /// This collider's rule for combining frictions.
    FrictionCombine frictionCombine = FrictionCombine::Average;
    /// Restitution in [0, 1]; a contact uses the mean of the two.
    float bounciness = 0.0f;
    /// Collision layer, 0..31 (PhysicsWorld::ignoreLayerCollision, ray masks).
    int layer = 0;

    /// The body this collider belongs to: the nearest RigidBody on its object or an ancestor,
    /// null for a static collider.
    Ref<RigidBody> attachedRigidbody() const;
    /// True while the collider takes part in a physics world.
    bool inWorld() const { return record_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    /// Forgets the collider's ignored pairs.
    void onDestroy() override;

    /// Where this collider's object is in the frame of `bodyObject` for the coming physics
    /// step, so that the step takes it as given instead of composing it from the chain of
    /// parents. `inBody` is composed with Placement::then from the body's object down, starting
    /// from no offset, no turn and `bodyScale`, the body object's lossy scale. For code that
    /// poses the objects under a body every step (the animator): nothing may move them between
    /// the push and the step. Holds for that step (and ray casts before it); not taken unless
    /// the collider is a shape of the body on `bodyObject`, that body has that scale and no
    /// object of the scene has changed parents since the push.
    void pushPose(const GameObject& bodyObject, const Placement& inBody, glm::vec3 bodyScale);

    /// The shape this collider describes now.
    virtual detail::ShapeDesc shapeDesc() const = 0;
    /// shapeDesc() == d, without building one (checked every step).
    virtual bool describes(const detail::ShapeDesc& d) const = 0;

  protected:
    Collider() = default;
    /// Clone support: copies the fields; the copy is in no world.
    Collider(const Collider& other);

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    detail::ColliderRecord* record_ = nullptr;
};

}  // namespace engine
