// One physics step of a race's worth of bodies: eight runner-like bodies (a torso capsule, a
// chest capsule and two foot boxes on animated child objects, the feet moved every step)
// running over a ground box, and their eight starting blocks (a box with two pedals) asleep
// behind the line. The facade (PhysicsWorld: transform sync, compound children from the
// objects, forces, contact events to components) against the same bodies and shapes stepped
// with bare Bullet calls. The game's target: the facade within 1.5x of the bare step.
// These bodies are a stand-in for the race's; bench_runner_step's bullet_us counter times
// Bullet's own step inside the real race world (its very bodies, shapes and contacts), the
// exact bare cost that the whole runner step is held against.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace {

constexpr int RUNNERS = 8;
constexpr float LANE_WIDTH = 1.22f;
constexpr float RUN_SPEED = 9.0f;
constexpr int GAIT_STEPS = 24;    // one stride of both feet
constexpr int WRAP_STEPS = 2000;  // runners are sent back to the start this often
constexpr float WRAP_DISTANCE = RUN_SPEED * WRAP_STEPS * 0.01f;
constexpr int WARM_UP_STEPS = 300;  // the blocks fall asleep, strides settle
constexpr int FURNITURE = 200;      // static boxes of the stadium variant

const glm::vec3 FOOT_SIZE{0.1f, 0.08f, 0.26f};
const glm::vec3 BLOCK_SIZE{0.4f, 0.2f, 0.6f};
const glm::vec3 PEDAL_SIZE{0.15f, 0.15f, 0.05f};

/// Where a foot is, relative to the runner's body, `step` steps into the race: planted for
/// half a stride (sweeping back under the body), lifted and swung forward for the other half.
glm::vec3 footPosition(int step, bool left) {
    const int t = (step + (left ? GAIT_STEPS / 2 : 0)) % GAIT_STEPS;
    const float half = GAIT_STEPS / 2.0f;
    const float x = left ? -0.12f : 0.12f;
    if (t < GAIT_STEPS / 2)
        return {x, -0.96f, 0.3f - 0.6f * (static_cast<float>(t) / half)};
    return {x, -0.8f, -0.3f + 0.6f * (static_cast<float>(t) - half) / half};
}

// ---------------------------------------------------------------------------------------------
// Through the facade

/// Counts the callbacks a foot gets, as the game's foot component listens to them.
class FootListener : public engine::Component {
  public:
    void onCollisionEnter(const engine::Collision& c) override {
        touched += c.otherTag == "Ground";
    }
    void onCollisionStay(const engine::Collision& c) override { touched += c.otherTag == "Ground"; }
    void onCollisionExit(const engine::Collision&) override { ++left; }
    int touched = 0, left = 0;
};

struct FacadeRace {
    engine::World w;
    engine::PhysicsWorld physics{w.scene};
    struct Runner {
        engine::Ref<engine::GameObject> root, footLeft, footRight;
        engine::Ref<engine::RigidBody> rb;
    };
    std::vector<Runner> runners;
    int steps = 0;

    explicit FacadeRace(int furniture) {
        auto ground = w.scene.createObject("Ground");
        ground->setTag("Ground");
        ground->transform().localPosition = {0.0f, -0.5f, 200.0f};
        ground->addComponent<engine::BoxCollider>(glm::vec3(100.0f, 1.0f, 1000.0f));
        for (int i = 0; i < RUNNERS; ++i)
            addRunner(static_cast<float>(i) * LANE_WIDTH);
        for (int i = 0; i < RUNNERS; ++i)
            addBlock(static_cast<float>(i) * LANE_WIDTH);
        for (int i = 0; i < furniture; ++i) {
            auto o = w.scene.createObject("Hurdle");
            o->transform().localPosition = {20.0f + static_cast<float>(i % 10), 0.5f,
                                            static_cast<float>(i) * 2.0f};
            o->addComponent<engine::BoxCollider>(glm::vec3(0.1f, 1.0f, 1.0f));
        }
        for (int i = 0; i < WARM_UP_STEPS; ++i)
            step();
    }

    void addRunner(float x) {
        Runner r;
        r.root = w.scene.createObject("Racer");
        r.root->setTag("Player");
        r.root->transform().localPosition = {x, 1.0f, 0.0f};
        r.rb = r.root->addComponent<engine::RigidBody>();
        r.rb->mass = 70.0f;
        r.rb->freezeRotation = true;
        r.rb->canSleep = false;
        r.root->addComponent<engine::CapsuleCollider>(0.2f, 0.9f)->center = {0.0f, 0.3f, 0.0f};
        // A bone chain like the racer's: the chest seven levels below, the feet four.
        engine::Ref<engine::GameObject> bone = r.root;
        for (int level = 0; level < 6; ++level)
            bone = w.scene.createObject("spine", bone);
        auto chest = w.scene.createObject("chest", bone);
        chest->setTag("Chest");
        chest->transform().localPosition = {0.0f, 0.5f, 0.0f};
        chest->addComponent<engine::CapsuleCollider>(0.18f, 0.5f, engine::CapsuleCollider::X_AXIS);
        for (bool left : {true, false}) {
            engine::Ref<engine::GameObject> leg = r.root;
            for (int level = 0; level < 3; ++level)
                leg = w.scene.createObject(left ? "legLeft" : "legRight", leg);
            auto foot = w.scene.createObject(left ? "footLeft" : "footRight", leg);
            foot->transform().localPosition = footPosition(0, left);
            auto box = foot->addComponent<engine::BoxCollider>(FOOT_SIZE);
            box->friction = 0.0f;
            foot->addComponent<FootListener>();
            (left ? r.footLeft : r.footRight) = foot;
        }
        runners.push_back(r);
    }

    void addBlock(float x) {
        auto block = w.scene.createObject("StartingBlock");
        block->transform().localPosition = {x, BLOCK_SIZE.y * 0.5f, -0.8f};
        block->addComponent<engine::BoxCollider>(BLOCK_SIZE);
        block->addComponent<engine::RigidBody>()->mass = 20.0f;
        for (float side : {-1.0f, 1.0f}) {
            auto pedal = w.scene.createObject("pedal", block);
            pedal->transform().localPosition = {side * 0.1f, 0.15f, side * 0.1f};
            pedal->addComponent<engine::BoxCollider>(PEDAL_SIZE);
        }
    }

    void step() {
        for (Runner& r : runners) {
            r.footLeft->transform().localPosition = footPosition(steps, true);
            r.footRight->transform().localPosition = footPosition(steps, false);
            glm::vec3 v = r.rb->velocity();
            v.z = RUN_SPEED;
            r.rb->setVelocity(v);
            if (steps % WRAP_STEPS == WRAP_STEPS - 1)
                r.root->transform().localPosition.z -= WRAP_DISTANCE;
        }
        physics.step();
        ++steps;
    }
};

// ---------------------------------------------------------------------------------------------
// Bare Bullet: the same shapes, bodies and settings, no objects, no events

struct BareRace {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    struct Runner {
        btRigidBody* rb;
        btCompoundShape* shape;
    };
    std::vector<Runner> runners;
    int steps = 0;

    explicit BareRace(int furniture) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_numIterations = 10;
        // Frictions chosen so that Bullet's product gives the facade's mean of the colliders'
        // values: feet 0 on ground 0.6 -> 0.3, blocks 0.6 on ground 0.6 -> 0.6.
        addStatic(new btBoxShape(btVector3(50, 0.5f, 500)), btVector3(0, -0.5f, 200))
            ->setFriction(1.0f);
        for (int i = 0; i < RUNNERS; ++i)
            addRunner(static_cast<float>(i) * LANE_WIDTH);
        for (int i = 0; i < RUNNERS; ++i)
            addBlock(static_cast<float>(i) * LANE_WIDTH);
        for (int i = 0; i < furniture; ++i)
            addStatic(
                new btBoxShape(btVector3(0.05f, 0.5f, 0.5f)),
                btVector3(20.0f + static_cast<float>(i % 10), 0.5f, static_cast<float>(i) * 2.0f));
        for (int i = 0; i < WARM_UP_STEPS; ++i)
            step();
    }

    template <class Shape>
    Shape* keep(Shape* s) {
        shapes.emplace_back(s);
        return s;
    }

    static btBoxShape* box(glm::vec3 size) {
        auto* b = new btBoxShape(btVector3(size.x, size.y, size.z) * 0.5f);
        const float smallest = std::min({size.x, size.y, size.z}) * 0.5f;
        b->setMargin(std::min(0.04f, smallest * 0.25f));
        return b;
    }

    btRigidBody* addBody(float mass, btCollisionShape* shape, const btVector3& at,
                         const btVector3& inertia) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        auto* rb = new btRigidBody(info);
        bodies.emplace_back(rb);
        world.addRigidBody(rb);
        return rb;
    }

    btRigidBody* addStatic(btCollisionShape* shape, const btVector3& at) {
        return addBody(0.0f, keep(shape), at, btVector3(0, 0, 0));
    }

    void addRunner(float x) {
        auto* compound = keep(new btCompoundShape(false, 4));
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0)),
                                keep(new btCapsuleShape(0.2f, 0.5f)));
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, 0)),
                                keep(new btCapsuleShapeX(0.18f, 0.14f)));
        for (bool left : {true, false}) {
            const glm::vec3 p = footPosition(0, left);
            compound->addChildShape(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)),
                keep(box(FOOT_SIZE)));
        }
        btRigidBody* rb = addBody(70.0f, compound, btVector3(x, 1.0f, 0), btVector3(0, 0, 0));
        rb->setAngularFactor(0);
        rb->setActivationState(DISABLE_DEACTIVATION);
        rb->setFriction(0.3f);
        runners.push_back({rb, compound});
    }

    void addBlock(float x) {
        auto* compound = keep(new btCompoundShape(false, 3));
        compound->addChildShape(btTransform::getIdentity(), keep(box(BLOCK_SIZE)));
        for (float side : {-1.0f, 1.0f})
            compound->addChildShape(btTransform(btQuaternion::getIdentity(),
                                                btVector3(side * 0.1f, 0.15f, side * 0.1f)),
                                    keep(box(PEDAL_SIZE)));
        btVector3 inertia;
        compound->calculateLocalInertia(20.0f, inertia);
        addBody(20.0f, compound, btVector3(x, BLOCK_SIZE.y * 0.5f, -0.8f), inertia)
            ->setFriction(0.6f);
    }

    void step() {
        for (Runner& r : runners) {
            for (int foot = 0; foot < 2; ++foot) {
                const glm::vec3 p = footPosition(steps, foot == 0);
                r.shape->updateChildTransform(
                    2 + foot, btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)),
                    false);
            }
            r.shape->recalculateLocalAabb();
            btVector3 v = r.rb->getLinearVelocity();
            v.setZ(RUN_SPEED);
            r.rb->setLinearVelocity(v);
            if (steps % WRAP_STEPS == WRAP_STEPS - 1)
                r.rb->getWorldTransform().getOrigin() -= btVector3(0, 0, WRAP_DISTANCE);
        }
        world.stepSimulation(0.01f, 0, 0.01f);
        ++steps;
    }

    ~BareRace() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
};

template <class Race>
void runSteps(benchmark::State& state) {
    Race race(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        race.step();
        benchmark::ClobberMemory();
    }
    state.counters["per_runner"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * RUNNERS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PhysicsStepFacade(benchmark::State& state) {
    runSteps<FacadeRace>(state);
}
void BM_PhysicsStepBareBullet(benchmark::State& state) {
    runSteps<BareRace>(state);
}

// Argument: static stadium boxes besides the ground (0: the race alone).
BENCHMARK(BM_PhysicsStepFacade)->Arg(0)->Arg(FURNITURE)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepBareBullet)->Arg(0)->Arg(FURNITURE)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
