// How a contact's friction comes from its two colliders: each collider names a rule, the pair
// uses the stronger rule of the two, and a negative friction counts as none.
#include <algorithm>
#include <string>

#include "physics_fixture.h"

namespace {

using Rule = engine::Collider::FrictionCombine;
using test::PhysicsTest;

struct FrictionCase {
    const char* name;
    float boxFriction;
    Rule boxRule;
    float groundFriction;
    Rule groundRule;
    float expected;  // the coefficient the sliding box should feel
};

class FrictionCombineTest : public PhysicsTest,
                            public ::testing::WithParamInterface<FrictionCase> {};

// A box sliding on the ground loses mu × g of speed per second while it slides.
TEST_P(FrictionCombineTest, ASlidingBoxBrakesWithTheCombinedCoefficient) {
    const FrictionCase& c = GetParam();
    auto ground = makeGround();
    auto groundCollider = ground->getComponent<engine::BoxCollider>();
    groundCollider->friction = c.groundFriction;
    groundCollider->frictionCombine = c.groundRule;
    auto box = makeBox("Box", {0.0f, 0.5f, 0.0f});
    auto boxCollider = box->getComponent<engine::BoxCollider>();
    boxCollider->friction = c.boxFriction;
    boxCollider->frictionCombine = c.boxRule;
    body(box).freezeRotation = true;  // a grippy box would tip over instead of sliding
    step(10);                         // settle on the ground

    constexpr float START = 5.0f;
    constexpr int STEPS = 50;
    body(box).setVelocity({START, 0.0f, 0.0f});
    step(STEPS);
    const float seconds = STEPS * engine::PhysicsWorld::STEP;
    const float expected = std::max(START - c.expected * 9.81f * seconds, 0.0f);
    EXPECT_NEAR(body(box).velocity().x, expected, 0.1f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FrictionCombineTest,
    ::testing::Values(
        FrictionCase{"average of both", 0.2f, Rule::Average, 0.6f, Rule::Average, 0.4f},
        FrictionCase{"minimum beats average", 0.2f, Rule::Minimum, 0.6f, Rule::Average, 0.2f},
        FrictionCase{"a frictionless minimum", 0.0f, Rule::Minimum, 0.6f, Rule::Average, 0.0f},
        FrictionCase{"multiply beats minimum", 0.5f, Rule::Minimum, 0.6f, Rule::Multiply, 0.3f},
        FrictionCase{"maximum beats all", 0.9f, Rule::Minimum, 0.1f, Rule::Maximum, 0.9f},
        FrictionCase{"maximum on either side", 0.2f, Rule::Maximum, 0.6f, Rule::Multiply, 0.6f},
        FrictionCase{"negative counts as none", -0.6f, Rule::Average, 0.6f, Rule::Average, 0.3f}),
    [](const ::testing::TestParamInfo<FrictionCase>& param) {
        std::string n = param.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

// A rule changed while the box slides is used from the next step on, and a clone keeps it.
TEST_F(PhysicsTest, FrictionRuleChangesTakeEffectAndSurviveCloning) {
    makeGround();
    auto box = makeBox("Box", {0.0f, 0.5f, 0.0f});
    body(box).freezeRotation = true;
    auto collider = box->getComponent<engine::BoxCollider>();
    collider->friction = 0.0f;
    collider->frictionCombine = Rule::Minimum;
    auto copy = w.scene.instantiate(box);
    EXPECT_EQ(copy->getComponent<engine::BoxCollider>()->frictionCombine, Rule::Minimum);
    copy->setActive(false);
    step(10);
    body(box).setVelocity({5.0f, 0.0f, 0.0f});
    step(20);
    EXPECT_NEAR(body(box).velocity().x, 5.0f, 1e-3f);
    collider->frictionCombine = Rule::Average;  // now 0.3 against the ground's 0.6
    step(20);
    EXPECT_NEAR(body(box).velocity().x, 5.0f - 0.3f * 9.81f * 0.2f, 0.1f);
}

}  // namespace
