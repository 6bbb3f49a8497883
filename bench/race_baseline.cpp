// What the physics alone of a race costs: a 400m of the real game (a rhythm player and seven
// bots at difficulty 1) is run once and every physics step of it recorded from the set-up on;
// the same bodies and shapes (every collider of the scene, the racers' compounds with their
// feet, the blocks, the track and the stadium) are then rebuilt in a bare Bullet world and
// stepped for the same simulated time, each step given the racers' recorded velocities and
// foot poses. BM_Race400 is the whole game's race for comparison; the game's target: the
// race within 1.3x of the bare stepping.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/time/frame_loop.h"
#include "game/race/race_manager.h"
#include "game/shell/global_controller.h"
#include "game/sim/race_sim.h"

namespace {

constexpr float STEP = 0.01f;

game::RaceSimOptions race400() {
    game::RaceSimOptions o;
    o.raceEvent = game::RACE_EVENT_400M;
    o.bots = 7;
    o.difficulty = 1.0f;
    o.seed = 1;
    return o;
}

struct Pose {
    glm::vec3 p{0.0f};
    glm::quat q{1.0f, 0.0f, 0.0f, 0.0f};
};

Pose poseOf(const engine::Transform& t) {
    return {t.position(), t.rotation()};
}

btTransform toBt(const Pose& pose) {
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
    std::shared_ptr<const engine::CollisionMesh> mesh;
};

ColliderDesc describe(const engine::Collider& c) {
    ColliderDesc d;
    d.center = c.center;
    d.scale = c.object().transform().lossyScale();
    d.isTrigger = c.isTrigger;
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

/// The race's physics, step by step, from its set-up to its end.
struct Recording {
    std::vector<ColliderDesc> colliderDescs;
    std::vector<BodyDesc> bodyDescs;
    std::vector<engine::Ref<engine::RigidBody>> bodies;
    std::vector<engine::Ref<engine::Collider>> colliders;
    /// Per collider: index of its body, -1 for a static one.
    std::vector<int> owner;
    // Per step, per body / collider.
    std::vector<glm::vec3> velocity;
    std::vector<Pose> bodyPose;
    std::vector<Pose> colliderPose;
    int steps = 0;

    void snapshot(engine::Scene& scene) {
        bodies = scene.findComponents<engine::RigidBody>();
        for (const auto& c : scene.findComponents<engine::Collider>()) {
            if (!c->enabled())
                continue;
            colliders.push_back(c);
            const auto rb = c->attachedRigidbody();
            int index = -1;
            for (std::size_t k = 0; k < bodies.size(); ++k) {
                if (bodies[k] == rb)
                    index = static_cast<int>(k);
            }
            owner.push_back(index);
            colliderDescs.push_back(describe(*c));
        }
        for (const auto& rb : bodies) {
            bodyDescs.push_back({rb->mass, rb->isKinematic, rb->freezeRotation});
        }
    }

    void record() {
        for (const auto& rb : bodies) {
            velocity.push_back(rb ? rb->velocity() : glm::vec3(0.0f));
            bodyPose.push_back(rb ? Pose{rb->position(), rb->rotation()} : Pose{});
        }
        for (const auto& c : colliders) {
            colliderPose.push_back(c ? poseOf(c->object().transform()) : Pose{});
        }
        ++steps;
    }
};

Recording recordRace() {
    game::RaceSim sim(race400());
    Recording rec;
    engine::World& world = sim.world();
    game::RaceManager* race = sim.gc().raceManager.get();
    const auto hook = world.loop.addHook(engine::FrameHook::PhysicsStep, [&] {
        const int status = race->raceStatus;
        if (status < game::RaceManager::STATUS_MARKS || status > game::RaceManager::STATUS_FINISHED)
            return;
        if (rec.steps == 0 && rec.bodies.empty())
            rec.snapshot(world.scene);
        rec.record();
    });
    sim.runRace();
    world.loop.removeHook(hook);
    return rec;
}

/// The recorded scene in bare Bullet.
struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshes;
    std::vector<std::vector<int>> meshIndices;
    std::vector<std::vector<btScalar>> meshVertices;
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;  // one per recorded body
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    /// Per collider of a body: its child index in the body's compound.
    std::vector<int> childIndex;
    const Recording& rec;

    explicit BareWorld(const Recording& r) : rec(r) {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        for (std::size_t b = 0; b < rec.bodyDescs.size(); ++b)
            compounds.push_back(std::make_unique<btCompoundShape>());
        childIndex.assign(rec.colliderDescs.size(), -1);
        for (std::size_t c = 0; c < rec.colliderDescs.size(); ++c)
            addCollider(c);
        for (std::size_t b = 0; b < rec.bodyDescs.size(); ++b)
            addBody(b);
    }

    btCollisionShape* shapeOf(const ColliderDesc& c) {
        const glm::vec3 s = c.scale;
        std::unique_ptr<btCollisionShape> shape;
        if (c.kind == ColliderDesc::Box) {
            const glm::vec3 h = c.size * s * 0.5f;
            shape = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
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
            const auto& mc = c.mesh;
            if (!mc || mc->indices.empty())
                return nullptr;
            auto& verts = meshVertices.emplace_back();
            for (const glm::vec3& p : mc->positions) {
                verts.push_back(p.x * s.x);
                verts.push_back(p.y * s.y);
                verts.push_back(p.z * s.z);
            }
            auto& idx = meshIndices.emplace_back(mc->indices.begin(), mc->indices.end());
            btIndexedMesh part;
            part.m_numTriangles = static_cast<int>(idx.size() / 3);
            part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(idx.data());
            part.m_triangleIndexStride = 3 * sizeof(int);
            part.m_numVertices = static_cast<int>(verts.size() / 3);
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(verts.data());
            part.m_vertexStride = 3 * sizeof(btScalar);
            auto array = std::make_unique<btTriangleIndexVertexArray>();
            array->addIndexedMesh(part, PHY_INTEGER);
            shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
            meshes.push_back(std::move(array));
        } else {
            return nullptr;
        }
        shapes.push_back(std::move(shape));
        return shapes.back().get();
    }

    /// A collider's pose with its centre offset, in the world.
    static btTransform colliderTransform(const ColliderDesc& c, const Pose& pose) {
        btTransform t = toBt(pose);
        const glm::vec3 centre = c.center * c.scale;
        return t *
               btTransform(btQuaternion::getIdentity(), btVector3(centre.x, centre.y, centre.z));
    }

    void addCollider(std::size_t c) {
        const ColliderDesc& col = rec.colliderDescs[c];
        btCollisionShape* shape = shapeOf(col);
        if (shape == nullptr)
            return;
        const btTransform t = colliderTransform(col, rec.colliderPose[c]);
        const int body = rec.owner[c];
        if (body < 0) {
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(shape);
            obj->setWorldTransform(t);
            if (col.isTrigger)
                obj->setCollisionFlags(obj->getCollisionFlags() |
                                       btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world.addCollisionObject(obj.get());
            statics.push_back(std::move(obj));
            return;
        }
        btCompoundShape& compound = *compounds[static_cast<std::size_t>(body)];
        const btTransform bodyT = toBt(rec.bodyPose[static_cast<std::size_t>(body)]);
        childIndex[c] = compound.getNumChildShapes();
        compound.addChildShape(bodyT.inverse() * t, shape);
    }

    void addBody(std::size_t b) {
        const BodyDesc& rb = rec.bodyDescs[b];
        btCompoundShape* shape = compounds[b].get();
        const float mass = rb.isKinematic ? 0.0f : rb.mass;
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (mass > 0.0f && shape->getNumChildShapes() > 0)
            shape->calculateLocalInertia(mass, inertia);
        motions.push_back(std::make_unique<btDefaultMotionState>(toBt(rec.bodyPose[b])));
        btRigidBody::btRigidBodyConstructionInfo info(mass, motions.back().get(), shape, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        if (rb.isKinematic) {
            body->setCollisionFlags(body->getCollisionFlags() |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
        }
        if (rb.freezeRotation)
            body->setAngularFactor(0.0f);
        world.addRigidBody(body.get());
        bodies.push_back(std::move(body));
    }

    /// Step `step` of the recording: the racers' velocities and foot poses, then the step.
    void step(int step) {
        const std::size_t nb = rec.bodyDescs.size();
        const std::size_t nc = rec.colliderDescs.size();
        const auto s = static_cast<std::size_t>(step);
        for (std::size_t b = 0; b < nb; ++b) {
            btRigidBody& body = *bodies[b];
            const glm::vec3 v = rec.velocity[s * nb + b];
            if (body.isKinematicObject()) {
                body.getMotionState()->setWorldTransform(toBt(rec.bodyPose[s * nb + b]));
            } else if (v != glm::vec3(0.0f)) {
                body.setLinearVelocity(btVector3(v.x, v.y, v.z));
                body.activate();
            }
        }
        for (std::size_t c = 0; c < nc; ++c) {
            if (childIndex[c] < 0)
                continue;
            const auto b = static_cast<std::size_t>(rec.owner[c]);
            const btTransform bodyT = toBt(rec.bodyPose[s * nb + b]);
            const btTransform t =
                colliderTransform(rec.colliderDescs[c], rec.colliderPose[s * nc + c]);
            compounds[b]->updateChildTransform(childIndex[c], bodyT.inverse() * t, false);
        }
        for (auto& compound : compounds)
            compound->recalculateLocalAabb();
        world.stepSimulation(STEP, 1, STEP);
    }
};

void BM_BareBullet400(benchmark::State& state) {
    const Recording rec = recordRace();
    double simSeconds = 0.0;
    for (auto _ : state) {
        BareWorld bare(rec);
        for (int k = 0; k < rec.steps; ++k)
            bare.step(k);
        simSeconds += static_cast<double>(rec.steps) * STEP;
        benchmark::DoNotOptimize(bare.world.getNumCollisionObjects());
    }
    state.counters["steps"] = rec.steps;
    state.counters["bodies"] = static_cast<double>(rec.bodyDescs.size());
    state.counters["colliders"] = static_cast<double>(rec.colliderDescs.size());
    state.counters["x_real_time"] = benchmark::Counter(simSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareBullet400)->Unit(benchmark::kMillisecond);

/// The same race through the game; its simulated time counts every step from the set-up on,
/// as the bare stepping's does.
void BM_Race400(benchmark::State& state) {
    game::RaceSim sim(race400());
    for (auto _ : state) {
        const game::RaceSimRace race = sim.runRace();
        benchmark::DoNotOptimize(race.racers.data());
    }
}
BENCHMARK(BM_Race400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
