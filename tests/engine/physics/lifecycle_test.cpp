/*
 * Exercises how bodies and colliders enter, leave and change inside the physics world while scene
 * objects are toggled, destroyed, cloned, reparented or reconfigured. The effects are read in
 * three ways: the world's body and collider counts, downward rays through `hits`, and callbacks
 * stored by `ContactLog` in a vector local to the test. Counts and rays are often checked with no
 * step in between, so they must reflect a change at once, while callbacks appear only after a
 * step. Logs are cleared just before the event under test, so that what remains belongs to it.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace {

using test::ContactEntry;
using test::ContactLog;
using test::only;
using test::PhysicsTest;

// The ray starts 10 above `at` and points straight down, and only the first collider it meets
// counts. An object covered by another one therefore gives false, just like a miss.
bool hits(engine::PhysicsWorld& physics, glm::vec3 at, const engine::Ref<engine::GameObject>& o) {
    const auto hit = physics.raycast(at + glm::vec3(0.0f, 10.0f, 0.0f), {0.0f, -1.0f, 0.0f});
    return hit && hit->gameObject == o;
}

TEST_F(PhysicsTest, DeactivatingRemovesAndReactivatingRestoresWithTheVelocityKept) {
    auto box = makeBox("Box", {0.0f, 1.0f, 0.0f});
    // Without gravity the velocity stays (0, 0, 2), so the positions below can be compared
    // exactly.
    body(box).useGravity = false;
    body(box).setVelocity({0.0f, 0.0f, 2.0f});
    step();
    EXPECT_EQ(physics.bodyCount(), 1u);
    EXPECT_EQ(physics.colliderCount(), 1u);
    // Taken after the first step, which already moved the box to z = 0.02. Both the ray and the
    // standstill check need the place where the box is now.
    const glm::vec3 at = box->transform().position();
    EXPECT_TRUE(hits(physics, at, box));

    box->setActive(false);
    EXPECT_EQ(physics.bodyCount(), 0u);
    EXPECT_EQ(physics.colliderCount(), 0u);
    // The component stays on its inactive object and can still be asked; it has only left the
    // world.
    EXPECT_FALSE(body(box).inWorld());
    EXPECT_FALSE(hits(physics, at, box));
    step(10);
    EXPECT_EQ(box->transform().position(), at) << "an inactive body does not move";

    box->setActive(true);
    // Read before the next step, so the velocity must have outlasted the time outside the world.
    EXPECT_EQ(body(box).velocity(), glm::vec3(0.0f, 0.0f, 2.0f));
    step();
    // One step of 0.01 s at speed 2 adds 0.02. The ten steps spent inactive add nothing.
    EXPECT_EQ(box->transform().position().z, at.z + 0.02f);
    EXPECT_EQ(physics.bodyCount(), 1u);
}

TEST_F(PhysicsTest, DestroyRemovesAtTheEndOfTheFrameAndTheOtherSideHearsTheEnd) {
    std::vector<ContactEntry> log;
    auto ground = makeGround();
    ground->addComponent<ContactLog>(&log);
    // The box is 1 high, so a centre at 0.49 puts its bottom at -0.01, slightly inside the ground.
    // The very first step then reports the contact, with no fall to wait for.
    auto box = makeBox("Box", {0.0f, 0.49f, 0.0f});
    step();
    ASSERT_EQ(only(log, "enter", "Ground").size(), 1u);
    w.scene.destroy(box);
    EXPECT_EQ(physics.bodyCount(), 1u) << "still there until the frame ends";
    // A frame of zero length reaches the end-of-frame removal without letting any time pass.
    w.runFrame(0.0f);
    EXPECT_EQ(physics.bodyCount(), 0u);
    EXPECT_EQ(physics.colliderCount(), 1u);
    // Dropping the earlier entries makes the exit `log[0]` for the checks below.
    log.clear();
    step();
    ASSERT_EQ(only(log, "exit", "Ground").size(), 1u);
    EXPECT_FALSE(log[0].collision.collider) << "the other collider is gone";
    // The tag is stored as text in the collision, so the listener can still tell what left after
    // the collider reference has become empty.
    EXPECT_EQ(log[0].other, "Box");
}

// Both feet belong to the one body on the root, and each has its own log because callbacks are
// recorded under the name of the collider's object.
TEST_F(PhysicsTest, DisablingOneChildColliderKeepsTheOthersOfTheBody) {
    std::vector<ContactEntry> log;
    makeGround();
    auto root = w.scene.createObject("Racer");
    auto& rb = *root->addComponent<engine::RigidBody>();
    // With one foot gone the body is supported on one side only, and without the lock it would tip
    // over.
    rb.freezeRotation = true;
    // The feet are 0.1 high, so a centre at 0.05 rests them exactly on the ground's top face.
    root->transform().localPosition = {0.0f, 0.05f, 0.0f};
    for (float x : {-0.3f, 0.3f}) {
        auto foot = w.scene.createObject(x < 0 ? "FootL" : "FootR", root);
        foot->transform().localPosition = {x, 0.0f, 0.0f};
        foot->addComponent<engine::BoxCollider>(glm::vec3(0.1f));
        foot->addComponent<ContactLog>(&log);
    }
    step(20);
    log.clear();
    root->findChild("FootL")->getComponent<engine::Collider>()->setEnabled(false);
    // The ground and the right foot are left.
    EXPECT_EQ(physics.colliderCount(), 2u);
    step();
    EXPECT_TRUE(only(log, "exit", "FootL").empty()) << "a disabled collider hears nothing";
    // A single "stay" for the step shows that the right foot's contact went on while its sibling
    // was taken out.
    EXPECT_EQ(only(log, "stay", "FootR").size(), 1u);
    // This ray now reaches the ground where the left foot was, so the first hit is a different
    // object.
    EXPECT_FALSE(hits(physics, {-0.3f, 0.0f, 0.0f}, root->findChild("FootL")));
    EXPECT_TRUE(hits(physics, {0.3f, 0.0f, 0.0f}, root->findChild("FootR")));
}

TEST_F(PhysicsTest, AClonedTemplateTakesPartWhileTheInactiveTemplateDoesNot) {
    auto templ = w.scene.createObject("Template");
    // Deactivated before any component is added, so neither the body nor the child's collider is
    // ever counted.
    templ->setActive(false);
    templ->addComponent<engine::RigidBody>()->mass = 3.0f;
    auto foot = w.scene.createObject("Foot", templ);
    foot->transform().localPosition = {0.0f, -1.0f, 0.0f};
    foot->addComponent<engine::SphereCollider>(0.25f);
    EXPECT_EQ(physics.bodyCount(), 0u);
    EXPECT_EQ(physics.colliderCount(), 0u);

    auto racer = w.scene.instantiate(templ);
    racer->setActive(true);
    // Moved after activation and with no step before the ray, which must still find the clone
    // here. The foot hangs 1 below the root, so its centre is at (4, 2, 0), away from the template
    // at x = 0.
    racer->transform().localPosition = {4.0f, 3.0f, 0.0f};
    EXPECT_EQ(physics.bodyCount(), 1u);
    EXPECT_EQ(physics.colliderCount(), 1u);
    EXPECT_EQ(body(racer).mass, 3.0f);
    const auto hit = physics.raycast({4.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, racer->findChild("Foot"));
    // The foot has no body of its own, so the hit names the one on its parent.
    EXPECT_EQ(hit->rigidbody, racer->getComponent<engine::RigidBody>());
}

// The components exist before the physics world does, so its constructor has to collect them from
// the scene. `late` is declared after `other` and is thus destroyed first, while the scene it
// refers to still exists.
TEST_F(PhysicsTest, AWorldMadeLaterTakesInWhatIsAlreadyEnabled) {
    engine::World other;
    auto box = other.scene.createObject("Box");
    box->addComponent<engine::BoxCollider>();
    box->addComponent<engine::RigidBody>();
    engine::PhysicsWorld late(other.scene);
    EXPECT_EQ(other.services.physics, &late);
    EXPECT_EQ(late.bodyCount(), 1u);
    EXPECT_EQ(late.colliderCount(), 1u);
}

TEST_F(PhysicsTest, AStaticColliderMovedByCodeIsFoundAtItsNewPlace) {
    auto wall = w.scene.createObject("Wall");
    auto holder = w.scene.createObject("Holder");
    wall->setParent(holder);
    wall->addComponent<engine::BoxCollider>();
    EXPECT_TRUE(hits(physics, {0.0f, 0.0f, 0.0f}, wall));
    // Only the parent's Transform is written and no step follows, so the query itself has to
    // notice the change.
    holder->transform().localPosition = {5.0f, 0.0f, 0.0f};  // the parent moves
    EXPECT_FALSE(hits(physics, {0.0f, 0.0f, 0.0f}, wall));
    EXPECT_TRUE(hits(physics, {5.0f, 0.0f, 0.0f}, wall));
    // A width of 3 around x = 5 reaches to 6.5, so the ray at 6.4 now meets the wall near its
    // edge.
    wall->getComponent<engine::BoxCollider>()->size = {3.0f, 1.0f, 1.0f};
    EXPECT_TRUE(hits(physics, {6.4f, 0.0f, 0.0f}, wall)) << "a resized collider too";
}

// A static collider three links down (top, middle, wall): whichever link moves or is hung
// elsewhere, the collider is found where the chain puts it now, and nowhere else.
TEST_F(PhysicsTest, AStaticColliderFollowsEveryChangeUpItsChainOfParents) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; all they need
        // comes in as arguments.
        void (*change)(engine::Scene&, const engine::Ref<engine::GameObject>& top,
                       const engine::Ref<engine::GameObject>& middle,
                       const engine::Ref<engine::GameObject>& wall);
        glm::vec3 now;
    };
    // The top's z of 3 plus the wall's local x of 1, with the middle adding nothing.
    const glm::vec3 START{1.0f, 0.0f, 3.0f};
    const Case cases[] = {
        {"the top moves",
         [](engine::Scene&, const auto& top, const auto&, const auto&) {
             // This replaces the top's z of 3 as well: (4, 0, 0) plus the wall's (1, 0, 0) gives
             // (5, 0, 0).
             top->transform().localPosition = {4.0f, 0.0f, 0.0f};
         },
         {5.0f, 0.0f, 0.0f}},
        {"the middle turns half round",
         [](engine::Scene&, const auto&, const auto& middle, const auto&) {
             // Half a turn about y sends the wall's local (1, 0, 0) to (-1, 0, 0), and the top
             // still adds z = 3.
             middle->transform().localRotation = glm::angleAxis(3.14159265f, glm::vec3(0, 1, 0));
         },
         {-1.0f, 0.0f, 3.0f}},
        {"the middle is hung under another holder",
         [](engine::Scene& scene, const auto&, const auto& middle, const auto&) {
             auto other = scene.createObject("Other");
             other->transform().localPosition = {0.0f, 0.0f, 6.0f};
             // Passing false keeps the local values, so the wall follows to its local x of 1 plus
             // the new holder's z of 6.
             middle->setParent(other, false);
         },
         {1.0f, 0.0f, 6.0f}},
        {"the wall is taken off the chain",
         [](engine::Scene&, const auto&, const auto&, const auto& wall) {
             wall->setParent({}, false);
         },
         {1.0f, 0.0f, 0.0f}},
        {"a middle local changes only in the sign of a zero",
         [](engine::Scene&, const auto&, const auto& middle, const auto&) {
             // -0.0f equals 0.0f in a comparison although its bits differ, so this write must
             // leave the wall where it was.
             middle->transform().localPosition = {-0.0f, 0.0f, 0.0f};
         },
         {1.0f, 0.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto top = w.scene.createObject("Top");
        top->transform().localPosition = {0.0f, 0.0f, 3.0f};
        auto middle = w.scene.createObject("Middle");
        auto wall = w.scene.createObject("Wall");
        middle->setParent(top, false);
        wall->setParent(middle, false);
        wall->transform().localPosition = {1.0f, 0.0f, 0.0f};
        wall->addComponent<engine::BoxCollider>();
        ASSERT_TRUE(hits(physics, START, wall));
        c.change(w.scene, top, middle, wall);
        EXPECT_TRUE(hits(physics, c.now, wall));
        // The sign-of-zero case ends where it began, so there the old place must still be hit.
        if (c.now != START) {
            EXPECT_FALSE(hits(physics, START, wall)) << "not left behind";
        }
        w.scene.destroy(top);
        w.scene.destroy(wall);
        step(1);  // the ends of the frame take them away
    }
}

TEST_F(PhysicsTest, ARigidBodyAddedAboveStaticCollidersTakesThemOver) {
    makeGround();
    auto crate = w.scene.createObject("Crate");
    crate->transform().localPosition = {0.0f, 3.0f, 0.0f};
    crate->addComponent<engine::BoxCollider>();
    // Without a body the crate is static and hangs at exactly 3, however many steps run.
    step(10);
    EXPECT_EQ(crate->transform().position().y, 3.0f);
    crate->addComponent<engine::RigidBody>();
    // Two seconds; the fall of 2.5 takes about 0.7 of them and the rest lets the crate settle.
    step(200);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.01f) << "now it falls and lands";
    // Only the body is switched off. The collider stays enabled and goes on as a static one, with
    // no body to report in a hit.
    crate->getComponent<engine::RigidBody>()->setEnabled(false);
    const auto hit = physics.raycast({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, crate) << "static again, where it lay";
    EXPECT_FALSE(hit->rigidbody);
}

TEST_F(PhysicsTest, AColliderTurnedIntoATriggerStopsColliding) {
    std::vector<ContactEntry> log;
    auto ground = makeGround();
    ground->addComponent<ContactLog>(&log);
    auto box = makeBox("Box", {0.0f, 0.49f, 0.0f});
    step(5);
    ASSERT_EQ(only(log, "enter", "Ground").size(), 1u);
    log.clear();
    // Written straight to the field, so the next step has to see the change: it ends the solid
    // contact and starts a trigger overlap together.
    box->getComponent<engine::Collider>()->isTrigger = true;
    step();
    EXPECT_EQ(only(log, "exit", "Ground").size(), 1u);
    EXPECT_EQ(only(log, "trigger", "Ground").size(), 1u) << "it overlaps the ground as a trigger";
    step(100);
    EXPECT_LT(box->transform().position().y, -1.0f) << "and falls through it";
    EXPECT_FALSE(physics.raycast({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 4.9f))
        << "rays pass triggers";
}

TEST_F(PhysicsTest, LayersThatIgnoreEachOtherDoNotCollide) {
    std::vector<ContactEntry> log;
    auto ground = makeGround();
    ground->getComponent<engine::Collider>()->layer = 2;
    auto ghost = makeBox("Ghost", {0.0f, 2.0f, 0.0f});
    ghost->getComponent<engine::Collider>()->layer = 5;
    ghost->addComponent<ContactLog>(&log);
    physics.ignoreLayerCollision(2, 5);
    // Asked with the layers swapped, since the setting belongs to the pair and not to an order.
    EXPECT_TRUE(physics.isLayerCollisionIgnored(5, 2));
    // One second of free fall from y = 2 covers about 4.9, well past the height of 0.5 where the
    // box would otherwise rest.
    step(100);
    EXPECT_TRUE(log.empty());
    EXPECT_LT(ghost->transform().position().y, -1.0f) << "fell through the ground";
    // Layers are bits of a 32-bit mask, so 31 is the highest valid one and 32 is refused.
    EXPECT_THROW(physics.ignoreLayerCollision(32, 0), std::invalid_argument);
}

}  // namespace
