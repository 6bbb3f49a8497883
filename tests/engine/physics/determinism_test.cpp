/*
 * Runs one busy physics scene twice from scratch and requires identical results down to the last
 * bit. Everything that varies comes from the world's seeded random generator or the step count, so
 * a difference can only arise in the engine or the simulation. Forces are drawn between batches of
 * 25 steps and the state is recorded after each batch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/random.h"
#include "physics_fixture.h"

namespace {

/// Swings its object's local height like a foot, from the physics step count.
class Swing : public engine::Component {
  public:
    explicit Swing(float phase) : phase_(phase) {}
    void fixedUpdate() override {
        // The step count, unlike a clock, is the same in both runs, so the feet follow the same
        // path.
        const float t = static_cast<float>(time().fixedStepCount()) * 0.01f;
        transform().localPosition.y = -0.9f + 0.1f * std::sin(t * 9.0f + phase_);
    }

  private:
    float phase_;
};

// Comparing the raw bits is stricter than comparing floats: 0.0 and -0.0 differ here although ==
// calls them equal.
std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

/// Eight runner-like bodies on feet that swing, with random pushes, and a heap of falling
/// boxes; returns every position and rotation, bit for bit, every 25 steps.
std::vector<std::uint32_t> runScene() {
    // The fixed seed gives the same numbers only while they are drawn in the same order, so an
    // added draw shifts all later ones.
    engine::World w(1234u);
    engine::PhysicsWorld physics(w.scene);
    physics.attachTo(w.loop);
    auto ground = w.scene.createObject("Ground");
    ground->transform().localPosition = {0.0f, -0.5f, 0.0f};
    ground->addComponent<engine::BoxCollider>(glm::vec3(200.0f, 1.0f, 200.0f));
    std::vector<engine::Ref<engine::GameObject>> tracked;
    for (int i = 0; i < 8; ++i) {
        auto r = w.scene.createObject("Runner");
        r->transform().localPosition = {static_cast<float>(i) * 1.2f, 1.0f, 0.0f};
        auto& rb = *r->addComponent<engine::RigidBody>();
        rb.mass = 70.0f;
        rb.freezeRotation = true;
        r->addComponent<engine::CapsuleCollider>(0.2f, 0.9f)->center = {0.0f, 0.2f, 0.0f};
        for (float x : {-0.15f, 0.15f}) {
            auto foot = w.scene.createObject("Foot", r);
            foot->transform().localPosition = {x, -0.9f, 0.0f};
            foot->addComponent<engine::BoxCollider>(glm::vec3(0.1f, 0.08f, 0.25f));
            // The phases are i - 1.5 and i + 1.5, so a runner's feet swing 3 radians apart, close
            // to opposite, and each runner is offset from its neighbour.
            foot->addComponent<Swing>(x * 10.0f + static_cast<float>(i));
        }
        tracked.push_back(r);
    }
    for (int i = 0; i < 12; ++i) {
        auto b = w.scene.createObject("Box");
        // Braced initialisers are evaluated left to right, so x is drawn before z whatever the
        // compiler.
        b->transform().localPosition = {w.random.range(-2.0f, 8.0f), 2.0f + static_cast<float>(i),
                                        w.random.range(2.0f, 4.0f)};
        b->transform().localRotation = engine::euler(w.random.range(0.0f, 90.0f), 0.0f, 0.0f);
        b->addComponent<engine::BoxCollider>(glm::vec3(0.5f, 0.3f, 0.4f));
        b->addComponent<engine::RigidBody>()->mass = 2.0f;
        tracked.push_back(b);
    }
    std::vector<std::uint32_t> out;
    for (int frame = 0; frame < 40; ++frame) {
        for (auto& r : tracked) {
            auto rb = r->getComponent<engine::RigidBody>();
            rb->addForce({w.random.range(-50.0f, 50.0f), 0.0f, w.random.range(0.0f, 400.0f)});
        }
        w.runFrames(25, 0.01f);
        for (auto& r : tracked) {
            const glm::vec3 p = r->transform().position();
            const glm::quat q = r->transform().rotation();
            const glm::vec3 v = r->getComponent<engine::RigidBody>()->velocity();
            // Velocity is recorded too, so a drift can show before it reaches the positions. With
            // 20 bodies, 10 values and 40 rounds, a run yields 8000 words.
            for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z})
                out.push_back(bits(f));
        }
    }
    return out;
}

TEST(PhysicsDeterminism, TheSameSceneReplaysBitForBit) {
    const auto first = runScene();
    const auto second = runScene();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second);
}

}  // namespace
