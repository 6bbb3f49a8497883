// Parameters by id: looked up once, then set and read exactly as by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/anim/skeleton.h"
#include "runner_rig.h"

namespace {

using engine::Animator;
using engine::AnimatorParameterId;
using engine::RunnerController;

// Takes parameter ids from an Animator and checks that a value written by id is read back by name
// and the other way round, before a controller is set, across controller switches and on an
// instantiated copy. Calls with bad ids are repeated, and linesWith counts the recorded log lines
// holding a text, so a count of 1 shows that the message came and did not come again. The last
// test compares the bones of two rigs bit for bit after some of their legs are rescaled.
int linesWith(const engine::LogRecorder& r, const std::string& text) {
    int n = 0;
    for (const auto& line : r.lines())
        n += line.text.find(text) != std::string::npos;
    return n;
}

TEST(AnimatorIds, SetAndReadAsByNameLoggingTheSameOnce) {
    test::RunnerRig rig;
    Animator& a = *rig.animator;
    const AnimatorParameterId speed = a.parameterId("limbSpeed");
    const AnimatorParameterId right = a.parameterId("right");
    const AnimatorParameterId lead = a.parameterId("leadLeg");
    const AnimatorParameterId wings = a.parameterId("wings");
    EXPECT_EQ(a.parameterId("limbSpeed").value, speed.value) << "one id per name";

    a.setFloat(speed, 1.25f);
    EXPECT_EQ(a.getFloat("limbSpeed"), 1.25f);
    a.setBool("right", true);
    EXPECT_TRUE(a.getBool(right));
    a.setInt(lead, 0);
    EXPECT_EQ(a.getInt("leadLeg"), 0);

    // Three rounds, so a message logged on each call would count 3 below instead of 1.
    for (int i = 0; i < 3; ++i) {
        a.setBool(wings, true);              // not declared
        a.setFloat(right, 2.0f);             // a bool, set as a float
        a.setInt(AnimatorParameterId{}, 1);  // never handed out
    }
    EXPECT_FALSE(a.getBool(wings));
    EXPECT_TRUE(a.getBool(right)) << "the wrong kind is ignored";
    EXPECT_EQ(a.getInt(AnimatorParameterId{}), 0);
    // The reads above used wings and the default id again, so reading adds no second line after
    // setting.
    EXPECT_EQ(linesWith(*rig.recorder, "parameter \"wings\""), 1);
    EXPECT_EQ(linesWith(*rig.recorder, "float parameter \"right\""), 1);
    EXPECT_EQ(linesWith(*rig.recorder, "parameter id \"-1\""), 1);
}

TEST(AnimatorIds, OutliveControllerSwitchesAndGoWithCopies) {
    engine::World world;
    auto racer = world.scene.createObject("Racer");
    engine::BipedRig::arrange(world.scene, *racer);
    auto a = racer->addComponent<Animator>();
    const AnimatorParameterId lead = a->parameterId("leadLeg");
    a->setInt(lead, 0);  // no controller yet: kept for it
    EXPECT_EQ(a->getInt(lead), 0);

    a->setController(RunnerController::drive());
    EXPECT_EQ(a->getInt(lead), 0);
    const AnimatorParameterId speed = a->parameterId("horizSpeed");
    a->setFloat(speed, 0.5f);
    a->setController(RunnerController::bounce());
    EXPECT_EQ(a->getFloat(speed), 0.5f);

    auto copy = world.scene.instantiate(racer)->getComponent<Animator>();
    // The id came from the original, so reading by name shows that it means the same parameter on
    // the copy.
    copy->setFloat(speed, 0.75f);
    EXPECT_EQ(copy->getFloat("horizSpeed"), 0.75f);
    EXPECT_EQ(a->getFloat(speed), 0.5f) << "the copy's value is its own";
}

TEST(SkeletonLegs, ChangedProportionsBetweenPosesAreTakenIn) {
    // A rig posed before its legs were rescaled poses exactly as one that never saw the old
    // scales (the legs' lengths and rest frames are kept between poses).
    test::RunnerRig used, fresh;
    used.setRunning(1.2f, 0.6f);
    fresh.setRunning(1.2f, 0.6f);
    used.setLegs(true, false);
    used.world.runFrames(5, 0.01f);
    const engine::Pose pose = used.animator->pose();
    for (test::RunnerRig* rig : {&used, &fresh}) {
        for (engine::Bone b : {engine::Bone::ThighRight, engine::Bone::ShinLeft})
            rig->bone(b).transform().localScale = {1.1f, 0.9f, 1.0f};
        // Both rigs get the same pose directly, so the animators' own clocks play no part in the
        // comparison.
        rig->animator->skeleton().apply(pose, *rig->racer);
    }
    for (int b = 0; b < engine::BONE_COUNT; ++b) {
        const auto bone = static_cast<engine::Bone>(b);
        const glm::quat q0 = used.bone(bone).transform().localRotation;
        const glm::quat q1 = fresh.bone(bone).transform().localRotation;
        // Comparing bytes also tells 0.0 from -0.0, which == treats as equal.
        EXPECT_EQ(std::memcmp(&q0, &q1, sizeof q0), 0) << engine::BipedRig::BONE_NAMES[b];
    }
}

}  // namespace
