// What the physics alone of a race costs. A race of the game is run once and every physics
// step of it recorded: the bodies, every collider of the scene (the racers' compounds with
// their feet and chest, the blocks, the track, the triggers), each step's body velocities and
// collider poses. The same shapes and bodies are then rebuilt in a bare Bullet world and
// stepped for the same steps, each step given the recorded velocities and the feet's poses —
// the work Bullet itself has to do for these bodies, with none of the game's.
//
// The bare world is set up as the game's physics world sets up Bullet, so that the two step
// alike: the same solver iterations, box margins, static AABBs left alone, and the collider
// pairs the game keeps apart (a racer's feet and its own block) kept apart by Bullet's own
// child-pair filter.
#pragma once

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace bench {

constexpr float BARE_STEP = 0.01f;
// The game's box margin rule: Bullet's default margin, at most a quarter of the thinnest half
// extent (a foot's box is thinner than two margins).
constexpr float BARE_DEFAULT_MARGIN = 0.04f;
constexpr float BARE_MIN_EXTENT = 1e-4f;

/// How the bare world steps: as the game's world does, or as cheaply as Bullet can step these
/// bodies at all (the floor under any tuning of ours).
struct BareSettings {
    int solverIterations = 10;
    /// The ground's slab as an endless plane at its top face: box-plane contacts cost less
    /// than box-box ones.
    bool groundAsPlane = false;

    static BareSettings asTheGame(int solverIterations) { return {solverIterations, false}; }
    /// One solver iteration and a plane for a ground: what no setting of ours can undercut.
    static BareSettings floor() { return {1, true}; }
    /// A benchmark's `floor` argument: the floor, or the game's own solver iterations.
    static BareSettings forArg(std::int64_t floorArg, int solverIterations) {
        return floorArg != 0 ? floor() : asTheGame(solverIterations);
    }
};

struct BarePose {
    glm::vec3 p{0.0f};
    glm::quat q{1.0f, 0.0f, 0.0f, 0.0f};
};

inline btTransform toBt(const BarePose& pose) {
    return btTransform(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w),
                       btVector3(pose.p.x, pose.p.y, pose.p.z));
}

/// What a collider is, taken while the scene exists.
struct ColliderDesc {
    enum Kind { Box, Sphere, Capsule, Mesh, Other } kind = Other;
    glm::vec3 size{1.0f};
    float radius = 0.5f, height = 2.0f;
    int direction = engine::CapsuleCollider::Y_AXIS;
    glm::vec3 center{0.0f};
    glm::vec3 scale{1.0f};
    bool isTrigger = false;
    bool ground = false;  // the running surface
    float friction = 0.6f, bounciness = 0.0f;
    std::shared_ptr<const engine::CollisionMesh> mesh;
};

inline ColliderDesc describe(const engine::Collider& c) {
    ColliderDesc d;
    d.center = c.center;
    d.scale = c.object().transform().lossyScale();
    d.isTrigger = c.isTrigger;
    d.ground = c.object().tag() == "Ground";
    d.friction = c.friction;
    d.bounciness = c.bounciness;
    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&c)) {
        d.kind = ColliderDesc::Box;
        d.size = box->size;
    } else if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&c)) {
        d.kind = ColliderDesc::Sphere;
        d.radius = sphere->radius;
    } else if (const auto* cap = dynamic_cast<const engine::CapsuleCollider*>(&c)) {
        d.kind = ColliderDesc::Capsule;
        d.radius = cap->radius;
        d.height = cap->height;
        d.direction = cap->direction;
    } else if (const auto* mc = dynamic_cast<const engine::MeshCollider*>(&c)) {
        d.kind = ColliderDesc::Mesh;
        d.mesh = mc->mesh;
    }
    return d;
}

struct BodyDesc {
    float mass = 1.0f;
    bool isKinematic = false;
    bool freezeRotation = false;
};

/// A race's physics, step by step.
struct Recording {
    std::vector<ColliderDesc> colliderDescs;
    std::vector<BodyDesc> bodyDescs;
    std::vector<engine::Ref<engine::RigidBody>> bodies;
    std::vector<engine::Ref<engine::Collider>> colliders;
    /// Per collider: index of its body, -1 for a static one.
    std::vector<int> owner;
    /// Collider index pairs (lower first) the game's world keeps apart.
    std::set<std::pair<int, int>> keptApart;
    // Per step, per body / collider.
    std::vector<glm::vec3> velocity;
    std::vector<BarePose> bodyPose;
    std::vector<BarePose> colliderPose;
    int steps = 0;

    /// One physics step of the game: the first one also takes down what the scene holds.
    void step(engine::Scene& scene, const engine::PhysicsWorld& physics) {
        if (steps == 0)
            snapshot(scene, physics);
        record();
    }

  private:
    void snapshot(engine::Scene& scene, const engine::PhysicsWorld& physics) {
        bodies = scene.findComponents<engine::RigidBody>();
        for (const auto& c : scene.findComponents<engine::Collider>()) {
            if (!c->enabled())
                continue;
            colliders.push_back(c);
            owner.push_back(bodyIndex(c->attachedRigidbody()));
            colliderDescs.push_back(describe(*c));
        }
        for (const auto& rb : bodies)
            bodyDescs.push_back({rb->mass, rb->isKinematic, rb->freezeRotation});
        for (std::size_t a = 0; a < colliders.size(); ++a) {
            for (std::size_t b = a + 1; b < colliders.size(); ++b) {
                if (physics.isCollisionIgnored(colliders[a], colliders[b]) ||
                    physics.isLayerCollisionIgnored(colliders[a]->layer, colliders[b]->layer))
                    keptApart.emplace(static_cast<int>(a), static_cast<int>(b));
            }
        }
    }

    void record() {
        for (const auto& rb : bodies) {
            velocity.push_back(rb ? rb->velocity() : glm::vec3(0.0f));
            bodyPose.push_back(rb ? BarePose{rb->position(), rb->rotation()} : BarePose{});
        }
        for (const auto& c : colliders) {
            const engine::Transform* t = c ? &c->object().transform() : nullptr;
            colliderPose.push_back(t ? BarePose{t->position(), t->rotation()} : BarePose{});
        }
        ++steps;
    }

    int bodyIndex(const engine::Ref<engine::RigidBody>& rb) const {
        for (std::size_t k = 0; k < bodies.size(); ++k) {
            if (bodies[k] == rb)
                return static_cast<int>(k);
        }
        return -1;
    }
};

/// The recorded race in bare Bullet.
class BareWorld {
  public:
    BareWorld(const Recording& r, const BareSettings& settings) : rec_(r), settings_(settings) {
        world_.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        world_.setForceUpdateAllAabbs(false);
        world_.getSolverInfo().m_numIterations = settings.solverIterations;
        for (std::size_t b = 0; b < rec_.bodyDescs.size(); ++b)
            compounds_.push_back(std::make_unique<btCompoundShape>());
        childIndex_.assign(rec_.colliderDescs.size(), -1);
        for (std::size_t c = 0; c < rec_.colliderDescs.size(); ++c)
            addCollider(c);
        for (std::size_t b = 0; b < rec_.bodyDescs.size(); ++b)
            addBody(b);
        previousFilter_ = gCompoundChildShapePairCallback;
        current_ = this;
        gCompoundChildShapePairCallback = &childPairAllowed;
    }
    ~BareWorld() {
        gCompoundChildShapePairCallback = previousFilter_;
        current_ = nullptr;
        for (auto& body : bodies_)
            world_.removeRigidBody(body.get());
        for (auto& obj : statics_)
            world_.removeCollisionObject(obj.get());
    }
    BareWorld(const BareWorld&) = delete;
    BareWorld& operator=(const BareWorld&) = delete;

    /// Step `step` of the recording: the racers' velocities and foot poses, then the step.
    void step(int step) {
        const std::size_t nb = rec_.bodyDescs.size();
        const std::size_t nc = rec_.colliderDescs.size();
        const auto s = static_cast<std::size_t>(step);
        for (std::size_t b = 0; b < nb; ++b) {
            btRigidBody& body = *bodies_[b];
            const glm::vec3 v = rec_.velocity[s * nb + b];
            if (body.isKinematicObject()) {
                body.getMotionState()->setWorldTransform(toBt(rec_.bodyPose[s * nb + b]));
            } else if (v != glm::vec3(0.0f)) {
                body.setLinearVelocity(btVector3(v.x, v.y, v.z));
                body.activate();
            }
        }
        moved_.assign(nb, false);
        for (std::size_t c = 0; c < nc; ++c) {
            if (childIndex_[c] < 0)
                continue;
            const auto b = static_cast<std::size_t>(rec_.owner[c]);
            if (!bodies_[b]->isActive())
                continue;
            const btTransform bodyT = toBt(rec_.bodyPose[s * nb + b]);
            const btTransform t =
                colliderTransform(rec_.colliderDescs[c], rec_.colliderPose[s * nc + c]);
            compounds_[b]->updateChildTransform(childIndex_[c], bodyT.inverse() * t, false);
            moved_[b] = true;
        }
        for (std::size_t b = 0; b < nb; ++b) {
            if (moved_[b])
                compounds_[b]->recalculateLocalAabb();
        }
        world_.stepSimulation(BARE_STEP, 0, BARE_STEP);
    }

    const btDiscreteDynamicsWorld& world() const { return world_; }

  private:
    // Bullet's child-pair filter is one global function; the bare world in use answers it.
    static inline BareWorld* current_ = nullptr;

    static bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
        if (current_ == nullptr)
            return true;
        const int a = current_->colliderOf(s0), b = current_->colliderOf(s1);
        if (a < 0 || b < 0)
            return true;
        return current_->rec_.keptApart.count({std::min(a, b), std::max(a, b)}) == 0;
    }

    int colliderOf(const btCollisionShape* shape) const {
        const int index = shape->getUserIndex();
        return index >= 0 && static_cast<std::size_t>(index) < rec_.colliderDescs.size() ? index
                                                                                         : -1;
    }

    btCollisionShape* shapeOf(const ColliderDesc& c) {
        const glm::vec3 s = c.scale;
        std::unique_ptr<btCollisionShape> shape;
        if (c.kind == ColliderDesc::Box) {
            const glm::vec3 h = glm::max(glm::abs(c.size * s) * 0.5f, glm::vec3(BARE_MIN_EXTENT));
            if (c.ground && settings_.groundAsPlane) {
                shape = std::make_unique<btStaticPlaneShape>(btVector3(0.0f, 1.0f, 0.0f), h.y);
            } else {
                shape = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
                shape->setMargin(std::min(BARE_DEFAULT_MARGIN, std::min({h.x, h.y, h.z}) * 0.25f));
            }
        } else if (c.kind == ColliderDesc::Sphere) {
            shape = std::make_unique<btSphereShape>(c.radius * s.x);
        } else if (c.kind == ColliderDesc::Capsule) {
            const float r = c.radius * s.x;
            const float h = std::max(0.0f, c.height * s.y - 2.0f * r);
            if (c.direction == engine::CapsuleCollider::X_AXIS)
                shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (c.direction == engine::CapsuleCollider::Z_AXIS)
                shape = std::make_unique<btCapsuleShapeZ>(r, h);
            else
                shape = std::make_unique<btCapsuleShape>(r, h);
        } else if (c.kind == ColliderDesc::Mesh) {
            shape = meshShape(c);
            if (!shape)
                return nullptr;
        } else {
            return nullptr;
        }
        shapes_.push_back(std::move(shape));
        return shapes_.back().get();
    }

    std::unique_ptr<btCollisionShape> meshShape(const ColliderDesc& c) {
        const auto& mc = c.mesh;
        if (!mc || mc->indices.empty())
            return nullptr;
        auto& verts = meshVertices_.emplace_back();
        for (const glm::vec3& p : mc->positions) {
            verts.push_back(p.x * c.scale.x);
            verts.push_back(p.y * c.scale.y);
            verts.push_back(p.z * c.scale.z);
        }
        auto& idx = meshIndices_.emplace_back(mc->indices.begin(), mc->indices.end());
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(idx.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(idx.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(verts.size() / 3);
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(verts.data());
        part.m_vertexStride = 3 * sizeof(btScalar);
        auto array = std::make_unique<btTriangleIndexVertexArray>();
        array->addIndexedMesh(part, PHY_INTEGER);
        auto shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
        meshes_.push_back(std::move(array));
        return shape;
    }

    /// A collider's pose with its centre offset, in the world.
    static btTransform colliderTransform(const ColliderDesc& c, const BarePose& pose) {
        const glm::vec3 centre = c.center * c.scale;
        return toBt(pose) *
               btTransform(btQuaternion::getIdentity(), btVector3(centre.x, centre.y, centre.z));
    }

    void addCollider(std::size_t c) {
        const ColliderDesc& col = rec_.colliderDescs[c];
        btCollisionShape* shape = shapeOf(col);
        if (shape == nullptr)
            return;
        shape->setUserIndex(static_cast<int>(c));
        const btTransform t = colliderTransform(col, rec_.colliderPose[c]);
        const int body = rec_.owner[c];
        if (body < 0) {
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(shape);
            obj->setWorldTransform(t);
            obj->setFriction(col.friction);
            obj->setRestitution(col.bounciness);
            if (col.isTrigger)
                obj->setCollisionFlags(obj->getCollisionFlags() |
                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // As Bullet keeps its static bodies: asleep, and never paired with one another.
            obj->setActivationState(ISLAND_SLEEPING);
            world_.addCollisionObject(
                obj.get(), btBroadphaseProxy::StaticFilter,
                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            statics_.push_back(std::move(obj));
            return;
        }
        btCompoundShape& compound = *compounds_[static_cast<std::size_t>(body)];
        const btTransform bodyT = toBt(rec_.bodyPose[static_cast<std::size_t>(body)]);
        childIndex_[c] = compound.getNumChildShapes();
        compound.addChildShape(bodyT.inverse() * t, shape);
    }

    void addBody(std::size_t b) {
        const BodyDesc& rb = rec_.bodyDescs[b];
        btCompoundShape* shape = compounds_[b].get();
        const float mass = rb.isKinematic ? 0.0f : rb.mass;
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (mass > 0.0f && shape->getNumChildShapes() > 0)
            shape->calculateLocalInertia(mass, inertia);
        motions_.push_back(std::make_unique<btDefaultMotionState>(toBt(rec_.bodyPose[b])));
        btRigidBody::btRigidBodyConstructionInfo info(mass, motions_.back().get(), shape, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        if (rb.isKinematic) {
            body->setCollisionFlags(body->getCollisionFlags() |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
        }
        if (rb.freezeRotation)
            body->setAngularFactor(0.0f);
        world_.addRigidBody(body.get());
        bodies_.push_back(std::move(body));
    }

    const Recording& rec_;
    BareSettings settings_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshes_;
    std::vector<std::vector<int>> meshIndices_;
    std::vector<std::vector<btScalar>> meshVertices_;
    std::vector<std::unique_ptr<btCompoundShape>> compounds_;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;  // one per recorded body
    std::vector<std::unique_ptr<btCollisionObject>> statics_;
    /// Per collider of a body: its child index in the body's compound.
    std::vector<int> childIndex_;
    /// Per body: whether a child of it moved this step.
    std::vector<bool> moved_;
    btShapePairCallback previousFilter_ = nullptr;
};

/// Steps the recording once through in a fresh bare world; returns the simulated seconds.
inline double stepBare(const Recording& rec, const BareSettings& settings) {
    BareWorld bare(rec, settings);
    for (int k = 0; k < rec.steps; ++k)
        bare.step(k);
    return static_cast<double>(rec.steps) * BARE_STEP;
}

/// CPU seconds of the calling thread: on cores shared with other work, what a stretch of
/// code cost rather than how long it waited.
inline double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// A game's figure held against its bare baseline in the same run: each iteration times the
/// game's run and then (timing paused) one bare replay, so both see the same machine.
struct SideBySide {
    double gameSeconds = 0.0, bareSeconds = 0.0;
    int runs = 0;

    template <class GameRun>
    void iteration(benchmark::State& state, const Recording& rec, const BareSettings& settings,
                   GameRun&& run) {
        const double t0 = threadCpuSeconds();
        run();
        const double t1 = threadCpuSeconds();
        state.PauseTiming();
        stepBare(rec, settings);
        gameSeconds += t1 - t0;
        bareSeconds += threadCpuSeconds() - t1;
        ++runs;
        state.ResumeTiming();
    }

    /// game_ms and bare_ms (CPU per run) and x_bare, the game's cost over the bare one.
    void report(benchmark::State& state) const {
        if (runs == 0 || bareSeconds <= 0.0)
            return;
        state.counters["game_ms"] = 1e3 * gameSeconds / runs;
        state.counters["bare_ms"] = 1e3 * bareSeconds / runs;
        state.counters["x_bare"] = gameSeconds / bareSeconds;
    }
};

}  // namespace bench
