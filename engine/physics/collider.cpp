/*
 * Registers colliders with the physics world and describes their shapes to it. Enabling looks the
 * world up in the services, while disabling and destruction go through the remembered world_. A
 * field that shapeDesc fills in must also be compared in describes, or a change to it would go
 * unnoticed.
 */
#include "engine/physics/collider.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

// world_ and record_ are left to their null initialisers: a copied world_ would make the clone
// skip its own registration in onEnable.
Collider::Collider(const Collider& other)
    : Component(other),
      isTrigger(other.isTrigger),
      center(other.center),
      friction(other.friction),
      frictionCombine(other.frictionCombine),
      bounciness(other.bounciness),
      layer(other.layer) {}

// The derived part is already gone here, so removal must not call shapeDesc or describes, which
// are pure virtual at this level.
Collider::~Collider() {
    if (world_ != nullptr)
        world_->impl_->removeCollider(*this);
}

Ref<RigidBody> Collider::attachedRigidbody() const {
    // In a world the record alone answers, and a null body there means static; the parents are
    // searched only outside one.
    if (record_ != nullptr)
        return record_->body != nullptr ? record_->body->ref : Ref<RigidBody>();
    return object().getComponentInParent<RigidBody>();
}

void Collider::pushPose(const GameObject& bodyObject, const Placement& inBody,
                        glm::vec3 bodyScale) {
    if (record_ == nullptr)
        return;
    record_->pushedFrame = &bodyObject;
    record_->pushed = inBody;
    record_->pushedScale = bodyScale;
    // The step count and hierarchy version are stamps: a push made at count 7 no longer matches
    // once the count is 8.
    record_->pushedFor = record_->world->steps;
    record_->pushedHierarchy = scene().hierarchyVersion();
}

void Collider::onEnable() {
    if (world_ == nullptr)
        if (PhysicsWorld* w = services().physics)
            w->impl_->addCollider(*this);
}

void Collider::onDisable() {
    if (world_ != nullptr)
        world_->impl_->removeCollider(*this);
}

void Collider::onDestroy() {
    // Goes through the services because a collider already out of its world may still have ignored
    // pairs.
    if (PhysicsWorld* w = services().physics)
        w->impl_->forgetCollider(detail::keyOf(selfRef<Collider>()));
}

// Fields a box does not use keep their defaults, so two box descriptions differ only by size.
detail::ShapeDesc BoxCollider::shapeDesc() const {
    detail::ShapeDesc d;
    d.kind = detail::ShapeDesc::Kind::Box;
    d.size = size;
    return d;
}

bool BoxCollider::describes(const detail::ShapeDesc& d) const {
    return d.kind == detail::ShapeDesc::Kind::Box && d.size == size;
}

detail::ShapeDesc SphereCollider::shapeDesc() const {
    detail::ShapeDesc d;
    d.kind = detail::ShapeDesc::Kind::Sphere;
    d.radius = radius;
    return d;
}

bool SphereCollider::describes(const detail::ShapeDesc& d) const {
    return d.kind == detail::ShapeDesc::Kind::Sphere && d.radius == radius;
}

detail::ShapeDesc CapsuleCollider::shapeDesc() const {
    detail::ShapeDesc d;
    d.kind = detail::ShapeDesc::Kind::Capsule;
    d.radius = radius;
    d.height = height;
    // An unknown axis such as 7 is stored as 1. describes folds it the same way, otherwise the
    // shape would seem changed at every check.
    d.direction = direction == X_AXIS || direction == Z_AXIS ? direction : Y_AXIS;
    return d;
}

bool CapsuleCollider::describes(const detail::ShapeDesc& d) const {
    const int dir = direction == X_AXIS || direction == Z_AXIS ? direction : Y_AXIS;
    return d.kind == detail::ShapeDesc::Kind::Capsule && d.radius == radius && d.height == height &&
           d.direction == dir;
}

detail::ShapeDesc MeshCollider::shapeDesc() const {
    detail::ShapeDesc d;
    d.kind = detail::ShapeDesc::Kind::Mesh;
    d.mesh = mesh;
    return d;
}

}  // namespace engine

namespace engine {

bool MeshCollider::describes(const detail::ShapeDesc& d) const {
    // Compares pointers, not triangles: only assigning another mesh object counts as a change.
    return d.kind == detail::ShapeDesc::Kind::Mesh && d.mesh == mesh;
}

}  // namespace engine
