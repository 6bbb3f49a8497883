#pragma once

#include <memory>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/locomotion/racer_foot_v2.h"
#include "game/race/race_manager.h"
#include "game/racer/player_attributes.h"
#include "game/scene/racer_factory.h"

namespace game::test {

/// A racer from the template in a world without physics: its components are driven by hand,
/// the rigid body keeps its velocity as plain data.
struct RunnerWorld {
    engine::World world;
    engine::Log log;
    engine::Input input;
    RacerFactory factory{world.scene};
    engine::Ref<RaceManager> raceManager;
    engine::Ref<engine::GameObject> racer;
    PlayerAnimationV2* anim = nullptr;
    PlayerAttributes* att = nullptr;
    RacerFootV2* right = nullptr;
    RacerFootV2* left = nullptr;
    engine::RigidBody* rb = nullptr;

    RunnerWorld() {
        world.services.log = &log;
        world.services.input = &input;
        raceManager = world.scene.createObject("Race")->addComponent<RaceManager>();
        raceManager->raceEvent = RaceManager::RACE_EVENT_100M;
        racer = factory.makeRacer();
        racer->setTag("Bot");
        att = racer->getComponent<PlayerAttributes>().get();
        att->setStats(PlayerAttributes::DEFAULT);
        anim = racer->getComponent<PlayerAnimationV2>().get();
        anim->raceManager = raceManager;
        anim->init(RaceManager::RACE_EVENT_100M);
        anim->mode = PlayerAnimationV2::Run;
        right = anim->rightFootScript.get();
        left = anim->leftFootScript.get();
        right->start();
        left->start();
        rb = anim->rb.get();
    }

    /// A contact report from a collider tagged `tag`.
    static engine::Collision contactWith(const char* tag) {
        engine::Collision c;
        c.otherTag = tag;
        return c;
    }
};

}  // namespace game::test
