/*
 * Steps small scenes and checks which enter, stay, exit and trigger callbacks arrive, on which
 * side and in which step. ContactLog components append what they receive to one vector per scene,
 * and the tests filter it by kind and receiver. The vector is cleared between phases, so the
 * counts after a clear cover just the steps since then. Scene changes are made directly on
 * transforms, bodies and ignored pairs, and show up as callbacks in the step that follows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace {

using test::ContactEntry;
using test::ContactLog;
using test::only;
using test::PhysicsTest;

/// First step after which a box falling freely from `y0` (its bottom `halfHeight` below its
/// centre) starts a step with its bottom at most `gap` above y = 0: the step that finds it.
int freeFallStepWithin(float y0, float halfHeight, float gap) {
    // Repeats the fall in floats with a 0.01 s step. After k steps the box has dropped 0.0004905 ×
    // k × (k + 1) m. From y0 = 2 with half height 0.5 the bottom has 1.5 m to go: 54 steps give
    // 1.457 m, 55 give 1.511 m, so with gap 0 the result is step 56.
    float v = 0.0f, y = y0;
    for (int k = 0;; ++k) {
        if (y - halfHeight <= gap)
            return k + 1;
        // Velocity changes before position, so the first step already moves the box. The other
        // order would lag behind and could name a later step.
        v += -9.81f * 0.01f;
        y += v * 0.01f;
    }
}

TEST_F(PhysicsTest, BoxDroppedOnGroundBeginsOnTheStepThatFindsItThenStaysThenEnds) {
    std::vector<ContactEntry> log;
    auto ground = makeGround();
    ground->addComponent<ContactLog>(&log);
    const float y0 = 2.0f;
    auto box = makeBox("Box", {0.0f, y0, 0.0f});
    box->addComponent<ContactLog>(&log);
    // The drop crosses the contact offset band within one step (no ambiguity about when).
    const int expected = freeFallStepWithin(y0, 0.5f, physics.contactOffset);
    // Holds while the offset is below the 0.043 m left after 54 steps; an offset of 0.05 would
    // give step 55 instead of 56 and make the expected step depend on the offset.
    ASSERT_EQ(expected, freeFallStepWithin(y0, 0.5f, 0.0f));

    step(expected - 1);
    EXPECT_TRUE(log.empty());
    step();
    ASSERT_EQ(log.size(), 2u);
    for (const ContactEntry& e : log) {
        EXPECT_EQ(e.kind, "enter");
        EXPECT_EQ(e.step, expected);
    }
    // Both sides get their own entry for the same contact: `other` and the collision's object,
    // body and collider describe the opposite side, and the normal points towards the receiver, so
    // its sign flips between the two.
    const ContactEntry onBox = only(log, "enter", "Box").at(0);
    EXPECT_EQ(onBox.other, "Ground");
    EXPECT_EQ(onBox.collision.gameObject, ground);
    EXPECT_EQ(onBox.collision.thisCollider, box->getComponent<engine::Collider>());
    // The ground has a collider but no RigidBody, so the reference is empty.
    EXPECT_FALSE(onBox.collision.rigidbody);
    EXPECT_NEAR(onBox.collision.normal.y, 1.0f, 1e-4f) << "from the ground towards the box";
    EXPECT_GE(onBox.collision.contactCount, 1);
    const ContactEntry onGround = only(log, "enter", "Ground").at(0);
    EXPECT_EQ(onGround.other, "Box");
    EXPECT_NEAR(onGround.collision.normal.y, -1.0f, 1e-4f);
    EXPECT_EQ(onGround.collision.rigidbody, box->getComponent<engine::RigidBody>());

    log.clear();
    step(300);  // settles and falls asleep: the contact continues throughout
    EXPECT_EQ(only(log, "stay", "Box").size(), 300u);
    EXPECT_EQ(only(log, "stay", "Ground").size(), 300u);
    // One stay per side and step makes 2 × 300; the total leaves no room for an exit or a second
    // enter, even once the box sleeps.
    EXPECT_EQ(log.size(), 600u);

    log.clear();
    // Moving the transform by hand has to end the contact in the next step, asleep or not. From 1
    // m up, the six steps that follow lower the box by about 2 cm, so it cannot land again before
    // the last check.
    box->transform().localPosition.y += 1.0f;
    step();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(only(log, "exit", "Box").at(0).other, "Ground");
    EXPECT_EQ(only(log, "exit", "Ground").at(0).other, "Box");
    log.clear();
    step(5);
    EXPECT_TRUE(log.empty());
}

// Many pairs ending while a few go on: the pairs that ended are forgotten, and neither those
// that go on nor those that begin again later lose track of where they are.
TEST_F(PhysicsTest, PairsThatEndAreForgottenWhileTheOthersKeepTheirBeginAndStay) {
    std::vector<ContactEntry> log;
    makeGround();
    constexpr int BOXES = 100, KEPT = 10;
    std::vector<engine::Ref<engine::GameObject>> boxes;
    for (int i = 0; i < BOXES; ++i) {
        // A 10 × 10 grid, 2 m apart, of 1 m boxes: neighbours are 1 m from each other and touch
        // nothing but the ground. The ground has no ContactLog here, so a pair yields one entry
        // per event, not two.
        auto box =
            makeBox("Box" + std::to_string(i), {2.0f * static_cast<float>(i % 10) - 9.0f, 0.5f,
                                                2.0f * static_cast<float>(i / 10) - 9.0f});
        box->addComponent<ContactLog>(&log);
        boxes.push_back(box);
    }
    const auto count = [&](const std::string& kind) {
        return std::count_if(log.begin(), log.end(),
                             [&](const ContactEntry& e) { return e.kind == kind; });
    };
    step(3);
    // The boxes start with their bottoms at y = 0, so step 1 brings 100 enters and steps 2 and 3
    // bring 100 stays each.
    ASSERT_EQ(count("enter"), BOXES);
    ASSERT_EQ(count("stay"), 2 * BOXES);

    log.clear();
    // The boxes found first go, so the ones that stay move to other places in the table.
    for (int i = 0; i < BOXES - KEPT; ++i) {
        // Without gravity or speed the lifted boxes hover at y = 5 and cannot come back by
        // themselves during the checks below.
        body(boxes[i]).useGravity = false;
        body(boxes[i]).setVelocity(glm::vec3(0.0f));
        boxes[i]->transform().localPosition.y = 5.0f;
    }
    step();
    EXPECT_EQ(count("exit"), BOXES - KEPT);
    EXPECT_EQ(count("stay"), KEPT);
    log.clear();
    step(2);
    EXPECT_EQ(count("stay"), 2 * KEPT);
    // The total equals the stays, so a pair that ended does not report its exit a second time.
    EXPECT_EQ(static_cast<int>(log.size()), 2 * KEPT);

    log.clear();
    for (int i = 0; i < BOXES - KEPT; ++i) {
        body(boxes[i]).useGravity = true;
        boxes[i]->transform().localPosition.y = 0.5f;
    }
    step(2);
    EXPECT_EQ(count("enter"), BOXES - KEPT);
    // In the first step the 10 kept boxes stay while 90 enter; in the second all 100 stay: 10 +
    // 100 = 110 = 2 × 10 + 90.
    EXPECT_EQ(count("stay"), 2 * KEPT + BOXES - KEPT);
    EXPECT_EQ(count("exit"), 0);
}

/// A runner-like body: a rotation-locked body object with two foot boxes on child objects.
struct Runner {
    // The root carries the rigid body; left and right are the foot objects, which carry the
    // colliders.
    engine::Ref<engine::GameObject> root, left, right;
};

// Puts the soles 1 m below `at` with the default footY: the foot centre is at -0.95 and half its
// height is 0.05. A runner at y = 1 thus stands on y = 0. With a null `log` the feet record
// nothing.
Runner makeRunner(engine::Scene& scene, glm::vec3 at, std::vector<ContactEntry>* log,
                  float footY = -0.95f) {
    Runner r;
    r.root = scene.createObject("Runner");
    r.root->setTag("Player");
    r.root->transform().localPosition = at;
    auto& rb = *r.root->addComponent<engine::RigidBody>();
    rb.mass = 70.0f;
    // The tests stand the runner on a single foot 0.2 m off centre, which would tip a body that is
    // free to turn.
    rb.freezeRotation = true;
    auto hips = scene.createObject("Hips", r.root);  // one level between body and feet
    // Iterates over the addresses of the two members, so the new objects are stored in `r` itself
    // and the address tells left from right.
    for (auto* foot : {&r.left, &r.right}) {
        const bool isLeft = foot == &r.left;
        *foot = scene.createObject(isLeft ? "FootL" : "FootR", hips);
        (*foot)->transform().localPosition = {isLeft ? -0.2f : 0.2f, footY, 0.0f};
        (*foot)->addComponent<engine::BoxCollider>(glm::vec3(0.1f, 0.1f, 0.25f));
        if (log != nullptr)
            (*foot)->addComponent<ContactLog>(log);
    }
    return r;
}

TEST_F(PhysicsTest, FootColliderOnAMovedChildObjectTouchesWhenItIsMovedDown) {
    std::vector<ContactEntry> log;
    makeGround();
    Runner r = makeRunner(w.scene, {0.0f, 1.0f, 0.0f}, &log);
    // The sole hangs at 1 - 0.6 - 0.05 = 0.35 m above the ground, far from touching.
    r.left->transform().localPosition.y = -0.6f;  // swing foot held up
    step(100);                                    // standing on the right foot
    ASSERT_EQ(only(log, "enter", "FootR").size(), 1u);
    EXPECT_TRUE(only(log, "enter", "FootL").empty());
    const float standing = r.root->transform().position().y;
    EXPECT_NEAR(standing, 1.0f, 0.01f);

    log.clear();
    r.left->transform().localPosition.y = -0.95f;  // down to the stance foot's height
    step();
    const auto enters = only(log, "enter", "FootL");
    ASSERT_EQ(enters.size(), 1u) << "the child's new pose was used in this very step";
    EXPECT_EQ(enters[0].other, "Ground");
    EXPECT_EQ(enters[0].collision.thisCollider, r.left->getComponent<engine::Collider>());
    // The foot is 0.1 m wide around x = -0.2, so a point anywhere under it is within 0.05; the
    // tolerance adds 1 cm.
    EXPECT_NEAR(enters[0].collision.point.x, -0.2f, 0.06f) << "the point is under that foot";
    EXPECT_EQ(only(log, "stay", "FootR").size(), 1u) << "the stance foot just continues";
    EXPECT_TRUE(only(log, "exit", "FootR").empty());

    log.clear();
    r.right->transform().localPosition.y = -0.6f;  // the other foot lifts
    step();
    EXPECT_EQ(only(log, "exit", "FootR").size(), 1u);
    EXPECT_EQ(only(log, "stay", "FootL").size(), 1u);
    step(50);
    EXPECT_NEAR(r.root->transform().position().y, standing, 0.01f) << "the body rides on FootL";
}

TEST_F(PhysicsTest, IgnoredPairDropsOneFootOnlyOnStaticAndDynamicBlocks) {
    for (bool dynamicBlock : {false, true}) {
        SCOPED_TRACE(dynamicBlock ? "dynamic block" : "static block");
        // Each pass builds its own world in place of the fixture's, so the second block starts
        // from an empty scene. The physics refers to the scene and is declared after it, so it is
        // destroyed first.
        engine::World world;
        engine::PhysicsWorld phys(world.scene);
        std::vector<ContactEntry> log;
        auto ground = world.scene.createObject("Ground");
        ground->setTag("Ground");
        ground->transform().localPosition = {0.0f, -0.5f, 0.0f};
        ground->addComponent<engine::BoxCollider>(glm::vec3(100.0f, 1.0f, 100.0f));
        auto block = world.scene.createObject("Block");
        block->setTag("Block");
        block->transform().localPosition = {0.0f, 0.1f, 0.0f};
        auto& blockCollider =
            *block->addComponent<engine::BoxCollider>(glm::vec3(1.0f, 0.2f, 1.0f));
        if (dynamicBlock)
            block->addComponent<engine::RigidBody>()->mass = 500.0f;
        // Feet resting on the block's top face (y = 0.2).
        Runner r = makeRunner(world.scene, {0.0f, 1.2f, 0.0f}, &log);
        for (int i = 0; i < 100; ++i)
            phys.step();
        ASSERT_EQ(only(log, "enter", "FootL").size(), 1u);
        ASSERT_EQ(only(log, "enter", "FootR").size(), 1u);
        EXPECT_EQ(only(log, "enter", "FootL")[0].other, "Block");

        log.clear();
        auto left = r.left->getComponent<engine::Collider>();
        phys.ignoreCollision(left, blockCollider.selfRef<engine::Collider>());
        // Asks with the two colliders swapped: ignoring has to work in either order.
        EXPECT_TRUE(phys.isCollisionIgnored(blockCollider.selfRef<engine::Collider>(), left));
        phys.step();
        EXPECT_EQ(only(log, "exit", "FootL").size(), 1u);
        EXPECT_EQ(only(log, "stay", "FootR").size(), 1u) << "the other foot keeps its contact";
        const float standing = r.root->transform().position().y;
        log.clear();
        // A foot that still collided would be pushed out of the block and lift the runner, which
        // the height check below would notice.
        r.left->transform().localPosition.y = -1.05f;  // 10 cm into the block
        for (int i = 0; i < 50; ++i)
            phys.step();
        EXPECT_TRUE(only(log, "enter", "FootL").empty());
        EXPECT_NEAR(r.root->transform().position().y, standing, 0.005f)
            << "the ignored foot neither pushes nor is pushed";
        EXPECT_EQ(only(log, "stay", "FootR").size(), 50u);

        log.clear();
        phys.ignoreCollision(left, blockCollider.selfRef<engine::Collider>(), false);
        EXPECT_FALSE(phys.isCollisionIgnored(left, blockCollider.selfRef<engine::Collider>()));
        // The foot is still 10 cm inside the block, so lifting the ignore is enough for an enter;
        // nothing has to move first.
        phys.step();
        EXPECT_EQ(only(log, "enter", "FootL").size(), 1u) << "undone: the pair meets again";
    }
}

TEST_F(PhysicsTest, PairIgnoredBeforeTheFirstStepNeverMeets) {
    // As the race set-up does: activate the block, ignore it against the feet, then run.
    std::vector<ContactEntry> log;
    makeGround();
    auto block = makeBox("Block", {0.0f, 0.1f, 0.0f}, {1.0f, 0.2f, 1.0f}, 500.0f);
    Runner r = makeRunner(w.scene, {0.0f, 1.2f, 0.0f}, &log);
    const auto blockCollider = block->getComponent<engine::Collider>();
    // The feet are the runner's only colliders, so ignoring both lets the whole body fall through
    // the block. The soles start at its top, y = 0.2, and reach the ground after about 20 of the
    // 100 steps.
    physics.ignoreCollision(blockCollider, r.left->getComponent<engine::Collider>());
    physics.ignoreCollision(blockCollider, r.right->getComponent<engine::Collider>());
    step(100);
    for (const ContactEntry& e : log)
        EXPECT_EQ(e.other, "Ground") << e.self << " " << e.kind << " at " << e.step;
    EXPECT_EQ(only(log, "enter", "FootL").size(), 1u) << "through the block onto the ground";
    EXPECT_NEAR(r.root->transform().position().y, 1.0f, 0.01f);
}

TEST_F(PhysicsTest, TriggerEntersOnceForEachColliderAndDoesNotStopIt) {
    std::vector<ContactEntry> log;
    auto line = w.scene.createObject("FinishLine");
    line->setTag("Finish");
    line->transform().localPosition = {0.0f, 1.0f, 5.0f};
    line->addComponent<engine::BoxCollider>(glm::vec3(10.0f, 2.0f, 0.5f))->isTrigger = true;
    line->addComponent<ContactLog>(&log);

    Runner r = makeRunner(w.scene, {0.0f, 1.0f, 0.0f}, nullptr);
    auto chest = w.scene.createObject("Chest", r.root->findChild("Hips"));
    chest->setTag("Chest");
    chest->transform().localPosition = {0.0f, 0.4f, 0.0f};
    chest->addComponent<engine::CapsuleCollider>(0.2f, 0.6f, engine::CapsuleCollider::X_AXIS);
    chest->addComponent<ContactLog>(&log);
    auto& rb = body(r.root);
    rb.useGravity = false;
    rb.setVelocity({0.0f, 0.0f, 5.0f});
    // At 5 m/s a step covers 5 cm, so 200 steps carry the runner 10 m. A foot 0.25 m deep overlaps
    // the 0.5 m line for about 15 of them and must still be reported once.
    step(200);  // passes through the line in a fraction of a second, keeps going

    const auto onLine = only(log, "trigger", "FinishLine");
    std::vector<std::string> others;
    for (const ContactEntry& e : onLine)
        others.push_back(e.collision.collider->object().name());
    // The order in which the colliders reach the line is not under test, so the names are sorted
    // before comparing.
    std::sort(others.begin(), others.end());
    EXPECT_EQ(others, (std::vector<std::string>{"Chest", "FootL", "FootR"}))
        << "once per collider, for as long as it overlaps";
    const auto onChest = only(log, "trigger", "Chest");
    ASSERT_EQ(onChest.size(), 1u) << "the other side hears of it too";
    EXPECT_EQ(onChest[0].other, "Finish");
    // Three entries on the line and one on the chest; the feet were made without a log and add
    // nothing.
    EXPECT_EQ(log.size(), 4u) << "no collision callbacks for a trigger";
    EXPECT_EQ(rb.velocity(), glm::vec3(0.0f, 0.0f, 5.0f));

    log.clear();
    // The velocity is left as it was, so the second run crosses the line just like the first.
    r.root->transform().localPosition = {0.0f, 1.0f, 0.0f};  // back before the line
    step(200);
    EXPECT_EQ(only(log, "trigger", "FinishLine").size(), 3u) << "a new overlap enters again";
}

TEST_F(PhysicsTest, CallbacksMayDeactivateAndIgnoreDuringDispatch) {
    // Changes the world from inside a callback in two ways: it ignores the very pair being
    // reported, then switches off its own object.
    struct Vanish : engine::Component {
        void onCollisionEnter(const engine::Collision& c) override {
            services().physics->ignoreCollision(c.thisCollider, c.collider);
            object().setActive(false);
        }
    };
    std::vector<ContactEntry> log;
    auto ground = makeGround();
    ground->addComponent<ContactLog>(&log);
    // Sunk 1 cm into the ground, so both boxes touch in the first step and their events fall in
    // the same dispatch.
    auto a = makeBox("A", {0.0f, 0.49f, 0.0f});
    a->addComponent<Vanish>();
    auto b = makeBox("B", {3.0f, 0.49f, 0.0f});
    b->addComponent<Vanish>();
    step();
    EXPECT_EQ(only(log, "enter", "Ground").size(), 2u)
        << "events of one step are delivered even if an earlier callback changed the world";
    // Both boxes are inactive and the ground has no RigidBody, so no body is left to count.
    EXPECT_EQ(physics.bodyCount(), 0u);
    log.clear();
    step();
    EXPECT_EQ(only(log, "exit", "Ground").size(), 2u) << "the side still there hears the end";
}

}  // namespace
