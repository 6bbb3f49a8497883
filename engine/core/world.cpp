/*
 * Wires clocks, routines, scene and frame loop together, registering only the random service
 * itself.
 */
#include "engine/core/world.h"

namespace engine {

World::World(std::uint32_t seed)
    : random(seed), scene(time, routines, services), loop(time, routines, scene) {
    services.random = &random;
}

void World::runFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i)
        loop.runFrame(dt);
}

}  // namespace engine
