/*
 * Checks the setup manager's bot count and race event selection on the shared setup-screen
 * fixture. The selected event is held by both the manager and the GlobalController, so the tests
 * compare the two copies, along with what follows from a change: the ghost list, the pointer and
 * the camera.
 */
#include "game/ui/setup_manager.h"

#include <gtest/gtest.h>

#include "tests/game/ui/setup_fixture.h"

namespace game::testing {
namespace {

TEST_F(SetupScreenTest, InitShowsSevenBotsAndThe100mWithoutMovingTheCamera) {
    // Both copies start on the 400m, so finding the 100m afterwards proves that init changed them.
    // The pointer objects stay unset here, which init has to tolerate.
    setup->selectedRaceEvent = RACE_EVENT_400M;
    gc->selectedRaceEvent = RACE_EVENT_400M;

    setup->init(false);

    EXPECT_EQ(setup->botCount, 7);
    EXPECT_EQ(setup->botCountText->text, "7");
    EXPECT_EQ(setup->selectedRaceEvent, RACE_EVENT_100M);
    EXPECT_EQ(gc->selectedRaceEvent, RACE_EVENT_100M);
    EXPECT_FALSE(camera->referenceObject);
    // The event change rebuilt the ghost list.
    EXPECT_EQ(ghost->sourceMemory, "SAVED RACER IDS");
    EXPECT_EQ(ghost->maxSelectable, 7);
}

TEST_F(SetupScreenTest, BotCountStaysWithinZeroAndItsMaximum) {
    struct Case {
        int count, max, n, expected;
    };
    // A step that would leave the range is refused whole, not clamped: from 0 with a maximum of 4,
    // adding 7 leaves 0 rather than 4. Landing exactly on a bound is accepted, as in 2 - 2 = 0
    // with a maximum of 0.
    const Case cases[] = {
        {0, 7, 7, 7},  {7, 7, 1, 7}, {0, 7, -1, 0}, {3, 7, 2, 5},
        {7, 7, -7, 0}, {0, 4, 7, 0}, {4, 4, 0, 4},  {2, 0, -2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " + " << c.n << " max " << c.max);
        setup->botCount = c.count;
        setup->botCount_max = c.max;
        setup->botCountText->text = "unchanged";

        setup->incrementBotCount(c.n);

        EXPECT_EQ(setup->botCount, c.expected);
        // The text tells an accepted step from a refused one where the count cannot: 4 + 0
        // rewrites it as "4", while 7 + 1 leaves "unchanged".
        const bool taken = c.count + c.n >= 0 && c.count + c.n <= c.max;
        EXPECT_EQ(setup->botCountText->text, taken ? std::to_string(c.expected) : "unchanged");
    }
}

TEST_F(SetupScreenTest, ChoosingAnEventMovesPointerAndCamera) {
    setup->pointer = world.scene.createObject("Pointer");
    setup->pointerPos_60m = world.scene.createObject("Pointer 60m");
    setup->pointerPos_100m = world.scene.createObject("Pointer 100m");
    setup->pointerPos_200m = world.scene.createObject("Pointer 200m");
    setup->pointerPos_400m = world.scene.createObject("Pointer 400m");
    // Only this marker is given a position, so a pointer at (120, 40) must have been placed from
    // the 200m marker.
    setup->pointerPos_200m->transform().setPosition({120.0f, 40.0f, 0.0f});

    setup->setSelectedRaceEvent(RACE_EVENT_200M);

    EXPECT_EQ(setup->selectedRaceEvent, RACE_EVENT_200M);
    EXPECT_EQ(gc->selectedRaceEvent, RACE_EVENT_200M);
    EXPECT_EQ(setup->pointer->transform().position(), glm::vec3(120.0f, 40.0f, 0.0f));
    EXPECT_EQ(camera->referenceObject, markers[RACE_EVENT_200M]);
    EXPECT_EQ(camera->mode, CameraController::STATIONARY);

    // An id that is no event changes nothing.
    setup->setSelectedRaceEvent(7);
    EXPECT_EQ(setup->selectedRaceEvent, RACE_EVENT_200M);
    EXPECT_EQ(gc->selectedRaceEvent, RACE_EVENT_200M);
    EXPECT_TRUE(recorder->contains(engine::LogLevel::warn, "7"));
}

}  // namespace
}  // namespace game::testing
