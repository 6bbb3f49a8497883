#pragma once

// Internal to engine/physics: the Bullet side of PhysicsWorld and the records that tie each
// RigidBody / Collider component to its Bullet objects. Not for use outside this folder.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/pair_index.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

class GameObject;

namespace detail {

/// A placement composed from the Transforms (position, rotation, lossy scale).
using Pose = Placement;

inline bool samePlacement(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation == b.rotation;
}

inline btVector3 toBt(glm::vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 toGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat toGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

/// The pose of an object relative to an ancestor (or the world), composed from the local
/// Transform values down the chain with the same arithmetic every time, so an unchanged chain
/// gives a bit-identical pose. Remembers the chain and every partial product: levels whose
/// object and local values are unchanged since the last call are not composed again (the
/// parents are walked every time, so re-parenting is noticed).
class PoseCache {
  public:
    /// The pose of `o` in the unscaled frame of `top` (exclusive; null: the world), whose own
    /// lossy scale is `topScale`.
    const Pose& evaluate(const GameObject& o, const GameObject* top = nullptr,
                         glm::vec3 topScale = glm::vec3(1.0f));
    /// After evaluate: the pose of the object's parent (the top frame for a direct child).
    const Pose& parentPose() const { return size_ >= 2 ? links()[size_ - 2].accumulated : base_; }
    /// Whether the last evaluate found anything different from the call before it.
    bool changed() const { return changed_; }
    /// The next evaluate composes the whole chain and counts as a change.
    void forget() { primed_ = false; }

  private:
    struct Link {
        // Compared, never read, until matched against the live chain above the object.
        const GameObject* object = nullptr;
        glm::vec3 localPosition{0.0f};
        glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 localScale{1.0f};
        Pose accumulated;  // composed down to and including this link
    };
    static constexpr std::size_t INLINE = 8;
    Link* links() { return size_ <= INLINE ? inline_.data() : heap_.data(); }
    const Link* links() const { return size_ <= INLINE ? inline_.data() : heap_.data(); }
    void resize(std::size_t n) {
        size_ = n;
        if (n > INLINE)
            heap_.resize(n);
    }
    const Pose& recompose(std::size_t from);
    // Read on every call first, so kept together.
    std::size_t size_ = 0;
    const GameObject* top_ = nullptr;
    bool changed_ = true;
    bool primed_ = false;
    Pose base_;  // the top frame: origin, no rotation, its scale
    // Topmost first; inline up to a racer's bone depth (no allocation, one less indirection).
    std::array<Link, INLINE> inline_;
    std::vector<Link> heap_;
};

/// How a collider is represented in Bullet.
enum class ColliderMode : std::uint8_t {
    None,      ///< not built (no shape, or not resolved yet)
    Child,     ///< a child of its body's compound shape
    Static,    ///< its own static collision object
    Follower,  ///< its own object moved with its body every step (triggers, meshes on bodies)
};

/// Broadphase groups (our own bits) and who meets whom.
enum : int {
    GROUP_DYNAMIC = 1,
    GROUP_KINEMATIC = 2,
    GROUP_STATIC = 4,
    GROUP_STATIC_TRIGGER = 8,
    GROUP_BODY_TRIGGER = 16,
    MASK_DYNAMIC =
        GROUP_DYNAMIC | GROUP_KINEMATIC | GROUP_STATIC | GROUP_STATIC_TRIGGER | GROUP_BODY_TRIGGER,
    MASK_KINEMATIC = GROUP_DYNAMIC | GROUP_STATIC_TRIGGER | GROUP_BODY_TRIGGER,
    MASK_STATIC = GROUP_DYNAMIC | GROUP_BODY_TRIGGER,
    MASK_STATIC_TRIGGER = GROUP_DYNAMIC | GROUP_KINEMATIC | GROUP_BODY_TRIGGER,
    MASK_BODY_TRIGGER = MASK_DYNAMIC,
};

/// userIndex of our Bullet collision objects.
enum : int { OWNER_BODY = 1, OWNER_COLLIDER = 2 };

struct BodyRecord;

struct ColliderRecord {
    // Read every step: kept together at the front.
    Collider* component = nullptr;
    ColliderMode mode = ColliderMode::None;
    bool resolved = false;
    bool placedValid = false;
    // Copies of the component's fields as built.
    bool isTrigger = false;
    int layer = 0;
    float friction = 0.6f;  // never negative
    Collider::FrictionCombine frictionCombine = Collider::FrictionCombine::Average;
    float bounciness = 0.0f;
    int ignoreCount = 0;
    glm::vec3 shapeScale{0.0f};
    glm::vec3 placedFrom{0.0f};  // the center `placed` was computed with
    BodyRecord* body = nullptr;
    int childIndex = -1;
    std::uint64_t key = 0;
    std::unique_ptr<btCollisionObject> object;  // Static and Follower
    std::unique_ptr<btCollisionShape> shape;
    ShapeDesc desc;  // what `shape` was built from
    PoseCache pose;  // of the collider's object (in its body's frame for Child and Follower)
    // A pose pushed for step `pushedFor` (Collider::pushPose), in the frame of `pushedFrame`
    // (compared, never read) composed from `pushedScale`, while the scene's parents were as
    // at `pushedHierarchy`.
    std::int64_t pushedFor = -1;
    std::uint64_t pushedHierarchy = 0;
    const GameObject* pushedFrame = nullptr;
    Pose pushed;
    glm::vec3 pushedScale{1.0f};
    btTransform placed = btTransform::getIdentity();  // child: relative to the body; else world
    Ref<Collider> ref;
    PhysicsWorld::Impl* world = nullptr;
    std::vector<btVector3> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
};

struct BodyRecord {
    RigidBody* component = nullptr;
    Ref<RigidBody> ref;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderRecord*> children;  // compound child index -> collider (null: gone)
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;  // freed at the next rebuild
    bool dirty = true;                                             // compound to rebuild
    bool inBullet = false;
    Pose written;    // the object's pose as last written or pushed
    PoseCache pose;  // of the body's object in the world
    // Fields as applied to Bullet.
    float mass = -1.0f;
    bool kinematic = false;
    bool freeze = false;
    bool canSleep = true;
    float sleepVelocity = -1.0f;
    float sleepAngularVelocity = -1.0f;
    // movePosition / moveRotation targets for the next step.
    bool hasTargetPosition = false;
    bool hasTargetRotation = false;
    glm::vec3 targetPosition{0.0f};
    glm::quat targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// A collider pair that has touched (a < b by key), kept while it touches: who the pair is,
/// and its contact as found in the last step that found it touching.
struct PairContact {
    std::uint64_t keyA = 0, keyB = 0;
    Ref<Collider> a, b;
    Ref<GameObject> objectA, objectB;
    // Taken again each step it touches (a collider may move to another body, a tag change).
    Ref<RigidBody> bodyA, bodyB;
    std::string tagA, tagB;
    bool trigger = false;
    glm::vec3 point{0.0f};
    glm::vec3 normalOnB{0.0f};  // from b towards a
    float separation = 0.0f;
    glm::vec3 velocityA{0.0f}, velocityB{0.0f};
    int count = 0;
    /// The scan that last found it touching (-1: none yet).
    std::int64_t touched = -1;
    /// Found touching by the scan before that one, and then whether it was a trigger pair.
    bool touchedBefore = false;
    bool triggerBefore = false;
};

enum class EventKind : std::uint8_t { Enter, Stay, Exit, TriggerEnter };

/// One callback to deliver after a step (to both colliders of the pair).
struct ContactEvent {
    EventKind kind;
    const PairContact* pair;
};

struct PairKeyHash {
    std::size_t operator()(const PairKey& k) const noexcept {
        return std::hash<std::uint64_t>{}(k.first * 0x9e3779b97f4a7c15ull ^ k.second);
    }
};

/// A collider's friction as contacts use it: negative or not-a-number values count as 0.
inline float usableFriction(float f) {
    return f > 0.0f ? f : 0.0f;
}

/// The friction of a contact between colliders of frictions `a` and `b` under `rule`.
inline float combineFriction(float a, float b, Collider::FrictionCombine rule) {
    switch (rule) {
        case Collider::FrictionCombine::Minimum:
            return a < b ? a : b;
        case Collider::FrictionCombine::Multiply:
            return a * b;
        case Collider::FrictionCombine::Maximum:
            return a > b ? a : b;
        case Collider::FrictionCombine::Average:
            break;
    }
    return (a + b) * 0.5f;
}

/// A collider's identity in pair tables: its component handle.
inline std::uint64_t keyOf(const Ref<Collider>& r) {
    return (std::uint64_t{r.id().index} << 32) | r.id().generation;
}

}  // namespace detail

struct PhysicsWorld::Impl : btOverlapFilterCallback {
    explicit Impl(PhysicsWorld& owner, Scene& scene);
    ~Impl() override;

    PhysicsWorld& owner;
    Scene& scene;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<std::unique_ptr<detail::BodyRecord>> bodies;         // enable order
    std::vector<std::unique_ptr<detail::ColliderRecord>> colliders;  // enable order
    std::unordered_map<std::uint64_t, detail::ColliderRecord*> byKey;
    bool structureDirty = false;

    std::unordered_set<detail::PairKey, detail::PairKeyHash> ignoredPairs;
    std::array<std::uint32_t, 32> layerIgnore{};  // bit b of [a]: layers a and b don't meet

    // Every pair touching in this scan or the one before, found by key; the slots touching
    // in each, in the order Bullet found them.
    std::vector<detail::PairContact> pairs;
    detail::PairIndex pairIndex;
    std::vector<std::size_t> touching, touchingBefore;
    std::int64_t scans = 0;

    std::vector<detail::ContactEvent> eventBuffer;

    FrameLoop* loop = nullptr;
    FrameLoop::HookId hook = 0;
    std::int64_t steps = 0;
    double bulletSeconds = 0.0;
    bool stepping = false;

    // Components joining and leaving.
    void addBody(RigidBody& body);
    void removeBody(RigidBody& body);
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void forgetCollider(std::uint64_t key);

    // Before a step (and before a ray cast): structure, then poses and fields.
    /// `forQuery`: also bring the broadphase bounds of moved bodies up to date (a step does
    /// that itself).
    void sync(bool forQuery);
    void resolveStructure();
    void resolveCollider(detail::ColliderRecord& c);
    detail::BodyRecord* nearestBody(const GameObject& o) const;
    void detachCollider(detail::ColliderRecord& c);
    void buildOwnObject(detail::ColliderRecord& c);
    bool updateShape(detail::ColliderRecord& c, glm::vec3 scale);
    void rebuildBody(detail::BodyRecord& b);
    void applyBodyFields(detail::BodyRecord& b);
    void addToBullet(detail::BodyRecord& b);
    void removeFromBullet(detail::BodyRecord& b);
    void syncBodyPose(detail::BodyRecord& b, bool forQuery = true);
    void syncChildren(detail::BodyRecord& b, bool forQuery);
    void syncStatic(detail::ColliderRecord& c);
    void syncFollower(detail::ColliderRecord& c);
    void syncColliderFields(detail::ColliderRecord& c);
    void applyForces(detail::BodyRecord& b, float dt);
    void writeBack(detail::BodyRecord& b);

    void step(float dt);
    void scanContacts();
    std::size_t pairSlot(const detail::ColliderRecord& c0, const detail::ColliderRecord& c1);
    void dispatchEvents();
    /// Keeps only the pairs the next step's events can ask about: those touching now.
    void dropUntouchedPairs();

    detail::ColliderRecord* resolveContact(const btCollisionObject* o, int index) const;
    detail::BodyRecord* bodyOf(const btCollisionObject* o) const;
    bool pairAllowed(const detail::ColliderRecord& a, const detail::ColliderRecord& b) const;
    void dropPairContacts(detail::ColliderRecord& a, detail::ColliderRecord& b, bool refilter);
    void dropAllPairs();
    btCollisionObject* bulletObject(const detail::ColliderRecord& c) const;

    // btOverlapFilterCallback
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

}  // namespace engine
