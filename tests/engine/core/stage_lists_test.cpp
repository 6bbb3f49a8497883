// The scene calls a frame hook only on components whose type overrides it, and looks at
// waiting starts again only after something was added, enabled or activated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "logger.h"

namespace {

using Log = std::vector<std::string>;
using engine::detail::HOOK_FIXED_UPDATE;
using engine::detail::HOOK_LATE_UPDATE;
using engine::detail::HOOK_UPDATE;
using engine::detail::hooksOf;

struct Plain : engine::Cloneable<Plain> {};

struct FixedInBase : engine::Cloneable<FixedInBase> {
    void fixedUpdate() override { ++fixedSteps; }
    int fixedSteps = 0;
};
struct DerivedFromFixed : engine::Cloneable<DerivedFromFixed, FixedInBase> {};

class PrivateLate : public engine::Cloneable<PrivateLate> {
  public:
    int lates = 0;

  private:
    void lateUpdate() override { ++lates; }
};

// An overload that hides the hook: the hook itself is still Component's, but it is never
// skipped on a guess.
struct HidingUpdate : engine::Component {
    void update(int) {}
};

struct StayListener : engine::Component {
    void onCollisionStay(const engine::Collision&) override {}
};
struct TriggerListener : engine::Component {
    void onTriggerEnter(engine::Collider&) override {}
};

TEST(StageLists, OnlyHooksTheTypeOverridesCountAndAnyDoubtCountsAsOverridden) {
    struct Case {
        const char* type;
        std::uint8_t hooks, expected;
    };
    const Case cases[] = {
        {"Plain", hooksOf<Plain>(), 0},
        {"FixedInBase", hooksOf<FixedInBase>(), HOOK_FIXED_UPDATE},
        {"DerivedFromFixed", hooksOf<DerivedFromFixed>(), HOOK_FIXED_UPDATE},
        {"PrivateLate", hooksOf<PrivateLate>(), HOOK_LATE_UPDATE},
        {"HidingUpdate", hooksOf<HidingUpdate>(), HOOK_UPDATE},
        {"Logger", hooksOf<test::Logger>(), HOOK_FIXED_UPDATE | HOOK_UPDATE | HOOK_LATE_UPDATE},
        {"StayListener", hooksOf<StayListener>(), engine::detail::HOOK_COLLISION},
        {"TriggerListener", hooksOf<TriggerListener>(), engine::detail::HOOK_TRIGGER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hooks, c.expected) << c.type;
}

TEST(StageLists, HooksFromBasesPrivateOnesAndCopiesAllRun) {
    engine::World w;
    auto o = w.scene.createObject("O");
    auto derived = o->addComponent<DerivedFromFixed>();
    auto late = o->addComponent<PrivateLate>();
    o->addComponent<Plain>();
    auto copy = w.scene.instantiate(o);
    w.runFrames(3, 0.01f);
    EXPECT_EQ(derived->fixedSteps, 3);
    EXPECT_EQ(late->lates, 3);
    EXPECT_EQ(copy->getComponent<DerivedFromFixed>()->fixedSteps, 3);
    EXPECT_EQ(copy->getComponent<PrivateLate>()->lates, 3);
}

/// Activates an object (or enables a component) from its own update.
class Switcher : public engine::Cloneable<Switcher> {
  public:
    engine::Ref<engine::GameObject> activate;
    engine::Ref<engine::Component> enable;
    void update() override {
        if (activate)
            activate->setActive(true);
        if (enable)
            enable->setEnabled(true);
        activate = {};
        enable = {};
    }
};

TEST(StageLists, WaitingComponentsStartOnceActivatedOrEnabledMidFrame) {
    Log log;  // outlives the world: teardown hooks still write to it
    engine::World w;
    w.scene.time().setTimeScale(0.0f);  // frames without physics steps
    auto switcher = w.scene.createObject("Switcher")->addComponent<Switcher>();
    auto sleeper = w.scene.createObject("Sleeper");
    sleeper->setActive(false);
    sleeper->addComponent<test::Logger>(&log, "s");
    auto offObject = w.scene.createObject("Off");
    auto off = offObject->addComponent<test::Logger>(&log, "o");
    off->setEnabled(false);
    w.runFrames(3, 0.02f);  // nothing to start: the waiting list is left alone
    log.clear();

    switcher->activate = sleeper;
    switcher->enable = off;
    w.runFrame(0.02f);
    EXPECT_EQ(log, (Log{"s.onEnable", "o.onEnable"}))
        << "started by the next stage that runs starts: no lateUpdate before the start";
    log.clear();
    w.runFrame(0.02f);
    EXPECT_EQ(log,
              (Log{"s.start", "o.start", "s.update", "o.update", "s.lateUpdate", "o.lateUpdate"}));
}

}  // namespace
