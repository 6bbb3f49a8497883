/*
 * Keeps a starting block's pedals under a racer's feet and kicks the block away at the launch. The
 * setBlockPedals routine finds the controller and the feet, then calls adjustPedals once a frame
 * until the race status or a lost object ends it. addLaunchForce is separate and acts on the rigid
 * body, the transform and the sparks. Both routines test their Refs again after a wait, since an
 * object can be gone by then.
 */
#include "game/race/starting_block_controller.h"

#include <glm/geometric.hpp>

#include "engine/core/random.h"
#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/particle_system.h"
#include "game/race/race_manager.h"

namespace game {
namespace {

// The launch kick, in the block's mass units (the block is light: see its rigid body).
constexpr float KICK_UP = 250.0f;
constexpr float KICK_BACK = 120.0f;
constexpr float KICK_SCATTER = 100.0f;
constexpr float KICK_TWIST_DEGREES = 300.0f;
constexpr float KICK_DIVISOR = 90.0f;
constexpr float MIN_SCATTER_LENGTH = 1e-5f;

void placeUnder(const engine::Ref<engine::GameObject>& pedal, glm::vec3 foot) {
    if (!pedal) {
        return;
    }
    auto& t = pedal->transform();
    t.setPosition({foot.x, t.position().y, foot.z});
}

// The excluded range is closed at both ends: STATUS_SET and STATUS_FINISHED themselves already
// stop the pedals, while a status above STATUS_FINISHED lets them follow again.
bool pedalsFollowIn(int raceStatus) {
    return raceStatus < RaceManager::STATUS_SET || raceStatus > RaceManager::STATUS_FINISHED;
}

}  // namespace

void StartingBlockController::adjustPedals(engine::Ref<engine::GameObject> rightFoot,
                                           engine::Ref<engine::GameObject> leftFoot) {
    if (rightFoot) {
        placeUnder(rightPedal, rightFoot->transform().position());
    }
    if (leftFoot) {
        placeUnder(leftPedal, leftFoot->transform().position());
    }
}

void StartingBlockController::adjustPedalsTo(glm::vec3 rightFoot, glm::vec3 leftFoot) {
    placeUnder(rightPedal, rightFoot);
    placeUnder(leftPedal, leftFoot);
}

void StartingBlockController::addLaunchForce() {
    engine::Random* random = services().random;
    addLaunchForce(random ? random->insideUnitCircle() : glm::vec2(0.0f));
}

void StartingBlockController::addLaunchForce(glm::vec2 a) {
    const float length = glm::length(a);
    // Dividing a zero vector by its length would give NaN, so a tiny draw means no scatter. A draw
    // of (0.3, 0.4) has length 0.5 and becomes (0.6, 0.8).
    a = length > MIN_SCATTER_LENGTH ? a / length : glm::vec2(0.0f);

    auto& t = transform();
    // The backward part follows the block's own forward direction, but the scatter is added
    // unturned: a = (0.6, 0.8) adds (60, 80, 0) before the division by 90.
    const glm::vec3 impulse = (KICK_UP * engine::VEC_UP - KICK_BACK * t.forward() +
                               glm::vec3(KICK_SCATTER * a.x, KICK_SCATTER * a.y, 0.0f)) /
                              KICK_DIVISOR;
    if (rb) {
        rb->addImpulse(impulse);
    }
    // The same draw drives the twist, so it matches the scatter: a = (0.6, 0.8) turns the block by
    // 2 and about 2.67 degrees.
    t.rotate(glm::vec3(KICK_TWIST_DEGREES * a.x / KICK_DIVISOR,
                       KICK_TWIST_DEGREES * a.y / KICK_DIVISOR, 0.0f),
             engine::Space::Self);
    if (sparks) {
        sparks->play();
        // The routine is static and holds its own Ref to the sparks, so it uses no member of the
        // block after the wait.
        startRoutine(stopSparksAfter(sparks, SPARK_BURST));
    }
}

engine::Routine StartingBlockController::stopSparksAfter(engine::Ref<engine::ParticleSystem> s,
                                                         float duration) {
    co_await engine::seconds(duration);
    if (s) {
        s->stop();
    }
}

engine::Routine StartingBlockController::setBlockPedals(engine::Ref<engine::GameObject> block,
                                                        engine::Ref<engine::GameObject> racer,
                                                        engine::Ref<RaceManager> raceManager) {
    // The block's controller and the racer's feet are looked up once, and again only once
    // a handle turned null: the search by name was most of this routine's cost every frame.
    engine::Ref<StartingBlockController> controller;
    engine::Ref<engine::GameObject> rightFoot;
    engine::Ref<engine::GameObject> leftFoot;
    while (block && racer && raceManager && block->activeInHierarchy() &&
           pedalsFollowIn(raceManager->raceStatus)) {
        if (!controller) {
            controller = block->getComponent<StartingBlockController>();
        }
        if (controller) {
            if (!rightFoot) {
                rightFoot = racer->findDescendant(RIGHT_FOOT_NAME);
            }
            if (!leftFoot) {
                leftFoot = racer->findDescendant(LEFT_FOOT_NAME);
            }
            controller->adjustPedals(rightFoot, leftFoot);
        }
        // Hands control back until the next frame; without it the loop would spin inside one frame
        // and the race status could not move on.
        co_await engine::nextFrame();
    }
}

void StartingBlockController::onDisable() {
    if (sparks) {
        sparks->stop(true);
    }
}

void StartingBlockController::remapRefs(const engine::RefRemap& remap) {
    // All four Refs of the class are passed on; a Ref added later needs its own line here.
    remap.remap(rb);
    remap.remap(rightPedal);
    remap.remap(leftPedal);
    remap.remap(sparks);
}

}  // namespace game
