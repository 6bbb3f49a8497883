// A race played through the game's own screens by a script, heard through the silent,
// accounting sound: what plays, when, how loud and from where.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/automation/automation_script.h"
#include "engine/time/frame_loop.h"
#include "game/locomotion/racer_foot_v2.h"
#include "game/race/audio_controller.h"
#include "game/race/countdown_controller.h"
#include "game/race/music_manager.h"
#include "game/race/race_manager.h"
#include "game/race/racer_audio.h"
#include "game/shell/global_controller.h"
#include "tests/support/session_fixture.h"

namespace game {
namespace {

using test_support::FRAME_DT;

/// A first start: a racer made, its first 100 m started, closed tips, a few strides run.
const std::string RACE_SCRIPT = std::string(R"(
wait-until screen "Empty Screen"
click "Welcome Close Button"
wait-until screen "Start Screen"
wait 1
click "Start Game Button"
wait-until screen "Character Creator Screen"
type "Name Input" "Ann"
click "Create Racer Button"
wait-until screen "Countdown Screen"
wait-until race-status 1
wait 1
click "Tips Close Button"
wait-until race-status 3 10
wait 0.2
)") + test_support::strides(14) +
                                "quit\n";

/// What the race looked like while it was heard, noted by frame hooks that only read.
struct Observed {
    std::int64_t startStep = -1;  // the physics step of the first race tick
    float marksTime = -1.0f, setTime = -1.0f, goTime = -1.0f;
    std::vector<int> touchdowns;  // all feet's touchdowns after each physics step
    bool musicDuringRace = false;
    float crowdAfterGun = 0.0f, windEarly = -1.0f, windLate = -1.0f;
    float soundVolume = 0.0f;
    std::vector<engine::PlayedSound> played;
};

class RaceSounds : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new test_support::TempDataDir;
        observed_ = new Observed;
        SessionOptions options;
        options.dataDir = dir_->path();
        options.script = engine::AutomationScript::parse(RACE_SCRIPT);
        GameSession session(options);
        Observed& o = *observed_;
        GlobalController& gc = session.gc();
        session.world().loop.addHook(engine::FrameHook::PhysicsStep, [&session, &gc, &o] {
            const RaceManager& race = *gc.raceManager;
            if (race.raceTick >= 1 && o.startStep < 0)
                o.startStep = session.world().time.fixedStepCount();
            int total = 0;
            for (const auto& racer : race.racers)
                if (racer)
                    for (const auto& foot : racer->getComponentsInChildren<RacerFootV2>(true))
                        total += foot->touchdowns;
            o.touchdowns.push_back(total);
        });
        session.world().loop.addHook(engine::FrameHook::Render, [&session, &gc, &o] {
            const float now = session.world().time.time();
            const RaceManager& race = *gc.raceManager;
            // The race is laid out under the cover; the music stops in the step after.
            const bool justLaidOut = o.marksTime < 0.0f;
            if (race.raceStatus == RaceManager::STATUS_MARKS && o.marksTime < 0.0f)
                o.marksTime = now;
            if (gc.countdownController->state == CountdownController::SET && o.setTime < 0.0f)
                o.setTime = now;
            if (race.raceStatus == RaceManager::STATUS_GO && o.goTime < 0.0f)
                o.goTime = now;
            if (!justLaidOut && race.raceStatus >= RaceManager::STATUS_MARKS &&
                race.raceStatus <= RaceManager::STATUS_FINISHED &&
                gc.musicManager->audio->isPlaying())
                o.musicDuringRace = true;
            if (o.goTime < 0.0f || !race.player)
                return;
            const float since = now - o.goTime;
            const auto crowd = gc.audioController->audioSources[AudioController::CHEERING];
            if (since > 1.0f && since < 1.5f)
                o.crowdAfterGun = std::max(o.crowdAfterGun, crowd->volume);
            const auto wind = race.player->getComponent<RacerAudio>()->as_wind;
            if (since > 0.5f && o.windEarly < 0.0f)
                o.windEarly = wind->volume;
            if (since > 3.5f && o.windLate < 0.0f)
                o.windLate = wind->volume;
        });
        for (int frame = 0; frame < 60 * 40 && !session.quitRequested(); ++frame)
            session.runFrame(FRAME_DT);
        EXPECT_EQ(session.exitCode(), 0) << session.scriptFailure();
        o.soundVolume = gc.audioController->soundVolume;
        o.played = session.audio().played();
    }
    static void TearDownTestSuite() {
        delete observed_;
        delete dir_;
    }

    static std::vector<engine::PlayedSound> plays(const std::string& clip) {
        std::vector<engine::PlayedSound> found;
        for (const auto& p : observed_->played)
            if (p.clip == clip)
                found.push_back(p);
        return found;
    }
    static const Observed& seen() { return *observed_; }

  private:
    static inline test_support::TempDataDir* dir_ = nullptr;
    static inline Observed* observed_ = nullptr;
};

TEST_F(RaceSounds, TheGunFiresWithinOnePhysicsStepOfTheStart) {
    const auto guns = plays("gunshot");
    ASSERT_EQ(guns.size(), 1u);
    EXPECT_EQ(guns[0].object, "Gunshot Source");
    ASSERT_GE(seen().startStep, 0);
    EXPECT_LE(std::abs(guns[0].fixedStep - seen().startStep), 1);
    // The stored first-run volume of 0.04 plays the stadium's sounds at 0.2.
    EXPECT_FLOAT_EQ(guns[0].volume, 0.2f);
}

TEST_F(RaceSounds, TheCommandsAreSpokenAsTheyShow) {
    const auto marks = plays("voice_marks"), set = plays("voice_set");
    ASSERT_EQ(marks.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    // "各就各位" as the race is laid out (in its next physics step), "预备" in the frame its
    // text shows.
    EXPECT_NEAR(marks[0].gameTime, seen().marksTime, 0.011f);
    EXPECT_NEAR(set[0].gameTime, seen().setTime, 1e-4f);
    EXPECT_LT(set[0].gameTime, plays("gunshot")[0].gameTime);
}

TEST_F(RaceSounds, EveryTouchdownOfEveryRacerIsAFootfallPannedByWhereItIs) {
    // A touchdown is heard in the physics step after the one it happened in.
    ASSERT_GE(seen().touchdowns.size(), 2u);
    const int touchdowns = seen().touchdowns[seen().touchdowns.size() - 2];
    const auto steps = plays("footfall");
    EXPECT_GT(touchdowns, 40) << "four racers ran a few seconds";
    EXPECT_EQ(static_cast<int>(steps.size()), touchdowns);
    // The lanes lie side by side before the camera: some are heard left, some right, the
    // near ones louder than the far.
    float minPan = 1.0f, maxPan = -1.0f, minVolume = 1.0f, maxVolume = 0.0f;
    for (const auto& p : steps) {
        minPan = std::min(minPan, p.pan);
        maxPan = std::max(maxPan, p.pan);
        minVolume = std::min(minVolume, p.volume);
        maxVolume = std::max(maxVolume, p.volume);
    }
    EXPECT_LT(minPan, maxPan - 0.05f);
    EXPECT_LT(minVolume, maxVolume * 0.9f);
    EXPECT_LE(maxVolume, seen().soundVolume * 0.8f + 1e-6f);
}

TEST_F(RaceSounds, BlocksRattleAtTheSetCommandAndEveryRacerLeavesThem) {
    const auto rattles = plays("block_rattle"), exits = plays("block_exit");
    EXPECT_EQ(rattles.size(), 4u) << "the player and three bots";
    EXPECT_EQ(exits.size(), 4u);
    // The racers rise into "set" in the physics steps after the command shows.
    for (const auto& r : rattles) {
        EXPECT_GE(r.gameTime, plays("voice_set")[0].gameTime);
        EXPECT_LE(r.gameTime, plays("voice_set")[0].gameTime + 2.0f * FRAME_DT + 1e-4f);
    }
    for (const auto& e : exits)
        EXPECT_GE(e.gameTime, plays("gunshot")[0].gameTime);
}

TEST_F(RaceSounds, TheCrowdSwellsAtTheGunAndTheWindRisesWithSpeed) {
    const auto crowd = plays("crowd");
    ASSERT_EQ(crowd.size(), 1u);
    EXPECT_TRUE(crowd[0].loop);
    EXPECT_NEAR(crowd[0].volume, seen().soundVolume * 0.35f, 1e-4f);
    EXPECT_GT(seen().crowdAfterGun, seen().soundVolume * 0.9f);
    const auto wind = plays("wind");
    ASSERT_EQ(wind.size(), 1u);
    EXPECT_GT(seen().windEarly, 0.0f);
    EXPECT_GT(seen().windLate, seen().windEarly * 1.3f);
}

TEST_F(RaceSounds, TheMenusPlayTheIntroFirstAndTheRaceHasNoMusic) {
    ASSERT_FALSE(seen().played.empty());
    EXPECT_EQ(seen().played.front().clip, "music_intro");
    EXPECT_NEAR(seen().played.front().volume, 0.4f, 1e-6f) << "the default music volume";
    EXPECT_FALSE(seen().musicDuringRace);
}

}  // namespace
}  // namespace game
