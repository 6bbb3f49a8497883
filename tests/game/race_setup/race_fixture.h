#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/race/countdown_controller.h"
#include "game/race/race_manager.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_store.h"
#include "game/scene/racer_factory.h"
#include "game/shell/global_controller.h"
#include "tests/support/session_fixture.h"

namespace game::race_test {

using RacerList = RaceManager::RacerList;

/// A started game whose races are laid out from back-end racers made here: the player's racer
/// (default stats, empty recording) and random bots, as the race life cycle makes them.
class RaceTest : public test_support::SessionTest {
  protected:
    void SetUp() override {
        startGame();
        runFrames(5);
        rm = gc().raceManager;
        countdown = gc().countdownController;
        ASSERT_TRUE(rm && countdown);
        // The one-time tips would hold the countdown until closed.
        gc().hasFirstRace = true;
        gc().hasFirstRace_400m = true;
    }

    GlobalController& gc() { return session().gc(); }
    engine::Scene& scene() { return session().world().scene; }

    /// The player's back-end racer, inactive under the back-end parent.
    engine::Ref<engine::GameObject> playerBackEnd(const char* name = "Ada") {
        auto racer = gc().racerStore().factory().makeInactiveRacer(rm->RacersBackEndParent);
        racer->setTag("Player (Back End)");
        auto att = racer->getComponent<PlayerAttributes>();
        att->racerName = name;
        att->setStats(PlayerAttributes::DEFAULT);
        att->personalBests = std::make_shared<std::array<float, 4>>(
            std::array<float, 4>{-1.0f, -1.0f, -1.0f, -1.0f});
        att->setPaths(PlayerAttributes::DEFAULT_PATH_LENGTH);
        att->pathLength = 0;
        return racer;
    }

    /// `count` random bots as the life cycle draws them.
    RacerList botsBackEnd(int count) {
        RacerList out;
        for (int i = 0; i < count; ++i)
            out.push_back(gc().getRandomBot());
        return out;
    }

    /// A race started through the screen flow (countdown screen, countdown, queued tasks,
    /// set-up), run until the set-up has laid it out.
    void startRace(const RacerList& backEnd, int event, int viewMode, bool newLanes) {
        if (viewMode == RaceManager::VIEW_MODE_LIVE)
            gc().racers_backEnd = backEnd;
        else
            gc().racers_backEnd_replay = backEnd;
        gc().selectedRaceEvent = event;
        countdownStart = scene().time().timeSinceSceneStart();
        const RacerList before = rm->racers;
        gc().startRace(event, viewMode, newLanes);
        awaitSetUp(before);
    }

    /// Frames until a field other than `before` is laid out at STATUS_MARKS.
    void awaitSetUp(const RacerList& before) {
        ASSERT_TRUE(runUntil(
            [&] { return rm->raceStatus == RaceManager::STATUS_MARKS && rm->racers != before; },
            600));
    }


    /// Frames until `done` holds or `maxFrames` have run; returns whether it held.
    template <class F>
    bool runUntil(F done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            runFrames(1);
        }
        return done();
    }

    static int laneOf(const engine::Ref<engine::GameObject>& racer) {
        return racer ? racer->getComponent<PlayerAttributes>()->lane : 0;
    }

    engine::Ref<RaceManager> rm;
    engine::Ref<CountdownController> countdown;
    /// Game time at which the last startRace began the countdown.
    float countdownStart = 0.0f;
};

}  // namespace game::race_test
