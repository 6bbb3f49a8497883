#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/ref.h"
#include "engine/physics/raycast_hit.h"
#include "engine/time/frame_loop.h"

namespace engine {

class Collider;
class RigidBody;
class Scene;

/// The physics service (Services::physics): one Bullet dynamics world for one Scene. Every
/// enabled RigidBody and Collider on an active object of the scene takes part.
///
/// A step, in this order (the contacts are buffered during the Bullet step, read after it):
///   1. colliders and bodies enabled / disabled since the last step join / leave the world;
///   2. Transforms changed by code are pushed to the bodies (teleports), compound children
///      take their poses relative to their body from the objects' transforms (or the pose
///      pushed for this step, Collider::pushPose), static colliders follow their objects;
///   3. each body's velocity gets gravity and its continuous forces: v += (ΣF/m + g) × dt;
///   4. Bullet runs exactly one step of dt (no sub-steps, no interpolation);
///   5. every body's Transform is written from the body (position only under freezeRotation);
///   6. the manifolds' points give each touching collider pair, found in a table of the pairs
///      touching in this step or the last, which tells a pair's begin from its stay: exits,
///      then enters and stays (in the order Bullet found the pairs) go to onCollisionExit /
///      Enter / Stay of the enabled components on BOTH colliders' objects, each with the
///      OTHER collider; a pair with a trigger calls onTriggerEnter(other) once when the
///      overlap begins, on the components of both objects (the trigger's object is the one
///      the game listens on). A pair counts as touching while a contact point is within
///      contactOffset.
/// Callbacks may destroy, deactivate, ignore pairs and add forces: all of that takes effect
/// for the next step. Only the main thread uses it.
class PhysicsWorld {
  public:
    /// The game's fixed step, seconds.
    static constexpr float STEP = 0.01f;
    static constexpr std::uint32_t ALL_LAYERS = 0xffffffffu;
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

    /// A world for `scene`; it puts itself into scene.services().physics when that slot is
    /// empty (and clears it again when destroyed) and takes in the bodies and colliders
    /// already enabled. The scene must outlive it.
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Runs step(STEP) in every physics step of `loop` (its PhysicsStep hook, after the
    /// fixedUpdates); the hook is removed when this world is destroyed. `loop` must outlive it.
    void attachTo(FrameLoop& loop);
    /// One step of `dt` seconds (the game always uses STEP), then its callbacks.
    void step(float dt = STEP);

    /// m/s²; (0, -9.81, 0) by default. Read at every step.
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    /// Metres: a collider pair counts as touching while a contact point of theirs is at most
    /// this far apart (negative distances are penetrations).
    float contactOffset = 0.01f;
    /// Velocity iterations of the contact solver (read at every step).
    int solverIterations = 10;

    /// The first non-trigger collider whose layer is in `layerMask` hit by the ray from
    /// `origin` along `direction` (normalised here) within `maxDistance`; nullopt if none (or
    /// for a zero direction). Poses changed by code since the last step are taken in first.
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction,
                                      float maxDistance = INFINITE_DISTANCE,
                                      std::uint32_t layerMask = ALL_LAYERS);

    /// No contacts (nor trigger overlaps) between these two colliders until undone; other
    /// colliders of the same bodies are not affected. A pair touching now ends (its exit
    /// comes after the next step). Null or stale refs are ignored.
    void ignoreCollision(Ref<Collider> a, Ref<Collider> b, bool ignore = true);
    bool isCollisionIgnored(Ref<Collider> a, Ref<Collider> b) const;
    /// No contacts between colliders of layers `a` and `b` (0..31) until undone.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool isLayerCollisionIgnored(int a, int b) const;

    /// Bodies and colliders taking part now (after the last step's joins and leaves).
    std::size_t bodyCount() const;
    std::size_t colliderCount() const;
    /// Steps run so far.
    std::int64_t stepCount() const;
    /// Wall-clock seconds spent inside Bullet's own step so far (collision detection, solver,
    /// integration; none of the facade's sync or events): what bare Bullet costs for this
    /// world's bodies and shapes, for benchmarks to compare the whole step against.
    double bulletSeconds() const;
    Scene& scene() const;

    /// The Bullet side (internal to engine/physics).
    struct Impl;

  private:
    friend class RigidBody;
    friend class Collider;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
