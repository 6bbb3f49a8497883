/*
 * Writes a runner's controls, speed, height and z into per-tick arrays, and pulls a ghost back
 * towards such arrays during playback. Recording reads the runner component and writes through the
 * attributes, while playback takes its paths and pathLength from the runner and the lean tick from
 * the attributes. The race tick is the index into all of them, so playback must count ticks as the
 * recording did.
 */
#include "game/locomotion/timer_controller.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "game/locomotion/orientation_controller.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/race/race_manager.h"
#include "game/racer/player_attributes.h"

namespace game {

namespace {

// Rejects a null path, and a negative tick before the cast would turn it into a huge index. With
// 300 slots, ticks 0 to 299 pass.
template <class Path>
bool hasSlot(const Path& path, int tick) {
    return path && tick >= 0 && static_cast<std::size_t>(tick) < path->size();
}

// Does no checking, so hasSlot must have passed for the same path and tick. Returning a reference
// lets recordInput assign straight into the array.
template <class Path>
auto& slot(const Path& path, int tick) {
    return (*path)[static_cast<std::size_t>(tick)];
}

}  // namespace

bool TimerController::canRecord(int tick) const {
    if (!attributes) {
        return false;
    }
    const PlayerAttributes& a = *attributes;
    return hasSlot(a.rightInputPath, tick) && hasSlot(a.leftInputPath, tick) &&
           hasSlot(a.velMagPath, tick) && hasSlot(a.velPathY, tick) && hasSlot(a.posPathY, tick) &&
           hasSlot(a.posPathZ, tick);
}

void TimerController::recordInput(int tick) {
    if (!animation || !canRecord(tick)) {
        return;
    }
    PlayerAttributes& a = *attributes;
    const PlayerAnimationV2& runner = *animation;
    slot(a.rightInputPath, tick) = runner.rightInput ? 1 : 0;
    slot(a.leftInputPath, tick) = runner.leftInput ? 1 : 0;

    // Without a rigid body the speeds are stored as zero, but the position still comes from the
    // transform.
    const glm::vec3 v = runner.rb ? runner.rb->velocity() : glm::vec3(0.0f);
    const glm::vec3 p = runner.object().transform().position();
    slot(a.velMagPath, tick) = std::sqrt(v.x * v.x + 0.0f + v.z * v.z);
    slot(a.velPathY, tick) = v.y;
    slot(a.posPathY, tick) = p.y;
    slot(a.posPathZ, tick) = p.z;
}

void TimerController::recordEnergy(int tick) {
    if (!animation || !attributes || tick < 0) {
        return;
    }
    PlayerAttributes::FloatPath& path = attributes->energyPath;
    if (!path) {
        path = std::make_shared<std::vector<float>>();
    }
    const auto at = static_cast<std::size_t>(tick);
    // Ticks that were skipped get the current energy too: with 3 slots and tick 5, slots 3 to 5
    // all take it.
    if (path->size() <= at) {
        path->resize(at + 1, animation->energy);
    }
    (*path)[at] = animation->energy;
}

void TimerController::setPositionAndVelocity(int tick) {
    if (!animation) {
        return;
    }
    PlayerAnimationV2& runner = *animation;
    // A lock tick of 0 or less means no lock; with 40, the lean is frozen from tick 41 on. This is
    // set before the range checks, so it holds past the recording's end as well.
    const int lockTick = attributes ? attributes->leanLockTick : 0;
    runner.leanLock = lockTick < tick && lockTick > 0;

    if (tick < 0 || tick >= runner.pathLength) {
        return;
    }
    if (!hasSlot(runner.velMagPath, tick) || !hasSlot(runner.velPathY, tick) ||
        !hasSlot(runner.posPathY, tick) || !hasSlot(runner.posPathZ, tick)) {
        return;  // a recording shorter than its pathLength: nothing to correct towards
    }
    const float m = slot(runner.velMagPath, tick);
    const float vy = slot(runner.velPathY, tick);
    const float py = slot(runner.posPathY, tick);
    const float pz = slot(runner.posPathZ, tick);

    if (runner.rb) {
        // The ghost keeps its own heading: only the length of its horizontal velocity is
        // capped to the recorded one.
        const glm::vec3 current = runner.rb->velocity();
        float x = 100.0f * current.x;
        float z = 100.0f * current.z;
        const float lengthSquared = x * x + z * z;
        // A velocity of (0.06, 0.08) scales to (6, 8), length 10; with a recorded 5 it is halved
        // to (3, 4). Zero length never exceeds the cap, so the division is not reached with it.
        if (lengthSquared > m * m) {
            const float scale = m / std::sqrt(lengthSquared);
            x *= scale;
            z *= scale;
        }
        runner.rb->setVelocity(glm::vec3(x, vy, z));
    }

    if (!oc || oc->trackSegment != OrientationController::SEGMENT_HOME_STRAIGHT) {
        return;
    }
    engine::Ref<engine::GameObject> line = finishLine;
    if (!line && runner.raceManager) {
        line = runner.raceManager->finishLine;
    }
    const glm::vec3 p = runner.object().transform().position();
    const glm::vec3 target(p.x, py, pz);
    glm::vec3 next = target;
    // Without a finish line the ghost is eased, never snapped.
    if (!line || glm::length(p - line->transform().position()) > FINISH_SNAP_DISTANCE) {
        // Moves by the frame time's share of the gap, about a sixtieth at 60 frames per second;
        // the clamp keeps a long frame from overshooting.
        const float t = std::clamp(runner.dTime, 0.0f, 1.0f);
        next = p + (target - p) * t;
        next.x = p.x;
    }
    if (runner.rb) {
        runner.rb->setPosition(next);
    } else {
        runner.object().transform().setPosition(next);
    }
}

void TimerController::remapRefs(const engine::RefRemap& remap) {
    remap.remap(attributes);
    remap.remap(animation);
    remap.remap(oc);
    remap.remap(finishLine);
}

}  // namespace game
