/*
 * Builds small scenes, runs frames and compares the exact order of hook calls that the logger
 * components append to one vector. Tests usually clear the log after setup, so the expected list
 * covers a single phase. With the time scale at zero a frame has no fixedUpdate, while the plain
 * 0.01 s frames here show exactly one. The expected lists also pin the order between components:
 * one stage runs for all of them before the next stage begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "logger.h"

namespace {

using Log = std::vector<std::string>;

TEST(Lifecycle, NewComponentAwakesAndEnablesAtOnceAndStartsBeforeItsFirstUpdate) {
    Log log;  // outlives the world: teardown hooks still write to it
    engine::World w;
    auto o = w.scene.createObject("O");
    o->addComponent<test::Logger>(&log, "a");
    EXPECT_EQ(log, (Log{"a.awake", "a.onEnable"}));
    log.clear();
    w.scene.time().setTimeScale(0.0f);  // no physics step, so update comes first
    w.runFrame(0.02f);
    w.runFrame(0.02f);
    // Two frames ran but start appears once; the second frame goes straight to update.
    EXPECT_EQ(log, (Log{"a.start", "a.update", "a.lateUpdate", "a.update", "a.lateUpdate"}));
}

TEST(Lifecycle, StartAlsoPrecedesAFirstFixedUpdate) {
    Log log;  // outlives the world: teardown hooks still write to it
    engine::World w;
    w.scene.createObject("O")->addComponent<test::Logger>(&log, "a");
    // Drops the awake and onEnable entries that addComponent has just written, leaving only what
    // the frame logs.
    log.clear();
    w.runFrame(0.01f);
    EXPECT_EQ(log, (Log{"a.start", "a.fixedUpdate", "a.update", "a.lateUpdate"}));
}

TEST(Lifecycle, InactiveObjectsRunNothingUntilActivated) {
    Log log;  // outlives the world: teardown hooks still write to it
    engine::World w;
    auto parent = w.scene.createObject("Parent");
    // The parent goes inactive before the child exists, so the child's component is added under an
    // inactive hierarchy although the child's own flag stays on.
    parent->setActive(false);
    auto child = w.scene.createObject("Child", parent);
    child->addComponent<test::Logger>(&log, "c");
    EXPECT_EQ(log, (Log{"c.awake"})) << "awake at once, but no onEnable while inactive";
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    log.clear();
    w.runFrames(3, 0.02f);
    EXPECT_TRUE(log.empty());

    parent->setActive(true);
    EXPECT_EQ(log, (Log{"c.onEnable"}));
    log.clear();
    w.runFrame(0.01f);
    // Activation itself only ran onEnable; start waited for the next frame and then came ahead of
    // fixedUpdate.
    EXPECT_EQ(log, (Log{"c.start", "c.fixedUpdate", "c.update", "c.lateUpdate"}));

    log.clear();
    parent->setActive(false);
    parent->setActive(false);  // no change, no hook
    EXPECT_EQ(log, (Log{"c.onDisable"}));
    log.clear();
    w.runFrame(0.01f);
    EXPECT_TRUE(log.empty());
}

TEST(Lifecycle, DisabledComponentRunsNoUpdatesButOthersOnTheObjectDo) {
    Log log;  // outlives the world: teardown hooks still write to it
    engine::World w;
    auto o = w.scene.createObject("O");
    auto a = o->addComponent<test::Logger>(&log, "a");
    o->addComponent<test::Logger>(&log, "b");
    // Disabled before any frame has run, so a has awoken but still owes its start. The clear below
    // drops the onDisable entry this writes.
    a->setEnabled(false);
    log.clear();
    w.scene.time().setTimeScale(0.0f);
    w.runFrame(0.02f);
    EXPECT_EQ(log, (Log{"b.start", "b.update", "b.lateUpdate"}));
    EXPECT_FALSE(a->isActiveAndEnabled());
    log.clear();
    a->setEnabled(true);
    w.runFrame(0.02f);
    // The onEnable entry comes from setEnabled, before the frame begins. Then a makes up its
    // missed start, while b started in the previous frame and must not start again.
    EXPECT_EQ(log, (Log{"a.onEnable", "a.start", "a.update", "b.update", "a.lateUpdate",
                        "b.lateUpdate"}));
}

TEST(Lifecycle, DestroyDisablesThenDestroysAtTheEndOfTheFrame) {
    Log log;  // outlives the world: teardown hooks still write to it
    engine::World w;
    auto root = w.scene.createObject("Root");
    root->addComponent<test::Logger>(&log, "root");
    auto kid = w.scene.createObject("Kid", root);
    kid->addComponent<test::Logger>(&log, "kid");
    auto inactive = w.scene.createObject("Off", root);
    inactive->addComponent<test::Logger>(&log, "off");
    // Switched off before the first frame, so this logger never starts. Its onDisable is logged
    // here and cleared below, which is why teardown later shows only onDestroy for it.
    inactive->setActive(false);
    w.scene.time().setTimeScale(0.0f);
    w.runFrame(0.02f);
    log.clear();

    /// Destroys its own object from update: the rest of the frame still runs for it.
    struct SelfDestroy : engine::Component {
        void update() override { scene().destroy(gameObject()); }
    };
    // Added after root's logger, so root.update is logged before the destroy request is made.
    root->addComponent<SelfDestroy>();
    w.runFrame(0.02f);
    // Teardown goes parent first, then children in creation order, and finishes onDisable and
    // onDestroy of one object before moving to the next.
    EXPECT_EQ(log, (Log{"root.update", "kid.update", "root.lateUpdate", "kid.lateUpdate",
                        "root.onDisable", "root.onDestroy", "kid.onDisable", "kid.onDestroy",
                        "off.onDestroy"}));
    EXPECT_EQ(w.scene.objectCount(), 0u);
}

TEST(Lifecycle, SceneTeardownDisablesAndDestroysWhatIsLeft) {
    Log log;
    {
        engine::World w;
        w.scene.createObject("O")->addComponent<test::Logger>(&log, "a");
        log.clear();
    }
    // No frame ran, so there is no start entry, yet the enabled component still gets both teardown
    // hooks when the world leaves its scope.
    EXPECT_EQ(log, (Log{"a.onDisable", "a.onDestroy"}));
}

TEST(Lifecycle, DestroyingAComponentRemovesOnlyIt) {
    Log log;  // outlives the world: teardown hooks still write to it
    engine::World w;
    auto o = w.scene.createObject("O");
    auto a = o->addComponent<test::Logger>(&log, "a");
    auto b = o->addComponent<test::Logger>(&log, "b");
    log.clear();
    // Passing a component handle rather than an object handle limits the destroy to that
    // component; the object and its other component stay.
    w.scene.destroy(engine::Ref<engine::Component>(a));
    EXPECT_TRUE(a);
    w.scene.time().setTimeScale(0.0f);
    w.runFrame(0.02f);
    // The request was made before a had started, yet a still starts and runs the whole frame; its
    // teardown hooks come after the last lateUpdate.
    EXPECT_EQ(log, (Log{"a.start", "b.start", "a.update", "b.update", "a.lateUpdate",
                        "b.lateUpdate", "a.onDisable", "a.onDestroy"}));
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(o->componentCount(), 1u);
}

}  // namespace
