#pragma once

#include <cstdint>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/time/frame_loop.h"
#include "engine/time/time.h"

namespace engine {

/// Everything a running game world needs, in one owner: clocks, routines, the random service,
/// the scene and its frame loop. The app adds its other services to `services` and its hooks
/// to `loop`. Tests and tools build a world in three lines:
///   engine::World world;
///   auto obj = world.scene.createObject("Runner");
///   world.runFrames(60, 1.0f / 60.0f);
/// Members are declared in dependency order, so the scene is destroyed before the clocks and
/// routines it uses.
struct World {
    explicit World(std::uint32_t seed = 5489u);
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time time;
    RoutineScheduler routines;
    Random random;
    Services services;
    Scene scene;
    FrameLoop loop;

    /// One frame of `dt` real seconds.
    void runFrame(float dt) { loop.runFrame(dt); }
    /// `frames` frames of `dt` real seconds each (headless runs).
    void runFrames(int frames, float dt);
};

}  // namespace engine
