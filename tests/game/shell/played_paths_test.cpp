// Paths a person takes through the screens, played by automation scripts: the way back out of
// the character creator, quitting a replay, the result sheet's title, the creator's body
// choice and picking racers by name in the setup screen's lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/world.h"
#include "engine/time/time.h"
#include "game/racer/player_attributes.h"
#include "game/shell/pref_keys.h"
#include "tests/game/shell/shell_fixture.h"

namespace game {
namespace {

using test_support::runToTheFinish;
using test_support::ShellTest;

/// From the welcome window to the setup screen of a game that already has racers.
constexpr const char* TO_SETUP = R"(
wait-until screen "Empty Screen"
click "Welcome Close Button"
wait-until screen "Start Screen"
click "Start Game Button"
wait-until screen "Setup Screen"
)";

class PlayedPathsTest : public ShellTest {
  protected:
    /// The store of a game that has been played: these racers exist, the first race's tips
    /// were seen. `withTime`: Ann has a 100m time, so the ghost list offers her.
    void rememberRacers(bool withTime = false) {
        ann_ = storeRacer("Ann");
        bob_ = storeRacer("Bob");
        if (withTime) {
            auto racer = gc().racerStore().loadRacer(ann_, RACE_EVENT_100M, "Player", false, false);
            ASSERT_TRUE(racer);
            (*racer->getComponent<PlayerAttributes>()->personalBests)[RACE_EVENT_100M] = 12.5f;
            racer->getComponent<PlayerAttributes>()->setPaths(0);
            ASSERT_TRUE(
                gc().racerStore().saveRacer(racer, RacerStore::ALL_EVENTS, {}, false, false));
            RacerIdList(session().prefs(), RacerIdList::SAVED_RACER_MEMORY).add(ann_);
        }
        session().prefs().setInt(PrefKeys::HAS_INITIAL_SETUP, 1);
        session().prefs().setInt(PrefKeys::HAS_FIRST_RACE, 1);  // the tips were seen
        stopGame();
    }
    float timeScale() { return session().world().time.timeScale(); }

    std::string ann_, bob_;
};

TEST_F(PlayedPathsTest, TheCreatorsBackButtonLeadsToTheSetupScreenWhenARacerExists) {
    rememberRacers();
    const std::string script = std::string(TO_SETUP) + R"(
click "New Racer Button"
wait-until screen "Character Creator Screen"
click "Back Button"
wait-until screen "Setup Screen" 5
quit
)";
    // A second start and a third: the way back is there every time, not only once.
    EXPECT_EQ(playScript(script), "");
    EXPECT_EQ(playScript(script), "");
}

TEST_F(PlayedPathsTest, TheCreatorOffersNoWayBackBeforeTheFirstRacer) {
    stopGame();
    const std::string failure = playScript(R"(
wait-until screen "Empty Screen"
click "Welcome Close Button"
wait-until screen "Start Screen"
click "Start Game Button"
wait-until screen "Character Creator Screen"
click "Back Button"
quit
)");
    EXPECT_NE(failure.find("\"Back Button\" is inactive"), std::string::npos) << failure;
}

TEST_F(PlayedPathsTest, EscapeOutOfAReplayRunsTheSetupScreenAtNormalSpeed) {
    rememberRacers();
    // Escape in each part of the replay's start: the fast lead-in, the set command, the race.
    struct Case {
        const char* name;
        const char* waitBeforeEscape;
    };
    const Case cases[] = {
        {"countdown", "wait-until screen \"Countdown Screen\""},
        {"set", "wait-until race-status 2 20"},
        {"race", "wait-until race-status 3 20\nwait 0.5"},
    };
    for (const Case& c : cases) {
        const std::string script = std::string(TO_SETUP) + "click \"Start Race Button\"\n" +
                                   runToTheFinish() + "click \"Replay Button\"\n" +
                                   c.waitBeforeEscape + R"(
key-down 27
wait-frames 1
key-up 27
wait-until screen "Setup Screen" 10
wait 1
quit
)";
        EXPECT_EQ(playScript(script), "") << c.name;
        EXPECT_EQ(timeScale(), 1.0f) << c.name;
    }
}

TEST_F(PlayedPathsTest, OfflineTheResultSheetIsTitledWithTheEventRun) {
    rememberRacers();
    startGame(1);
    session().prefs().setInt(PrefKeys::unlockedEvent(RACE_EVENT_200M), 1);
    stopGame();
    // No service address: the sign-in has failed before the first race is laid out.
    const std::string script = std::string(TO_SETUP) + "click \"Start Race Button\"\n" +
                               runToTheFinish() + R"(
expect-text "Results Text" "100m 短跑决赛"
click "Results Back Button"
wait-until screen "Setup Screen"
click "Event 200m Button"
click "Start Race Button"
)" + runToTheFinish(120, 20) + R"(expect-text "Results Text" "200m 短跑决赛"
quit
)";
    EXPECT_EQ(playScript(script), "");
}

TEST_F(PlayedPathsTest, TheCreatedRacerWearsTheBodyTheCreatorShowed) {
    stopGame();
    // The random outfit picks either body; a few seeds show both.
    std::set<int> bodies;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        stopGame();
        for (const auto& entry : std::filesystem::directory_iterator(dataDir()))
            std::filesystem::remove_all(entry.path());  // a first start each time
        useSeed(seed);
        ASSERT_EQ(playScript(R"(
wait-until screen "Empty Screen"
click "Welcome Close Button"
wait-until screen "Start Screen"
click "Start Game Button"
wait-until screen "Character Creator Screen"
click "Random Outfit Button"
type "Name Input" "Ann"
click "Create Racer Button"
wait-until screen "Countdown Screen"
quit
)"),
                  "")
            << seed;
        const PlayerAttributes& shown =
            *gc().previewRacer_creation->getComponent<PlayerAttributes>();
        const std::string id =
            RacerIdList(session().prefs(), RacerIdList::PLAYABLE_RACER_MEMORY).read().back();
        auto stored = gc().racerStore().loadRacer(id, RACE_EVENT_100M, "Player", false, false);
        ASSERT_TRUE(stored);
        const PlayerAttributes& made = *stored->getComponent<PlayerAttributes>();
        EXPECT_EQ(made.dummyMeshNumber, shown.dummyMeshNumber) << seed;
        EXPECT_EQ(made.topMeshNumber, shown.topMeshNumber) << seed;
        EXPECT_EQ(made.dummyRGB, shown.dummyRGB) << seed;
        bodies.insert(shown.dummyMeshNumber);
    }
    EXPECT_EQ(bodies.size(), 2u) << "the seeds never showed the second body";
}

TEST_F(PlayedPathsTest, AScriptPicksTheRacerAndTheGhostByName) {
    rememberRacers(true);
    const std::string failure = playScript(std::string(TO_SETUP) + R"(
click "Racer Button Bob"
click "Ghost Button Ann"
click "Start Race Button"
wait-until race-status 3 10
quit
)");
    ASSERT_EQ(failure, "");
    std::set<std::string> field;
    for (const auto& racer : gc().racers)
        field.insert(racer->tag() + " " + racer->getComponent<PlayerAttributes>()->racerName);
    EXPECT_TRUE(field.contains("Player Bob")) << testing::PrintToString(field);
    EXPECT_TRUE(field.contains("Ghost Ann")) << testing::PrintToString(field);
    EXPECT_FALSE(field.contains("Player Ann")) << testing::PrintToString(field);
}

}  // namespace
}  // namespace game
