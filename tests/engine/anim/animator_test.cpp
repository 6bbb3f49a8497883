// The Animator component: parameters by name, layer weights, controllers chosen at run time,
// copies, and when it poses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/math3d.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "runner_rig.h"

namespace {

using engine::Animator;
using engine::RunnerController;

// Counts lines, not occurrences: the comparison adds 1 or 0, so a line that holds the text twice
// still counts once.
int linesWith(const engine::LogRecorder& r, const std::string& text) {
    int n = 0;
    for (const auto& line : r.lines())
        n += line.text.find(text) != std::string::npos;
    return n;
}

// Checks the table of 14 names against every running style, then writes and reads each parameter
// by name. Since the sizes must match as well, a parameter added to a controller fails here until
// the table has it.
TEST(Animator, EveryRunnerParameterIsDeclaredWithItsKind) {
    using T = engine::AnimatorParameterType;
    struct Case {
        const char* name;
        T type;
    };
    const Case cases[] = {
        {"leadLeg", T::Int},      {"groundContact", T::Bool}, {"upInSet", T::Bool},
        {"onCurve", T::Bool},     {"limbSpeed", T::Float},    {"armFlexL", T::Float},
        {"armExtendL", T::Float}, {"armFlexR", T::Float},     {"armExtendR", T::Float},
        {"horizSpeed", T::Float}, {"input", T::Bool},         {"right", T::Bool},
        {"left", T::Bool},        {"launch", T::Bool}};
    for (auto controller : RunnerController::styles()) {
        SCOPED_TRACE(std::string(controller->name()));
        EXPECT_EQ(controller->parameters().size(), std::size(cases));
        // Thirteen layers, so the valid indexes are 0 to 12; the layer weight test relies on 13
        // being out of range.
        EXPECT_EQ(controller->layers().size(), 13u);
        test::RunnerRig rig(controller);
        Animator& a = *rig.animator;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const int i = controller->parameterIndex(c.name);
            // Fatal, because a negative index would be used on the parameter list in the next
            // check.
            ASSERT_GE(i, 0);
            EXPECT_EQ(controller->parameters()[i].type, c.type);
            switch (c.type) {
                case T::Bool:
                    // Both values are written and read back, so a getter that just returned a
                    // default could not pass.
                    a.setBool(c.name, true);
                    EXPECT_TRUE(a.getBool(c.name));
                    a.setBool(c.name, false);
                    EXPECT_FALSE(a.getBool(c.name));
                    break;
                case T::Int:
                    a.setInt(c.name, 0);
                    EXPECT_EQ(a.getInt(c.name), 0);
                    a.setInt(c.name, 1);
                    EXPECT_EQ(a.getInt(c.name), 1);
                    break;
                case T::Float:
                    a.setFloat(c.name, 1.2345f);
                    // Compared exactly: the value has to come back as it was stored, with no
                    // scaling or clamping.
                    EXPECT_EQ(a.getFloat(c.name), 1.2345f);
                    break;
            }
        }
        // Known names with the right kinds must not produce a single log line.
        EXPECT_TRUE(rig.recorder->lines().empty());
    }
}

TEST(Animator, UnknownNamesAndWrongKindsAreIgnoredAndLoggedOnce) {
    test::RunnerRig rig;
    Animator& a = *rig.animator;
    // Three rounds of the same mistakes, so that logging on each call would give three lines where
    // one is expected.
    for (int i = 0; i < 3; ++i) {
        a.setBool("Speed", true);
        a.setFloat("right", 2.0f);  // a bool, set as a float
    }
    EXPECT_FALSE(a.getBool("Speed"));
    // The float written to this bool was dropped, not converted to true.
    EXPECT_FALSE(a.getBool("right"));
    EXPECT_EQ(a.getInt("limbSpeed"), 0) << "a float read as an int";
    EXPECT_FLOAT_EQ(a.getFloat("limbSpeed"), 1.0f);
    EXPECT_FALSE(a.hasParameter("Speed"));
    // The name was also read after the three writes, and all of that still gives one line.
    EXPECT_EQ(linesWith(*rig.recorder, "\"Speed\""), 1);
    EXPECT_EQ(linesWith(*rig.recorder, "float parameter \"right\""), 1);
    EXPECT_EQ(linesWith(*rig.recorder, "int parameter \"limbSpeed\""), 1);
    // One line for each of the three separate mistakes, each naming the object.
    EXPECT_EQ(linesWith(*rig.recorder, "Racer"), 3) << "the log names the object";
}

TEST(Animator, LayerWeightsAreClampedAndTheBaseLayerStaysFull) {
    test::RunnerRig rig;
    Animator& a = *rig.animator;
    struct Case {
        int layer;
        float set, expected;
    };
    // Out of range values go to the nearer end (1.5 to 1, -0.3 to 0), but infinity becomes 0 like
    // NaN, not 1. Layer 0 ignores the 0.2 and stays at 1.
    const Case cases[] = {{1, 0.25f, 0.25f}, {4, 1.5f, 1.0f}, {7, -0.3f, 0.0f},
                          {12, NAN, 0.0f},   {0, 0.2f, 1.0f}, {2, INFINITY, 0.0f}};
    for (const Case& c : cases) {
        a.setLayerWeight(c.layer, c.set);
        EXPECT_EQ(a.getLayerWeight(c.layer), c.expected) << "layer " << c.layer;
    }
    // 13 is one past the last layer. It is set twice and logged once, while -1 gets a line of its
    // own.
    a.setLayerWeight(13, 1.0f);
    a.setLayerWeight(-1, 1.0f);
    a.setLayerWeight(13, 1.0f);
    // Reading a layer that does not exist gives 0 and adds no further line, as the count below
    // shows.
    EXPECT_EQ(a.getLayerWeight(13), 0.0f);
    EXPECT_EQ(linesWith(*rig.recorder, "layer \"13\""), 1);
    EXPECT_EQ(linesWith(*rig.recorder, "layer \"-1\""), 1);
}

TEST(Animator, ValuesSetBeforeAControllerAndAcrossSwitchesAreKept) {
    // Built by hand because this test needs an animator that has no controller yet.
    engine::World world;
    engine::Log log;
    auto recorder = log.addRecorder();
    world.services.log = &log;
    auto racer = world.scene.createObject("Racer");
    engine::BipedRig::arrange(world.scene, *racer);
    auto a = racer->addComponent<Animator>();

    a->setInt("leadLeg", 0);  // the runner is set up before its style is chosen
    a->setFloat("limbSpeed", 1.3f);
    // No style declares this name. With no controller there is nothing to check it against, so it
    // is accepted silently here and reported once when a controller is set.
    a->setBool("wings", true);
    EXPECT_EQ(a->getInt("leadLeg"), 0);
    a->evaluate(0.01f);  // no controller: nothing to pose, nothing breaks
    EXPECT_TRUE(recorder->lines().empty());

    // Values stored earlier by name must carry over to the controller's parameters.
    a->setController(RunnerController::drive());
    EXPECT_EQ(a->getInt("leadLeg"), 0);
    EXPECT_FLOAT_EQ(a->getFloat("limbSpeed"), 1.3f);
    EXPECT_EQ(linesWith(*recorder, "\"wings\""), 1);

    // Puts the right leg in mid swing, so that the switch below has a running clock to reset.
    a->setBool("right", true);
    a->evaluate(0.01f);
    a->evaluate(0.01f);
    EXPECT_EQ(a->footPhase(engine::Side::Right).phase, engine::FootPhase::Swing);

    // A switch keeps the parameters but not the motion: right is still true, yet the foot is back
    // in Stand until the next evaluate.
    a->setController(RunnerController::bounce());
    EXPECT_EQ(a->controller()->name(), "Bounce");
    EXPECT_TRUE(a->getBool("right"));
    EXPECT_EQ(a->getInt("leadLeg"), 0);
    EXPECT_EQ(a->footPhase(engine::Side::Right).phase, engine::FootPhase::Stand)
        << "a new style starts its clocks afresh";

    // Removing the controller is allowed: evaluate must cope with it, and the parameter is no
    // longer known even though it was set before.
    a->setController(nullptr);
    a->evaluate(0.01f);
    EXPECT_FALSE(a->hasParameter("right"));
}

TEST(Animator, StylesDifferInKneeLiftAndArmCarriage) {
    test::RunnerRig drive(RunnerController::drive());
    test::RunnerRig bounce(RunnerController::bounce());
    // Both rigs get the same weights, speeds and leg input, so any difference in the pose comes
    // from the style alone.
    for (test::RunnerRig* rig : {&drive, &bounce}) {
        rig->setWeights(0.0f, 1.0f, 1.0f, 1.0f, 0.0f);
        rig->setRunning(1.2f, 0.4f);
        test::runTimeline(*rig, {{true, false, 0.4f}});
    }
    // The shin bone starts at the knee, so its world height is the height of the knee.
    auto kneeHeight = [](test::RunnerRig& r) {
        return r.bone(engine::Bone::ShinRight).transform().position().y;
    };
    EXPECT_GT(kneeHeight(drive), kneeHeight(bounce) + 0.03f);
    // The angle between the elbow's local rotation and no rotation at all; glm's constructor takes
    // w first, so 1, 0, 0, 0 is the identity.
    auto elbowFlex = [](test::RunnerRig& r) {
        return engine::angleBetween(r.bone(engine::Bone::LowerArmLeft).transform().localRotation,
                                    glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    };
    // Only a difference is required here, not which style bends the arm more.
    EXPECT_NE(elbowFlex(drive), elbowFlex(bounce));
}

TEST(Animator, PosesInEveryPhysicsStepAndReposesFramesWithoutOne) {
    test::RunnerRig rig;
    rig.setWeights(0.0f, 1.0f, 0.5f, 0.5f, 0.0f);
    rig.setLegs(true, false);
    // The physics world syncs foot colliders in its hook after the fixedUpdates: the pose of
    // that very step must be in the bones by then.
    std::vector<float> seenByPhysics;
    rig.world.loop.addHook(engine::FrameHook::PhysicsStep,
                           [&] { seenByPhysics.push_back(rig.soleHeight(engine::Side::Right)); });
    // A frame of 0.03 s holds three steps of 0.01 s, so the hook runs three times within this one
    // call.
    rig.world.runFrame(0.03f);
    ASSERT_EQ(seenByPhysics.size(), 3u);
    // Strictly rising heights show that the leg was posed anew before each step; one pose for the
    // whole frame would give three equal values.
    EXPECT_LT(seenByPhysics[0], seenByPhysics[1]);
    EXPECT_LT(seenByPhysics[1], seenByPhysics[2]);
    EXPECT_FLOAT_EQ(rig.animator->footPhase(engine::Side::Right).phaseTime, 0.03f);
    EXPECT_NEAR(seenByPhysics[2], rig.animator->footPhase(engine::Side::Right).clearance, 1e-5f);

    // A frame with no step re-poses without advancing; the bones take the parameters set since.
    rig.bone(engine::Bone::Head).transform().localRotation = engine::euler(0.0f, 90.0f, 0.0f);
    // Shorter than a step, so no physics step runs. The head was turned by hand just before, and
    // only a new pose can bring it back.
    rig.world.runFrame(0.004f);
    EXPECT_EQ(rig.world.loop.stepsLastFrame(), 0);
    EXPECT_FLOAT_EQ(rig.animator->footPhase(engine::Side::Right).phaseTime, 0.03f);
    EXPECT_LT(engine::angleBetween(rig.bone(engine::Bone::Head).transform().localRotation,
                                   rig.animator->pose().rotation(engine::Bone::Head)),
              1e-3f);
}

// The animator hands the step its feet's placements: a ray cast between the poses and the
// step (a hook ahead of the physics world's) finds the foot boxes where the bones are, on a
// scaled racer too.
TEST(Animator, TheFeetCollidersAreWhereThePoseOfTheStepPutTheBones) {
    test::RunnerRig rig;
    // A scale other than 1 shows whether the collider placement takes the racer's scale into
    // account.
    rig.racer->transform().localScale = glm::vec3(1.1f);
    engine::PhysicsWorld physics(rig.world.scene);
    const engine::Bone feet[] = {engine::Bone::FootRight, engine::Bone::FootLeft};
    int hits = 0;
    // Hooks run in the order they were added, so this one must be registered before the physics
    // world attaches; otherwise the cast would come after the step.
    rig.world.loop.addHook(engine::FrameHook::PhysicsStep, [&] {
        for (engine::Bone b : feet) {
            const engine::GameObject& foot = rig.bone(b);
            const glm::vec3 centre =
                glm::vec3(foot.transform().localToWorldMatrix() *
                          glm::vec4(engine::BipedRig::FOOT_COLLIDER_CENTER, 1.0f));
            // The ray starts 1 above the box centre, so it would reach the centre at distance 1
            // and must enter the box sooner.
            const auto hit =
                physics.raycast(centre + glm::vec3(0.0f, 1.0f, 0.0f), {0.0f, -1.0f, 0.0f});
            // A failed assertion leaves only this lambda, not the test; the hit count at the end
            // also shows any cast that was cut short.
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->gameObject.get(), &foot);
            // Entered from above, within the box's half diagonal of its centre.
            EXPECT_GT(hit->distance,
                      1.0f - 1.1f * 0.5f * glm::length(engine::BipedRig::FOOT_COLLIDER_SIZE));
            EXPECT_LT(hit->distance, 1.0f);
            ++hits;
        }
    });
    physics.attachTo(rig.world.loop);
    // Without gravity the racer is not pulled down while the legs move.
    rig.racer->addComponent<engine::RigidBody>()->useGravity = false;
    for (engine::Bone b : feet)
        rig.bone(b).addComponent<engine::BoxCollider>(engine::BipedRig::FOOT_COLLIDER_SIZE,
                                                      engine::BipedRig::FOOT_COLLIDER_CENTER);
    rig.setWeights(0.0f, 1.0f, 0.5f, 0.5f, 0.0f);
    rig.setRunning(1.2f, 0.6f);
    for (int step = 0; step < 120; ++step) {
        // The legs change every 20 steps: right for steps 0 to 19, left for 20 to 39, and so on.
        rig.setLegs((step / 20) % 2 == 0, (step / 20) % 2 == 1);
        rig.world.runFrame(0.01f);
    }
    // 120 frames of one step each, times two feet.
    EXPECT_EQ(hits, 240);
}

TEST(Animator, SteppedByPhysicsTheSameWhateverTheFrameRate) {
    test::RunnerRig a, b;
    for (test::RunnerRig* r : {&a, &b}) {
        r->setWeights(0.0f, 1.0f, 0.7f, 0.3f, 0.0f);
        r->setRunning(1.3f, 0.7f);
    }
    // a: one 0.01 s frame per step; b: frames of 0.0025 s, most of them with no step.
    for (int step = 0; step < 300; ++step) {
        // The legs change every 17 steps, and left is also let go in the last 5 of every 50. In
        // steps 95 to 99 it would be left's turn (95 / 17 = 5, odd), so neither leg is pressed
        // there.
        const bool right = (step / 17) % 2 == 0;
        const bool left = (step / 17) % 2 == 1 && step % 50 < 45;
        a.setLegs(right, left);
        b.setLegs(right, left);
        a.world.runFrame(0.01f);
        // Four frames of 0.0025 s make up one step of 0.01 s, with the legs set once for all four.
        for (int i = 0; i < 4; ++i)
            b.world.runFrame(0.0025f);
        // The comparisons below mean something only if both worlds have taken the same number of
        // steps, so a mismatch stops the test.
        ASSERT_EQ(a.world.time.fixedStepCount(), b.world.time.fixedStepCount());
        for (int side = 0; side < 2; ++side) {
            const auto s = static_cast<engine::Side>(side);
            // Exact equality on purpose: the extra frames may pose the bones again but must not
            // add even a rounding difference to the clocks.
            EXPECT_EQ(a.animator->footPhase(s).clearance, b.animator->footPhase(s).clearance);
            EXPECT_EQ(a.animator->footPhase(s).z, b.animator->footPhase(s).z);
            EXPECT_EQ(a.soleHeight(s), b.soleHeight(s));
        }
    }
}

TEST(Animator, CopiesFromATemplateDriveTheirOwnBones) {
    test::RunnerRig rig;
    // The racer serves as an inactive template, so the copy has to be activated before use.
    rig.racer->setActive(false);
    rig.animator->setInt("leadLeg", 0);
    rig.animator->setLayerWeight(RunnerController::SET_POSITION, 1.0f);
    rig.animator->evaluate(0.01f);  // the template is bound before it is copied

    auto copy = rig.world.scene.instantiate(rig.racer);
    copy->setActive(true);
    auto a = copy->getComponent<Animator>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getInt("leadLeg"), 0);
    EXPECT_EQ(a->getLayerWeight(RunnerController::SET_POSITION), 1.0f);
    // The controller is shared between template and copy, while parameters, weights and foot
    // phases belong to each animator.
    EXPECT_EQ(a->controller(), rig.animator->controller());
    // The template was already bound to its own bones; the copy must find the bones below its own
    // object instead of keeping those.
    EXPECT_TRUE(a->skeleton().bone(engine::Bone::FootLeft)->isChildOf(*copy));

    // Taken before the copy moves, so that any change to the template's thigh shows up.
    const glm::quat templateThigh = rig.bone(engine::Bone::ThighLeft).transform().localRotation;
    a->setBool("left", true);
    for (int i = 0; i < 20; ++i)
        a->evaluate(0.01f);
    // Exact, since nothing may have written to the template's bone during the copy's 0.2 s of
    // posing.
    EXPECT_EQ(rig.bone(engine::Bone::ThighLeft).transform().localRotation, templateThigh);
    EXPECT_EQ(a->footPhase(engine::Side::Left).phase, engine::FootPhase::Swing);
    EXPECT_GT(a->skeleton().soleBottom(engine::Side::Left).y, 0.2f);
}

}  // namespace
