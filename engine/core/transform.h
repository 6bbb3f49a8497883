#pragma once

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/math3d.h"

namespace engine {

class GameObject;

/// The placement of a GameObject relative to its parent (part of every object). World values
/// are computed from the chain of parents; set the local fields directly. A node's local scale
/// multiplies its children (position, and scale, not rotation).
///
/// World values (and the local matrix) are cached: a node remembers the local values they
/// came from and its parent's values, and recomputes only what changed, compared bit for bit,
/// so a cached value is always exactly the value a recomputation would give.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    GameObject& gameObject() const { return *owner_; }

    /// World position.
    glm::vec3 position() const;
    void setPosition(glm::vec3 p);
    /// World rotation.
    glm::quat rotation() const;
    void setRotation(const glm::quat& q);
    /// World Euler angles in degrees (z, x, y order), each read back in [0, 360).
    glm::vec3 eulerAngles() const { return engine::eulerAngles(rotation()); }
    void setEulerAngles(glm::vec3 degrees) { setRotation(euler(degrees)); }
    /// Local Euler angles in degrees, each in [0, 360).
    glm::vec3 localEulerAngles() const { return engine::eulerAngles(localRotation); }
    void setLocalEulerAngles(glm::vec3 degrees) { localRotation = euler(degrees); }
    /// Product of the local scales up the chain (exact without rotated non-uniform scale).
    glm::vec3 lossyScale() const;

    /// World directions of the node's own +z, +x and +y axes (unit length).
    glm::vec3 forward() const { return rotation() * VEC_FORWARD; }
    glm::vec3 right() const { return rotation() * VEC_RIGHT; }
    glm::vec3 up() const { return rotation() * VEC_UP; }
    /// Turns the node so that its forward is `direction` (world up kept as close as can be).
    void setForward(glm::vec3 direction) { setRotation(lookRotation(direction)); }

    /// Rotates by `degrees` about `axis`: the node's own axis (Self, post-multiplies the local
    /// rotation) or the world axis (World, pre-multiplies the world rotation).
    void rotate(glm::vec3 axis, float degrees, Space space = Space::Self);
    /// Rotates by Euler angles (z, x, y order) about own or world axes.
    void rotate(glm::vec3 eulerDegrees, Space space = Space::Self);
    /// Rotates about a world axis through a world point (position and rotation both change).
    void rotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
    /// Moves by `delta` along the own axes (Self) or the world axes (World).
    void translate(glm::vec3 delta, Space space = Space::Self);
    /// Turns forward towards world point `target`, with world up (or `up`).
    void lookAt(glm::vec3 target, glm::vec3 up = VEC_UP);

    /// Matrix from this node's local space to world space, and its inverse.
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    /// Local matrix: translate × rotate × scale.
    glm::mat4 localMatrix() const;
    /// Local point → world point (and back); directions ignore position and scale.
    glm::vec3 transformPoint(glm::vec3 p) const;
    glm::vec3 inverseTransformPoint(glm::vec3 p) const;
    glm::vec3 transformDirection(glm::vec3 d) const { return rotation() * d; }
    glm::vec3 inverseTransformDirection(glm::vec3 d) const;
    /// Local vector → world vector (rotation and scale, no position).
    glm::vec3 transformVector(glm::vec3 v) const;

    /// Copies the local placement of `other`.
    void copyLocal(const Transform& other);

  private:
    friend class GameObject;

    // What a node computed last, with the values it came from. Lazily filled: a value is
    // computed on first use after its inputs changed.
    struct Cache {
        // The local values the local matrix (and the world values) came from.
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        bool localValid = false;
        bool haveLocalMatrix = false;
        // World values: valid for this parent, at this stamp of the parent's world values and
        // this local stamp. `stamp` is bumped whenever they are dropped (children compare it).
        bool worldValid = false;
        std::uint8_t have = 0;         // World* bits of the values computed so far
        std::uint64_t localStamp = 0;  // bumped when the local values change
        const Transform* parent = nullptr;
        std::uint64_t parentStamp = 0;
        std::uint64_t worldLocalStamp = 0;
        std::uint64_t stamp = 0;
        // The values themselves (the checks above are read far more often).
        glm::mat4 localMatrix{1.0f};
        glm::mat4 world{1.0f};
        glm::mat4 inverseWorld{1.0f};
        glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 worldPosition{0.0f};
        glm::vec3 worldScale{1.0f};
    };
    enum World : std::uint8_t {
        WORLD_MATRIX = 1,
        WORLD_INVERSE = 2,
        WORLD_ROTATION = 4,
        WORLD_POSITION = 8,
        WORLD_SCALE = 16,
    };

    const Transform* parentTransform() const;
    /// Takes in changed local values (the local matrix is dropped).
    void refreshLocal() const;
    /// Takes in changes up the chain: afterwards the cached world values may be used.
    void refresh() const;
    /// The parent changed: world values are dropped even if the new parent looks the same.
    void invalidate() { cache_.worldValid = false; }
    // After refresh(): the world values, computed if not cached yet.
    const glm::mat4& cachedWorld() const;
    const glm::mat4& cachedInverseWorld() const;
    const glm::quat& cachedRotation() const;
    const glm::vec3& cachedScale() const;

    GameObject* owner_;
    mutable Cache cache_;
};

}  // namespace engine
