#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/ref.h"

namespace engine {

class Collider;
class GameObject;
class RigidBody;

/// The first collider a ray hits (PhysicsWorld::raycast).
struct RaycastHit {
    Ref<Collider> collider;
    Ref<GameObject> gameObject;
    /// The hit collider's rigid body; null for a static collider.
    Ref<RigidBody> rigidbody;
    /// From the ray's origin to `point`, metres.
    float distance = 0.0f;
    /// World hit point.
    glm::vec3 point{0.0f};
    /// World surface normal at the hit, facing the ray's origin side.
    glm::vec3 normal{0.0f};
    /// Texture coordinate at the hit for a MeshCollider whose mesh has UVs, else (0, 0).
    glm::vec2 textureCoord{0.0f};
    /// True when `textureCoord` was computed from a mesh with UVs.
    bool hasTextureCoord = false;
    /// Triangle of a MeshCollider that was hit, -1 for other shapes.
    int triangleIndex = -1;
};

}  // namespace engine
