// A look at the numbers of a stride, not a check: run with
//   test_engine_anim --gtest_also_run_disabled_tests --gtest_filter='PoseDump.*'
// It prints one line per physics step (foot phases, planned clearances, world sole heights,
// ankle z, hips height, torso pitch).
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/math3d.h"
#include "runner_rig.h"

namespace {

void dump(const char* title, test::RunnerRig& rig, const std::vector<test::Hold>& holds) {
    std::printf("== %s (%s)\n", title, std::string(rig.animator->controller()->name()).c_str());
    std::printf("%5s %2s %2s | %-7s %6s %6s %6s | %-7s %6s %6s %6s | %6s %6s\n", "t", "R", "L",
                "right", "clear", "sole", "z", "left", "clear", "sole", "z", "hipsY", "torso");
    for (const test::Sample& s : test::runTimeline(rig, holds)) {
        std::printf(
            "%5.2f %2d %2d | %-7s %6.3f %6.3f %6.3f | %-7s %6.3f %6.3f %6.3f | %6.3f %6.1f\n",
            s.time, s.right, s.left, engine::footPhaseName(s.plan[0].phase), s.plan[0].clearance,
            s.sole[0], s.plan[0].z, engine::footPhaseName(s.plan[1].phase), s.plan[1].clearance,
            s.sole[1], s.plan[1].z, s.hipsY, s.torsoPitch);
    }
}

TEST(PoseDump, DISABLED_Timeline) {
    for (auto style : {engine::RunnerController::drive(), engine::RunnerController::bounce()}) {
        test::RunnerRig rig(style);
        rig.setWeights(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        rig.animator->setInt("leadLeg", 1);
        dump("blocks", rig, {{false, false, 0.05f}});
        rig.setWeights(0.0f, 1.0f, 0.5f, 0.5f, 0.0f);
        rig.setRunning(1.0f, 0.1f);
        dump("launch", rig, {{true, false, 0.2f}, {false, true, 0.2f}, {true, false, 0.2f}});
        rig.setWeights(0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
        rig.setRunning(1.35f, 0.85f);
        dump("top speed", rig,
             {{false, true, 0.18f},
              {true, false, 0.18f},
              {false, true, 0.18f},
              {false, false, 0.3f}});
    }
}

}  // namespace
