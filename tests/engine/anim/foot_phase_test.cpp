// The leg cycle as foot-phase tables: a timeline of held/released controls in, the planned
// feet out, step by step, with no scene and no physics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/leg_cycle.h"
#include "pure_runner.h"

namespace {

using engine::FootPhase;
using engine::FootPlan;

// Feeds stretches of held and released controls to a PureRunner and records both planned feet
// after each step, with index 0 for the right foot and 1 for the left. A list of Holds goes
// through run to become one Step per control step, rhythm builds alternating lists, and contacts
// reduces the result to stance lengths and touchdown order. The runner keeps its state between
// calls of run, so a second call carries on from where the first ended, while the returned list
// holds just the new steps.
struct Step {
    bool right, left;
    FootPlan feet[2];
};

struct Hold {
    bool right, left;
    int steps;
};

std::vector<Step> run(test::PureRunner& r, const std::vector<Hold>& holds) {
    std::vector<Step> out;
    for (const Hold& h : holds)
        for (int i = 0; i < h.steps; ++i) {
            const engine::Pose& p = r.step(h.right, h.left);
            out.push_back({h.right, h.left, {p.feet[0], p.feet[1]}});
        }
    return out;
}

// Alternating controls, `hold` steps each, starting with the right, with `gap` steps of
// nothing held between them.
std::vector<Hold> rhythm(int strides, int hold, int gap = 0) {
    // rhythm(2, 15, 5) gives right for 15 steps, nothing for 5, left for 15, nothing for 5; the
    // last stride gets its gap too. With gap 0 one control is pressed on the very step the other
    // is let go.
    std::vector<Hold> h;
    for (int i = 0; i < strides; ++i) {
        h.push_back({i % 2 == 0, i % 2 == 1, hold});
        if (gap > 0)
            h.push_back({false, false, gap});
    }
    return h;
}

// Lengths (in steps) of every run of planted steps of one foot, and the side of each
// touchdown in order.
struct Contacts {
    std::vector<int> lengths[2];
    std::vector<int> order;
};

// Counts planted steps per foot from the given index on. If a foot is down, down, up, down, it
// gives one length of 2 and two touchdowns: a stance is recorded when the foot lifts, so one still
// running at the end has no length. A foot already planted at the first index counts as a
// touchdown there, and its length starts there.
Contacts contacts(const std::vector<Step>& steps, std::size_t from = 0) {
    Contacts c;
    int run[2] = {0, 0};
    for (std::size_t i = from; i < steps.size(); ++i)
        for (int side = 0; side < 2; ++side) {
            const bool down = steps[i].feet[side].planted();
            if (down && run[side] == 0)
                c.order.push_back(side);
            if (down)
                ++run[side];
            else if (run[side] > 0) {
                c.lengths[side].push_back(run[side]);
                run[side] = 0;
            }
        }
    return c;
}

TEST(FootPhase, AlternatingRhythmAtSpeedHasShortAlternatingContactsAndFlight) {
    struct Case {
        const char* style;
        std::shared_ptr<const engine::RunnerController> controller;
        int hold, gap;
    };
    for (const Case& c :
         {Case{"Drive", engine::RunnerController::drive(), 18, 0},
          Case{"Bounce", engine::RunnerController::bounce(), 18, 0},
          Case{"Drive, gaps between presses", engine::RunnerController::drive(), 15, 5}}) {
        SCOPED_TRACE(c.style);
        test::PureRunner r(c.controller);
        r.setRunWeights(1.0f, 0.0f);
        r.setSpeed(1.35f, 0.85f);
        const auto steps = run(r, rhythm(12, c.hold, c.gap));
        const Contacts k = contacts(steps, 36);  // after two strides the cycle is settled

        // Without enough touchdowns the loops below would have nothing to check and pass.
        ASSERT_GE(k.order.size(), 8u);
        for (std::size_t i = 1; i < k.order.size(); ++i)
            EXPECT_NE(k.order[i], k.order[i - 1]) << "touchdown " << i << " on the same foot again";
        for (int side = 0; side < 2; ++side)
            for (int len : k.lengths[side]) {
                EXPECT_GE(len, 8) << "stance of " << len << " steps";
                EXPECT_LE(len, 11) << "stance of " << len << " steps";
            }
        int flight = 0;
        int doubleSupport = 0;
        for (std::size_t i = 36; i < steps.size(); ++i) {
            const bool r0 = steps[i].feet[0].planted();
            const bool l0 = steps[i].feet[1].planted();
            // A step adds 1 here when neither foot is down, and 1 to the next sum when both are; a
            // step with one foot down adds to neither.
            flight += !r0 && !l0;
            doubleSupport += r0 && l0;
        }
        EXPECT_GT(flight, 0) << "a sprinter's rhythm has a flight phase";
        EXPECT_EQ(doubleSupport, 0) << "double support only when both controls are released";
    }
}

TEST(FootPhase, ARhythmWithLongGapsLandsInDoubleSupport) {
    test::PureRunner r;
    r.setRunWeights(1.0f, 0.0f);
    r.setSpeed(1.35f, 0.85f);
    const auto steps = run(r, rhythm(8, 15, 20));
    int doubleSupport = 0;
    for (const Step& s : steps)
        doubleSupport += s.feet[0].planted() && s.feet[1].planted();
    // The sum runs over all 8 gaps of 20 steps, so 24 means an average of 3 per gap.
    EXPECT_GE(doubleSupport, 8 * 3) << "a few steps of it in each long gap";
}

TEST(FootPhase, FeetOffTheGroundAreClearOfItAndPlantedFeetAreOnIt) {
    test::PureRunner r;
    r.setRunWeights(0.5f, 0.5f);
    r.setSpeed(1.1f, 0.4f);
    // A ragged human rhythm: uneven holds, gaps with nothing held, overlaps with both held.
    const std::vector<Hold> holds = {{true, false, 20},  {false, false, 3}, {false, true, 15},
                                     {true, true, 4},    {true, false, 12}, {false, true, 25},
                                     {false, false, 30}, {true, false, 1},  {false, false, 5},
                                     {false, true, 18},  {true, false, 18}};
    for (const Step& s : run(r, holds))
        for (const FootPlan& f : s.feet) {
            // Planted must mean exactly 0, not nearly. A swinging or trailing foot has to stay
            // more than 0.03 up, while in the remaining phases any height above 0 will do, because
            // a foot coming down passes through the small ones.
            if (f.planted()) {
                EXPECT_EQ(f.clearance, 0.0f);
            } else if (f.phase == FootPhase::Swing || f.phase == FootPhase::Trail) {
                EXPECT_GT(f.clearance, 0.03f) << "phase time " << f.phaseTime;
            } else {
                EXPECT_GT(f.clearance, 0.0f);
            }
        }
}

TEST(FootPhase, HeldLegDrivesTheKneeUpAndKeepsItThere) {
    test::PureRunner r;
    r.setRunWeights(1.0f, 1.0f);
    // 100 steps is long enough for the foot to settle, so its height and z can be compared with
    // the style's own target values.
    const auto steps = run(r, {{true, false, 100}});
    const engine::LegShape& drive = r.controller->style().driveLeg;
    const FootPlan& top = steps.back().feet[0];
    EXPECT_EQ(top.phase, FootPhase::Swing);
    EXPECT_NEAR(top.clearance, drive.driveClearance, 1e-4f);
    EXPECT_NEAR(top.z, drive.driveZ, 1e-4f);
    EXPECT_TRUE(steps.back().feet[1].planted())
        << "held up long, the runner stands on the other leg";
}

TEST(FootPhase, ReleaseStrikesDownThenStanceSweepsBackThenTrail) {
    test::PureRunner r;
    r.setRunWeights(1.0f, 0.0f);
    r.setSpeed(1.35f, 0.85f);
    const auto steps = run(r, {{true, false, 30}, {false, true, 25}});
    std::vector<FootPhase> seen;
    // Starts at 1.0 so the first stance step has something to be compared with; from then on z may
    // stay or fall but not rise.
    float lastZ = 1.0f;
    for (std::size_t i = 30; i < steps.size(); ++i) {
        const FootPlan& f = steps[i].feet[0];
        // Equal phases in a row are kept once, so Strike, Strike, Stance becomes Strike, Stance.
        // The exact comparison below then also rules out a skipped phase or a return to Swing
        // within the 25 steps.
        if (seen.empty() || seen.back() != f.phase)
            seen.push_back(f.phase);
        if (f.phase == FootPhase::Stance) {
            EXPECT_LE(f.z, lastZ) << "the stance sweeps the foot back under the body";
            lastZ = f.z;
        }
    }
    const std::vector<FootPhase> expected = {FootPhase::Strike, FootPhase::Stance,
                                             FootPhase::Trail};
    EXPECT_EQ(seen, expected);
}

TEST(FootPhase, StanceIsLongerAtTheStartThanAtSpeed) {
    const engine::RunningStyle style = engine::RunningStyle::drive();
    const engine::LegShape& leg = style.nonDriveLeg;
    const float start = engine::LegCycle::stanceTime(style, leg, 0.0f, 0.95f, 0.0f);
    const float top = engine::LegCycle::stanceTime(style, leg, 0.85f, 1.35f, 0.0f);
    EXPECT_NEAR(top, 0.1f, 0.01f);
    // With top between 0.09 and 0.11, start has to be above roughly 0.16 to 0.2.
    EXPECT_GT(start, 1.8f * top);
    // Faster limbs shorten it; bad values fall back to sane tempos.
    EXPECT_LT(engine::LegCycle::stanceTime(style, leg, 0.85f, 1.6f, 0.0f), top);
    // A NaN and a tempo of 0 could give NaN or, by division, infinity; isfinite refuses both.
    EXPECT_TRUE(std::isfinite(engine::LegCycle::stanceTime(style, leg, NAN, 0.0f, 0.0f)));
}

TEST(FootPhase, BothReleasedBringsBothFeetDown) {
    struct Case {
        const char* name;
        std::vector<Hold> before;
    };
    const std::vector<Case> cases = {
        {"after a right swing", {{true, false, 20}}},
        {"mid-rhythm, one trailing", {{true, false, 18}, {false, true, 18}, {true, false, 18}}},
        {"after both held", {{true, true, 20}}},
        {"straight away", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PureRunner r;
        r.setRunWeights(1.0f, 0.3f);
        r.setSpeed(1.35f, 0.85f);
        std::vector<Hold> holds = c.before;
        holds.push_back({false, false, 40});
        const auto steps = run(r, holds);
        for (int side = 0; side < 2; ++side)
            EXPECT_TRUE(steps.back().feet[side].planted()) << "side " << side;
        // Down within a strike and a stance, and staying down.
        const std::size_t settled = steps.size() - 40 + 20;
        // The 40 released steps come last, so this starts 20 steps after the release: for the
        // 20-step right swing there are 60 steps and the check covers 40 to 59. Checking each one,
        // not just the last, catches a foot that lifts again.
        for (std::size_t i = settled; i < steps.size(); ++i)
            EXPECT_TRUE(steps[i].feet[0].planted() && steps[i].feet[1].planted()) << "step " << i;
    }
}

TEST(FootPhase, BothHeldLiftsBothFeet) {
    test::PureRunner r;
    r.setRunWeights(1.0f, 0.0f);
    const auto steps = run(r, {{true, true, 30}});
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(steps.back().feet[side].phase, FootPhase::Swing);
        EXPECT_GT(steps.back().feet[side].clearance, 0.2f);
    }
}

TEST(FootPhase, BlocksThenLaunchPushesOffTheLegLeftBehind) {
    for (int leadLeg : {1, 0}) {
        SCOPED_TRACE(leadLeg);
        test::PureRunner r;
        r.value("leadLeg").i = leadLeg;
        r.frame.layerWeights[engine::RunnerController::SET_POSITION] = 1.0f;
        auto steps = run(r, {{false, false, 5}});
        // leadLeg 1 is the right leg, foot 0, and leadLeg 0 the left, foot 1; 1 - lead is then the
        // other foot.
        const int lead = leadLeg == 1 ? 0 : 1;
        for (int side = 0; side < 2; ++side)
            EXPECT_EQ(steps.back().feet[side].phase, FootPhase::Set);
        EXPECT_LT(steps.back().feet[lead].z, steps.back().feet[1 - lead].z - 0.3f)
            << "the lead leg's foot is in the rear block";

        // The lead leg's control: the rear leg swings through first, the front leg pushes
        // off on a long stance.
        r.setBool("launch", true);
        r.setRunWeights(0.0f, 0.0f);
        steps = run(r, {{lead == 0, lead == 1, 20}});
        EXPECT_EQ(steps.back().feet[lead].phase, FootPhase::Swing);
        EXPECT_EQ(steps.back().feet[1 - lead].phase, FootPhase::Stance);
        // Longer than the stance of about 0.1 expected at speed in the test of stance times.
        EXPECT_GT(steps.back().feet[1 - lead].phaseTime, 0.15f);
    }
}

TEST(FootPhase, ArmsSwingAgainstTheLegs) {
    test::PureRunner r;
    r.setRunWeights(1.0f, 0.5f);
    r.setSpeed(1.2f, 0.5f);
    // Shoulder pitch is negative forward (positive x pitches an arm's hanging hand back).
    auto shoulderPitch = [&](engine::Bone b) {
        // A hanging arm points along -y, and turning it about x by -30 degrees gives z = 0.5, by
        // +30 degrees z = -0.5. The limit of 0.3 used below is thus about 17 degrees forward.
        const glm::vec3 hand = r.pose.rotation(b) * glm::vec3(0.0f, -1.0f, 0.0f);
        return hand.z;  // > 0: the hand is ahead of the shoulder
    };
    run(r, {{false, true, 25}});
    EXPECT_GT(shoulderPitch(engine::Bone::UpperArmRight), 0.3f)
        << "left leg drives, right arm forward";
    EXPECT_LT(shoulderPitch(engine::Bone::UpperArmLeft), -0.2f);
    // Carries on from the pose with the left leg driving, so both arms have to change over.
    run(r, {{true, false, 25}});
    EXPECT_LT(shoulderPitch(engine::Bone::UpperArmRight), -0.2f);
    EXPECT_GT(shoulderPitch(engine::Bone::UpperArmLeft), 0.3f);

    // Slower arm parameters take longer to come through.
    test::PureRunner slow;
    slow.setRunWeights(1.0f, 0.5f);
    slow.setSpeed(1.2f, 0.5f);
    slow.setFloat("armFlexR", 0.3f);
    test::PureRunner fast = test::PureRunner();
    fast.setRunWeights(1.0f, 0.5f);
    fast.setSpeed(1.2f, 0.5f);
    // Six steps catch the arms on the way; after a long hold the slower one could have caught up
    // and the difference be gone.
    run(slow, {{false, true, 6}});
    run(fast, {{false, true, 6}});
    const glm::vec3 down(0.0f, -1.0f, 0.0f);
    EXPECT_LT((slow.pose.rotation(engine::Bone::UpperArmRight) * down).z,
              (fast.pose.rotation(engine::Bone::UpperArmRight) * down).z);
}

TEST(FootPhase, EvaluationIsDeterministicAndDtZeroChangesNothing) {
    auto timeline = [](test::PureRunner& r, bool repose) {
        std::vector<engine::Pose> poses;
        // A fixed seed gives the same presses in all three timelines. Each control changes when
        // its own byte of the seed is under 24, a chance of 24 in 256, or about once in 11 steps;
        // unsigned overflow wraps by definition.
        std::uint32_t seed = 12345u;
        bool right = false, left = false;
        for (int i = 0; i < 600; ++i) {
            seed = seed * 1664525u + 1013904223u;
            if ((seed >> 24) < 24)
                right = !right;
            if (((seed >> 16) & 0xff) < 24)
                left = !left;
            r.setSpeed(0.95f + 0.4f * static_cast<float>(i) / 600.0f,
                       static_cast<float>(i) / 600.0f);
            if (repose) {
                // The extra step with dt 0 runs on a clone of the state, and the real state is
                // swapped back before the true step. Whatever the extra step does to the clone is
                // dropped, so a difference from the plain timeline would come from something it
                // left elsewhere in the runner.
                auto scratch = r.state->clone();
                std::swap(scratch, r.state);
                r.step(right, left, 0.0f);
                std::swap(scratch, r.state);
            }
            poses.push_back(r.step(right, left));
        }
        return poses;
    };
    test::PureRunner a, b, c;
    for (auto* r : {&a, &b, &c})
        r->setRunWeights(0.6f, 0.4f);
    const auto pa = timeline(a, false);
    const auto pb = timeline(b, false);
    const auto pc = timeline(c, true);
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t i = 0; i < pa.size(); ++i) {
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(pa[i].feet[side].clearance, pb[i].feet[side].clearance);
            EXPECT_EQ(pa[i].feet[side].z, pb[i].feet[side].z);
            EXPECT_EQ(pa[i].feet[side].clearance, pc[i].feet[side].clearance);
            EXPECT_EQ(pa[i].feet[side].phase, pc[i].feet[side].phase);
        }
        for (int bone = 0; bone < engine::BONE_COUNT; ++bone)
            EXPECT_EQ(pa[i].rotations[bone], pb[i].rotations[bone]);
    }
}

}  // namespace
