#pragma once

#include <memory>
#include <string>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_store.h"
#include "game/scene/racer_factory.h"

namespace game::test {

/// A scene with the racer template, an in-memory store and a recorded log.
struct RacerWorld {
    engine::World world{1234u};
    engine::Log log;
    std::shared_ptr<engine::LogRecorder> recorder = log.addRecorder();
    engine::PreferenceStore prefs = engine::PreferenceStore::inMemory(&log);
    RacerFactory factory{world.scene};
    RacerStore store{world.scene, prefs, log, factory};

    /// A new racer object from the template, tagged `tag`.
    engine::Ref<engine::GameObject> makeRacer(const std::string& tag = "Player") {
        auto racer = factory.makeRacer();
        racer->setTag(tag);
        return racer;
    }
    static PlayerAttributes& attributesOf(const engine::Ref<engine::GameObject>& racer) {
        return *racer->getComponent<PlayerAttributes>();
    }
};

}  // namespace game::test
