/*
 * Pins down the order of work within a frame by letting everything write to one shared log.
 * FrameProbe notes its callbacks and two endless routines, hooks on the loop add the physics,
 * render and commit entries, and the test compares the whole log after each of three frames. The
 * probe destroys itself in its second update, so the third frame shows what remains without it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "logger.h"

namespace {

using Log = std::vector<std::string>;

/// Logs its updates, a routine each frame and an end-of-frame routine; destroys itself on
/// its second frame.
class FrameProbe : public test::Logger {
  public:
    using test::Logger::Logger;
    void start() override {
        startRoutine(everyFrame(this));
        startRoutine(atEndOfFrame(this));
    }
    void update() override {
        note("update");
        // The equality makes the request once. The object lives on until the end of the frame, so
        // its routines and lateUpdate still run.
        if (++updates_ == 2)
            scene().destroy(gameObject());
    }

  private:
    static engine::Routine everyFrame(FrameProbe* self) {
        for (;;) {
            // Waiting comes before the note, so starting the routine logs nothing.
            co_await engine::nextFrame();
            self->note("routine");
        }
    }
    static engine::Routine atEndOfFrame(FrameProbe* self) {
        for (;;) {
            co_await engine::endOfFrame();
            self->note("endOfFrame");
        }
    }
    int updates_ = 0;
};

TEST(FrameOrder, StepsUpdatesRoutinesLateUpdateRenderEndOfFrameThenDestroys) {
    Log log;  // outlives the world: teardown hooks still write to it
    engine::World w;
    w.loop.addHook(engine::FrameHook::PhysicsStep, [&log] { log.push_back("physics"); });
    w.loop.addHook(engine::FrameHook::Render, [&log] { log.push_back("render"); });
    w.loop.addHook(engine::FrameHook::EndOfFrame, [&log] { log.push_back("commit"); });
    w.scene.createObject("Probe")->addComponent<FrameProbe>(&log, "p");
    // Drops whatever adding the probe logged, so that the first comparison covers one frame only.
    log.clear();

    w.runFrame(0.02f);
    // A frame of 0.02 s holds two fixed steps, and the 0.01 s frames below hold one each.
    EXPECT_EQ(log, (Log{"p.fixedUpdate", "physics", "p.fixedUpdate", "physics", "p.update",
                        "p.lateUpdate", "render", "p.endOfFrame", "commit"}))
        << "the first frame's start comes before any routine exists: none resumes yet";
    log.clear();
    w.runFrame(0.01f);
    EXPECT_EQ(log, (Log{"p.fixedUpdate", "physics", "p.update", "p.routine", "p.lateUpdate",
                        "render", "p.endOfFrame", "p.onDisable", "p.onDestroy", "commit"}));
    log.clear();
    w.runFrame(0.01f);
    EXPECT_EQ(log, (Log{"physics", "render", "commit"})) << "its routines died with it";
    EXPECT_EQ(w.routines.count(), 0u);
}

}  // namespace
