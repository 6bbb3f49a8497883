#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/box_collider.h"
#include "game/locomotion/gravity_modifier.h"
#include "game/locomotion/orientation_controller.h"
#include "tests/game/locomotion/runner_fixture.h"

namespace game::test {
namespace {

class RacerTemplateTest : public ::testing::Test, public RunnerWorld {};

TEST_F(RacerTemplateTest, TheChestColliderIsSevenLevelsBelowTheRacer) {
    auto chest = racer->findDescendant(RacerFactory::CHEST_NAME);
    ASSERT_TRUE(chest);
    EXPECT_EQ(chest->tag(), "Chest");
    EXPECT_TRUE(chest->getComponent<engine::BoxCollider>());
    engine::Ref<engine::GameObject> up = chest;
    for (int i = 0; i < RacerFactory::CHEST_DEPTH; ++i) {
        up = up->parent();
    }
    EXPECT_EQ(up, racer);
}

TEST_F(RacerTemplateTest, TheRunnerIsWiredAsTheRulesExpect) {
    // Feet: a box collider and the foot component on each foot bone.
    for (RacerFootV2* foot : {right, left}) {
        EXPECT_EQ(foot->bc->gameObject(), foot->gameObject());
        EXPECT_EQ(foot->animation.get(), anim);
        EXPECT_EQ(foot->rb.get(), rb);
    }
    EXPECT_EQ(right->gameObject(), att->footRight);
    EXPECT_EQ(left->gameObject(), att->footLeft);
    // The body: a rotation-locked rigid body pulled down by the gravity modifier.
    EXPECT_TRUE(rb->freezeRotation);
    EXPECT_EQ(rb->mass, RacerFactory::RACER_MASS);
    EXPECT_EQ(racer->getComponent<GravityModifier>()->rb.get(), rb);
    // The lean pivot carries the rest pitch the torso angle is read from.
    EXPECT_NEAR(anim->root->transform().eulerAngles().x, RacerFactory::ROOT_REST_PITCH, 1e-3f);
    EXPECT_TRUE(anim->root->isChildOf(*racer));
    EXPECT_TRUE(att->thighRight->isChildOf(*anim->root));
    // The animator runs after the runner in a step, and plays one of the styles.
    EXPECT_TRUE(anim->animator->controller());
    EXPECT_EQ(racer->getComponent<OrientationController>()->animation.get(), anim);
    EXPECT_EQ(anim->frictionMagnitude, RacerFactory::FRICTION_MAGNITUDE);
    EXPECT_EQ(anim->maxUpSpeed, RacerFactory::MAX_UP_SPEED);
    EXPECT_EQ(anim->transitionSpeed, RacerFactory::TRANSITION_SPEED);
    EXPECT_TRUE(anim->leans);
}

}  // namespace
}  // namespace game::test
