// The skeleton in a scene: the standard layout, the pose written into the bones, and the
// requirement the physics rests on: a planted foot's sole is on the ground in the world,
// whatever the lean, the heading or the body's proportions; a foot in the air is clear of it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/math3d.h"
#include "runner_rig.h"

namespace {

using engine::BipedRig;
using engine::Bone;
using engine::FootPhase;
using engine::Side;

glm::vec3 pos(const test::RunnerRig& rig, Bone b) {
    return rig.bone(b).transform().position();
}

glm::vec3 hand(const test::RunnerRig& rig, Bone lowerArm) {
    return rig.bone(lowerArm).transform().transformPoint(
        glm::vec3(0.0f, -BipedRig::FOREARM_LENGTH, 0.0f));
}

TEST(Skeleton, ArrangeBuildsTheHierarchyFromFlatBonesAndKeepsScales) {
    engine::World world;
    auto racer = world.scene.createObject("Racer");
    std::vector<engine::Ref<engine::GameObject>> flat;
    for (std::string_view name : BipedRig::BONE_NAMES)
        if (name != "head")  // one bone missing: it is made
            flat.push_back(world.scene.createObject(std::string(name), racer));
    flat[0]->transform().localScale = glm::vec3(1.1f);  // neck, as body proportions set it
    auto hips = BipedRig::arrange(world.scene, *racer);

    EXPECT_EQ(hips->name(), "root");
    EXPECT_EQ(hips->parent(), racer);
    EXPECT_EQ(racer->findDescendant("neck"), flat[0]);
    EXPECT_EQ(flat[0]->transform().localScale, glm::vec3(1.1f));
    for (int i = 0; i < engine::BONE_COUNT; ++i) {
        auto bone = racer->findDescendant(BipedRig::BONE_NAMES[i]);
        ASSERT_TRUE(bone) << BipedRig::BONE_NAMES[i];
        const auto parent = bone->parent();
        EXPECT_EQ(parent->name(), BipedRig::PARENTS[i] < 0
                                      ? std::string("root")
                                      : std::string(BipedRig::BONE_NAMES[BipedRig::PARENTS[i]]));
    }
    // A runner about 1.8 tall: hip joints near 0.92, ankles at the sole's height above ground.
    flat[0]->transform().localScale = glm::vec3(1.0f);
    EXPECT_NEAR(racer->findDescendant("thighRight")->transform().position().y, 0.92f, 1e-5f);
    EXPECT_NEAR(racer->findDescendant("footLeft")->transform().position().y, BipedRig::ANKLE_HEIGHT,
                1e-5f);
    EXPECT_NEAR(racer->findDescendant("head")->transform().position().y, 1.61f, 1e-5f);
}

TEST(Skeleton, PlantedSolesStayOnTheGroundThroughLeanHeadingAndProportions) {
    struct Case {
        const char* name;
        glm::vec3 thigh, shin, foot;
        float yaw;
        bool lean;
    };
    const glm::vec3 one(1.0f);
    // Body proportions scale the thighs by the leg factor, the shins inversely across their
    // length and the feet in length and width.
    const float leg = 1.05f;
    const Case cases[] = {
        {"plain", one, one, one, 0.0f, false},
        {"leaning and turned", one, one, one, 35.0f, true},
        {"proportions",
         {leg, 1.0f, 1.0f},
         {leg, 1.0f / leg, 1.0f / leg},
         {0.95f, 1.0f, 0.95f},
         200.0f,
         true},
        {"short legs", {1.0f, 0.85f, 1.0f}, {1.0f, 0.9f, 1.0f}, glm::vec3(0.9f), 0.0f, true},
        {"long legs, big feet",
         {1.0f, 1.15f, 1.0f},
         {1.0f, 1.1f, 1.0f},
         glm::vec3(1.2f),
         90.0f,
         true},
        {"the longest stored legs",
         {1.2f, 1.0f, 1.0f},
         {1.2f, 1.0f / 1.2f, 1.0f / 1.2f},
         glm::vec3(0.8f),
         10.0f,
         true},
        {"the shortest stored legs",
         {0.85f, 1.0f, 1.0f},
         {0.85f, 1.0f / 0.85f, 1.0f / 0.85f},
         glm::vec3(1.15f),
         300.0f,
         true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RunnerRig rig;
        rig.racer->transform().localPosition = glm::vec3(3.0f, 2.0f, 40.0f);  // the ground at y 2
        rig.racer->transform().localRotation = engine::euler(0.0f, c.yaw, 0.0f);
        for (Bone b : {Bone::ThighRight, Bone::ThighLeft})
            rig.bone(b).transform().localScale = c.thigh;
        for (Bone b : {Bone::ShinRight, Bone::ShinLeft})
            rig.bone(b).transform().localScale = c.shin;
        for (Bone b : {Bone::FootRight, Bone::FootLeft})
            rig.bone(b).transform().localScale = c.foot;

        rig.setWeights(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        rig.animator->setBool("upInSet", true);
        auto samples = test::runTimeline(rig, {{false, false, 0.5f}});
        rig.animator->setBool("launch", true);
        int planted = 0, airborne = 0;
        for (int stride = 0; stride < 16; ++stride) {
            const float t = static_cast<float>(stride) / 16.0f;
            rig.setWeights(std::max(0.0f, 1.0f - 4.0f * t), std::min(1.0f, 4.0f * t), 1.0f - t,
                           0.8f * (1.0f - t), t * t);
            rig.setRunning(0.95f + 0.4f * t, 0.9f * t);
            if (stride == 2)
                rig.animator->setBool("launch", false);
            for (int i = 0; i < 18; ++i) {
                const bool right = stride % 2 == 0, left = !right && i < 15;
                rig.setLegs(right, left);
                if (c.lean) {
                    // The runner's lean, as its controller does it: the hips about their own x.
                    rig.hips->transform().rotate(engine::VEC_RIGHT, 0.38333336f);
                    if (rig.hips->transform().localEulerAngles().x > 45.0f &&
                        rig.hips->transform().localEulerAngles().x < 180.0f)
                        rig.hips->transform().localRotation = engine::euler(45.0f, 0.0f, 0.0f);
                }
                rig.world.runFrame(0.01f);
                samples.push_back({});
                for (int side = 0; side < 2; ++side) {
                    const auto s = static_cast<Side>(side);
                    const engine::FootPlan& plan = rig.animator->footPhase(s);
                    const float sole = rig.soleHeight(s) - 2.0f;
                    if (plan.planted()) {
                        ++planted;
                        EXPECT_NEAR(sole, 0.0f, 2e-4f)
                            << "stride " << stride << " step " << i << " side " << side;
                    } else if (plan.phase == FootPhase::Swing || plan.phase == FootPhase::Trail) {
                        ++airborne;
                        EXPECT_GT(sole, 0.03f)
                            << "stride " << stride << " step " << i << " side " << side;
                    }
                }
            }
        }
        EXPECT_GT(planted, 100);
        EXPECT_GT(airborne, 100);
    }
}

// The legs are solved side by side, but a leg whose scales skew it needs corrections the other
// does not: each planted sole lands whichever leg stops first.
TEST(Skeleton, ASkewedLegBesideAPlainOneStillLands) {
    for (Side skewed : {Side::Right, Side::Left}) {
        SCOPED_TRACE(skewed == Side::Right ? "right skewed" : "left skewed");
        test::RunnerRig rig;
        const Bone thigh = skewed == Side::Right ? Bone::ThighRight : Bone::ThighLeft;
        rig.bone(thigh).transform().localScale = glm::vec3(1.0f, 0.85f, 1.1f);
        rig.hips->transform().localRotation = engine::euler(20.0f, 0.0f, 0.0f);
        rig.setWeights(0.0f, 1.0f, 1.0f, 0.5f, 0.0f);
        rig.setRunning(1.2f, 0.6f);
        int planted[2] = {0, 0};
        for (int stride = 0; stride < 8; ++stride) {
            for (int i = 0; i < 18; ++i) {
                rig.setLegs(stride % 2 == 0, stride % 2 == 1 && i < 15);
                rig.world.runFrame(0.01f);
                for (int side = 0; side < 2; ++side) {
                    const auto s = static_cast<Side>(side);
                    if (!rig.animator->footPhase(s).planted())
                        continue;
                    ++planted[side];
                    // The world sole is read through the foot's lossy scale, which the skewed
                    // chain bends by under a millimetre; an uncorrected leg misses by centimetres.
                    EXPECT_NEAR(rig.soleHeight(s), 0.0f, 1e-3f)
                        << "stride " << stride << " step " << i << " side " << side;
                }
            }
        }
        EXPECT_GT(planted[0], 20);
        EXPECT_GT(planted[1], 20);
    }
}

// A leg bone's x scale is its length: the stored leg factor makes the thigh and the shin
// longer (the shin by the factor twice, as the shin's own x scale adds to the thigh's), lifts
// the hips by the gain, lengthens the stride and stretches the bones' pieces along the leg.
TEST(Skeleton, TheLegFactorShowsAsLegLength) {
    struct Measure {
        float thigh, shin, hipsY, footZ;
        glm::vec3 pieceScale;
    };
    auto measure = [](float legX) {
        test::RunnerRig rig;
        for (Bone b : {Bone::ThighRight, Bone::ThighLeft})
            rig.bone(b).transform().localScale = {legX, 1.0f, 1.0f};
        for (Bone b : {Bone::ShinRight, Bone::ShinLeft})
            rig.bone(b).transform().localScale = {legX, 1.0f / legX, 1.0f / legX};
        auto piece =
            rig.world.scene.createObject("thigh piece", rig.racer->findDescendant("thighRight"));
        rig.setWeights(0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        rig.setRunning(1.2f, 0.5f);
        // The right leg held (its knee up), then released onto its stance.
        test::runTimeline(rig, {{false, false, 0.3f}, {true, false, 0.2f}, {false, false, 0.06f}});
        Measure m;
        m.thigh = glm::distance(pos(rig, Bone::ThighRight), pos(rig, Bone::ShinRight));
        m.shin = glm::distance(pos(rig, Bone::ShinRight), pos(rig, Bone::FootRight));
        m.hipsY = rig.hips->transform().position().y;
        m.footZ = pos(rig, Bone::FootRight).z;
        m.pieceScale = piece->transform().localScale;
        EXPECT_NEAR(rig.soleHeight(Side::Right), 0.0f, 2e-4f) << legX;
        return m;
    };
    const Measure plain = measure(1.0f);
    EXPECT_EQ(plain.pieceScale, glm::vec3(1.0f));
    for (float legX : {0.9f, 1.1f}) {
        SCOPED_TRACE(legX);
        const Measure m = measure(legX);
        EXPECT_NEAR(m.thigh, plain.thigh * legX, 1e-4f);
        EXPECT_NEAR(m.shin, plain.shin * legX * legX, 1e-4f);
        const float gain = (m.thigh + m.shin) - (plain.thigh + plain.shin);
        EXPECT_NEAR(m.hipsY - plain.hipsY, gain, 2e-3f);
        // The planted foot has swept along a path stretched by the leg's gain.
        EXPECT_NEAR(m.footZ / plain.footZ, (m.thigh + m.shin) / (plain.thigh + plain.shin), 0.02f);
        EXPECT_NEAR(m.pieceScale.x, 1.0f / legX, 1e-5f);
        EXPECT_NEAR(m.pieceScale.y, legX, 1e-5f);
        EXPECT_EQ(m.pieceScale.z, 1.0f);
    }
}

TEST(Skeleton, ForwardLeanIsPositiveXAndTheDrivingKneeComesForwardAndUp) {
    test::RunnerRig rig;
    rig.setWeights(0.0f, 1.0f, 1.0f, 1.0f, 0.0f);
    test::runTimeline(rig, {{true, false, 0.3f}});

    const float torso = rig.bone(Bone::Torso).transform().localEulerAngles().x;
    EXPECT_GT(torso, 15.0f);
    EXPECT_LT(torso, 40.0f);
    EXPECT_GT(rig.bone(Bone::Torso).transform().up().z, 0.25f)
        << "the top of the torso leans forward";

    const glm::vec3 hip = pos(rig, Bone::ThighRight), knee = pos(rig, Bone::ShinRight);
    EXPECT_GT(knee.z, hip.z + 0.3f);
    EXPECT_GT(knee.y, hip.y - 0.15f);
    const float thigh = rig.bone(Bone::ThighRight).transform().localEulerAngles().x;
    EXPECT_GT(thigh, 240.0f) << "a thigh driven forward pitches negative about x";
    EXPECT_LT(pos(rig, Bone::FootLeft).z, hip.z + 0.1f) << "the other leg pushes back";
    EXPECT_GT(pos(rig, Bone::ShinLeft).z, pos(rig, Bone::FootLeft).z) << "knees bend forward";

    EXPECT_GT(hand(rig, Bone::LowerArmLeft).z, pos(rig, Bone::UpperArmLeft).z + 0.15f)
        << "right leg drives, left arm forward";
    EXPECT_LT(hand(rig, Bone::LowerArmRight).z, pos(rig, Bone::UpperArmRight).z);
}

TEST(Skeleton, SetPositionCrouchesInTheBlocksAndUpInSetRaisesTheHips) {
    test::RunnerRig rig;
    rig.setWeights(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    rig.animator->setInt("leadLeg", 1);
    test::runTimeline(rig, {{false, false, 0.3f}});
    const float marksHips = rig.hips->transform().position().y;
    EXPECT_LT(marksHips, 0.6f);
    EXPECT_GT(rig.bone(Bone::Torso).transform().localEulerAngles().x, 60.0f);
    EXPECT_LT(pos(rig, Bone::FootRight).z, pos(rig, Bone::FootLeft).z - 0.3f)
        << "the lead leg, first to step, in the rear block";
    for (Bone b : {Bone::LowerArmRight, Bone::LowerArmLeft}) {
        EXPECT_LT(hand(rig, b).y, 0.2f) << "hands down at the line";
        EXPECT_GT(hand(rig, b).z, pos(rig, Bone::FootLeft).z + 0.25f) << "ahead of the front foot";
    }

    rig.animator->setBool("upInSet", true);
    test::runTimeline(rig, {{false, false, 0.5f}});
    EXPECT_GT(rig.hips->transform().position().y, marksHips + 0.2f);
    for (Side s : {Side::Right, Side::Left})
        EXPECT_NEAR(rig.soleHeight(s), 0.0f, 1e-4f);

    rig.animator->setInt("leadLeg", 0);
    test::runTimeline(rig, {{false, false, 0.01f}});
    EXPECT_LT(pos(rig, Bone::FootLeft).z, pos(rig, Bone::FootRight).z - 0.3f);
}

TEST(Skeleton, TorsoShowsAsMuchOfTheHipsLeanAsAsked) {
    for (float follow : {1.0f, 0.0f, 0.5f}) {
        test::RunnerRig rig;
        rig.animator->torsoFollowsLean = follow;
        rig.setWeights(0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        test::runTimeline(rig, {{false, false, 0.05f}});
        const float upright = rig.bone(Bone::Torso).transform().eulerAngles().x;
        rig.hips->transform().rotate(engine::VEC_RIGHT, 20.0f);
        test::runTimeline(rig, {{false, false, 0.01f}});
        EXPECT_NEAR(rig.bone(Bone::Torso).transform().eulerAngles().x, upright + 20.0f * follow,
                    1e-3f)
            << "follow " << follow;
        for (Side s : {Side::Right, Side::Left})
            EXPECT_NEAR(rig.soleHeight(s), 0.0f, 1e-4f);
    }
}

TEST(Skeleton, AHipsRestPitchNeverShowsAndFeetStayFlat) {
    // The runner reads its torso angle off the hips node, whose rest pitch is that angle's
    // offset: the body must not lean back by it, and a stance foot must lie flat.
    test::RunnerRig rig(engine::RunnerController::drive(), 314.0f);
    rig.animator->torsoFollowsLean = 0.35f;
    rig.setWeights(0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    test::runTimeline(rig, {{false, false, 0.05f}});
    const float upright = engine::RunningStyle::drive().uprightBody.torsoPitch;
    EXPECT_NEAR(rig.bone(Bone::Torso).transform().eulerAngles().x, upright, 1e-3f);
    EXPECT_NEAR(rig.hips->transform().eulerAngles().x, 314.0f, 1e-3f) << "the hips are not ours";

    rig.hips->transform().rotate(engine::VEC_RIGHT, 30.0f);
    test::runTimeline(rig, {{true, false, 0.15f}});
    EXPECT_NEAR(rig.bone(Bone::Torso).transform().eulerAngles().x, upright + 0.35f * 30.0f, 1e-2f);
    const engine::Transform& foot = rig.bone(Bone::FootLeft).transform();
    ASSERT_TRUE(rig.animator->footPhase(Side::Left).planted());
    EXPECT_NEAR(foot.forward().y, 0.0f, 1e-4f) << "the sole lies flat";
    EXPECT_NEAR(rig.soleHeight(Side::Left), 0.0f, 1e-4f);
    EXPECT_GT(rig.soleHeight(Side::Right), 0.2f);
}

TEST(Skeleton, MissingBonesAreSkipped) {
    engine::World world;
    auto racer = world.scene.createObject("Racer");
    BipedRig::arrange(world.scene, *racer);
    for (const char* name : {"upperArmLeft", "head", "shinRight"})
        world.scene.destroy(racer->findDescendant(name));
    world.runFrame(0.0f);  // destroys take effect
    auto a = racer->addComponent<engine::Animator>();
    a->hipsName = "pelvis";  // not there either
    a->setController(engine::RunnerController::drive());
    a->setBool("left", true);
    world.runFrames(30, 0.01f);
    EXPECT_EQ(a->skeleton().bone(Bone::ShinRight), engine::Ref<engine::GameObject>());
    EXPECT_GT(a->skeleton().soleBottom(Side::Left).y, 0.2f);
    EXPECT_NEAR(a->skeleton().soleBottom(Side::Right).y, 0.07f - BipedRig::ANKLE_HEIGHT, 0.45f);
}

}  // namespace
