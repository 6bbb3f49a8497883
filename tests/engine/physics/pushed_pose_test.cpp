// Collider::pushPose: code that poses the objects under a body every step hands the step the
// colliders' placements, which the step takes for that step only and only while they still
// describe the scene.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/math3d.h"
#include "engine/core/transform.h"
#include "physics_fixture.h"

namespace {

using test::PhysicsTest;

class PushedPoseTest : public PhysicsTest {
  protected:
    engine::Ref<engine::GameObject> racer, leg, foot;
    engine::Ref<engine::BoxCollider> footBox;

    void SetUp() override {
        makeGround();
        racer = w.scene.createObject("Racer");
        racer->transform().localPosition = {0.0f, 2.0f, 0.0f};
        racer->addComponent<engine::RigidBody>()->useGravity = false;
        leg = w.scene.createObject("leg", racer);
        foot = w.scene.createObject("foot", leg);
        foot->transform().localPosition = {0.0f, -1.0f, 0.0f};
        footBox = foot->addComponent<engine::BoxCollider>(glm::vec3(0.2f));
    }

    /// The foot 3 m along x in the racer's frame, where its parents do not put it.
    void pushAside(const engine::GameObject& frame, glm::vec3 scale = glm::vec3(1.0f)) {
        engine::Placement p;
        p.scale = scale;
        p = p.then({3.0f, -1.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(1.0f));
        footBox->pushPose(frame, p, scale);
    }

    /// The object a ray straight down at x hits first.
    engine::Ref<engine::GameObject> hitDownAt(float x) {
        const auto hit = physics.raycast({x, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
        return hit ? hit->gameObject : engine::Ref<engine::GameObject>();
    }
};

TEST_F(PushedPoseTest, APushedPoseHoldsForItsStepAndThenTheParentsPlaceTheColliderAgain) {
    EXPECT_EQ(hitDownAt(0.0f), foot);
    pushAside(*racer);
    EXPECT_EQ(hitDownAt(3.0f), foot);  // a ray cast before the step sees it
    EXPECT_NE(hitDownAt(0.0f), foot);
    step();
    EXPECT_NE(hitDownAt(3.0f), foot);  // the next step composes the chain again
    EXPECT_EQ(hitDownAt(0.0f), foot);
    leg->transform().localPosition = {-2.0f, 0.0f, 0.0f};
    EXPECT_EQ(hitDownAt(-2.0f), foot);  // and follows the parents as they move
}

struct RefusedPush {
    const char* name;
    std::function<void()> push;
};

TEST_F(PushedPoseTest, APushThatNoLongerDescribesTheSceneIsNotTaken) {
    const std::vector<RefusedPush> cases = {
        {"pushed for the step before",
         [this] {
             pushAside(*racer);
             step();
         }},
        {"in the frame of another object", [this] { pushAside(*leg); }},
        {"composed from another scale", [this] { pushAside(*racer, glm::vec3(2.0f)); }},
        {"parents changed after the push",
         [this] {
             pushAside(*racer);
             w.scene.createObject("spare")->setParent(racer);
         }},
    };
    for (const RefusedPush& c : cases) {
        SCOPED_TRACE(c.name);
        c.push();
        EXPECT_EQ(hitDownAt(0.0f), foot);
        EXPECT_NE(hitDownAt(3.0f), foot);
        step();
    }
}

}  // namespace
