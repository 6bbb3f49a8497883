/*
 * Deletes racers through the delete dialog and checks the buttons, the stored id lists, the racer
 * records and the character slots afterwards. The player list and the ghost list share one
 * preference store and point to the same dialog. Opening it from a button marks that racer's
 * button in both lists; confirming removes the player's button, and the ghost's too if the toggle
 * is on. A racer's record outlives a deletion for as long as the other list still names it.
 */
#include "game/ui/delete_dialog_controller.h"

#include <gtest/gtest.h>

#include "tests/support/sdl_event.h"

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "game/progression/unlock_manager.h"
#include "game/racer/racer_id_list.h"
#include "tests/game/ui/setup_fixture.h"

namespace game::testing {
namespace {

constexpr float FRAME = 1.0f / 60.0f;
// The stored id lists join their ids with colons, so an id must not contain one.
const std::string ANN = "Ann_dev_000000001";
const std::string BOB = "Bob_dev_000000002";
const std::string CAT = "Cat_x_000000003";

/// Ann, Bob and Cat are playable; Bob and Cat are saved ghosts with a 100m time, Ann has
/// none. Each has its four paths-for-event records in the store.
class DeleteDialogTest : public SetupScreenTest {
  protected:
    DeleteDialogTest() {
        // The four times stand in event order, so the second is the 100m, and -1 means no time.
        // Records and id lists are stored before the two init calls, which build the lists from
        // them.
        storeRacerWithPaths(ANN, "Ann", {-1, -1, -1, -1});
        storeRacerWithPaths(BOB, "Bob", {-1, 9.8f, -1, -1});
        storeRacerWithPaths(CAT, "Cat", {-1, 11.0f, -1, -1});
        prefs.setString("PLAYABLE RACER IDS", ANN + ":" + BOB + ":" + CAT);
        prefs.setString("SAVED RACER IDS", BOB + ":" + CAT);
        initPlayerList();
        initGhostList();

        canvas = world.scene.createObject("Canvas");
        auto root = world.scene.createObject("Delete Dialog");
        root->addComponent<engine::RectTransform>();
        auto dialogObject = world.scene.createObject("Delete Dialog Controller");
        ddc = dialogObject->addComponent<DeleteDialogController>();
        // The links are set by hand and in both directions: the dialog needs the lists to delete
        // from, and the lists need the dialog to open it. All of it has to be in place before the
        // first frame runs the start code.
        ddc->gc = gc;
        ddc->root = root;
        ddc->canvas = canvas;
        ddc->list1 = player;
        ddc->list2 = ghost;
        ddc->deleteGhostToggle =
            world.scene.createObject("Delete Ghost Toggle")->addComponent<engine::Toggle>();
        player->ddc = ddc;
        ghost->ddc = ddc;

        unlocks = world.scene.createObject("Unlock Manager")->addComponent<UnlockManager>();
        unlocks->gc = gc;
        gc->unlockManager = unlocks;
        world.runFrame(FRAME);  // the dialog hides itself at start
    }

    // True if the racer's own record or any of its paths records is left. A false result therefore
    // proves that all of them are gone, while a true one may rest on a single key.
    bool stored(const std::string& id) const {
        if (prefs.hasKey(id))
            return true;
        for (int event = 0; event < RACE_EVENT_COUNT; ++event) {
            if (prefs.hasKey(RacerStore::pathsKey(id, event)))
                return true;
        }
        return false;
    }
    // Reads the ids back from the store, so the tests see what was saved and not what a list holds
    // in memory.
    std::vector<std::string> storedIDs(std::string_view key) {
        return RacerIdList(prefs, key).ids();
    }
    // Stands for the user's confirmation. The toggle is set first because deleteRacer reads it,
    // and a frame is run before the test looks at the result.
    void confirm(bool alsoGhost) {
        ddc->deleteGhostToggle->setIsOn(alsoGhost);
        ddc->deleteRacer();
        world.runFrame(FRAME);
    }

    engine::Ref<engine::GameObject> canvas;
    engine::Ref<DeleteDialogController> ddc;
    engine::Ref<UnlockManager> unlocks;
};

TEST_F(DeleteDialogTest, OpensBelowThePointerInCanvasUnits) {
    struct Case {
        glm::vec2 pointer;
        float scale;
        glm::vec2 anchored;
    };
    // The pointer is divided by the canvas scale, then 270 is taken from y. For (400, 300) at
    // scale 0.5 that gives 800 and 600 - 270 = 330; at scale 1 it gives 400 and 30.
    const Case cases[] = {
        {{400.0f, 300.0f}, 0.5f, {800.0f, 330.0f}},
        {{400.0f, 300.0f}, 1.0f, {400.0f, 30.0f}},
        {{960.0f, 540.0f}, 2.0f, {480.0f, 0.0f}},
        {{0.0f, 0.0f}, 1.0f, {0.0f, -270.0f}},
    };
    EXPECT_FALSE(ddc->shown());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pointer.x << "," << c.pointer.y << " s " << c.scale);
        input.handleSdlEvent(sdl_test::pointerMotion(input, c.pointer));
        // The scale is set before the dialog opens, because the position is worked out at that
        // moment.
        canvas->transform().localScale = glm::vec3(c.scale, c.scale, 1.0f);
        player->getButtonScript(BOB)->showDeleteDialog();
        EXPECT_TRUE(ddc->shown());
        const glm::vec2 at = ddc->root->getComponent<engine::RectTransform>()->anchoredPosition();
        EXPECT_FLOAT_EQ(at.x, c.anchored.x);
        EXPECT_FLOAT_EQ(at.y, c.anchored.y);
        ddc->hide();
        EXPECT_FALSE(ddc->shown());
    }
}

TEST_F(DeleteDialogTest, ConfirmingDeletesTheRacerFromListsAndStore) {
    // Bob is selected in both lists first, so the deletion also has to undo the selections and
    // their counts.
    player->getButtonScript(BOB)->toggle();
    ghost->getButtonScript(BOB)->toggle();
    ASSERT_EQ(ghost->numSelected, 1);
    // Starting from no free slot makes the one given back by the deletion show as 1.
    unlocks->characterSlots = 0;

    player->getButtonScript(BOB)->showDeleteDialog();
    // Opened from the player list, the dialog has still found the ghost button of the same racer.
    EXPECT_EQ(player->buttonToDelete, player->getButtonScript(BOB));
    EXPECT_EQ(ghost->buttonToDelete, ghost->getButtonScript(BOB));
    confirm(true);

    EXPECT_FALSE(ddc->shown());
    EXPECT_FALSE(player->getButton(BOB));
    EXPECT_FALSE(ghost->getButton(BOB));
    EXPECT_EQ(player->numSelected, 0);
    EXPECT_TRUE(player->selectedButtonIDs.empty());
    EXPECT_EQ(ghost->numSelected, 0);
    // With the only selected ghost gone, the limit for bots is back at 7.
    EXPECT_EQ(setup->botCount_max, 7);
    EXPECT_FALSE(stored(BOB));
    EXPECT_EQ(storedIDs("PLAYABLE RACER IDS"), (std::vector<std::string>{ANN, CAT}));
    EXPECT_EQ(storedIDs("SAVED RACER IDS"), std::vector<std::string>{CAT});
    EXPECT_TRUE(stored(ANN));
    EXPECT_TRUE(stored(CAT));
    EXPECT_EQ(unlocks->characterSlots, 1);

    // A second confirm of the same dialog deletes nothing and gives no second slot.
    ddc->deleteRacer();
    EXPECT_EQ(unlocks->characterSlots, 1);
    EXPECT_EQ(player->buttons().size(), 2u);
}

TEST_F(DeleteDialogTest, TheGhostToggleDecidesWhetherTheGhostStays) {
    struct Case {
        std::string id;
        bool alsoGhost;
        bool ghostButtonLeft;
        bool recordLeft;  // still listed as a ghost, the racer's record stays
    };
    const Case cases[] = {
        {BOB, true, false, false},
        {BOB, false, true, true},
        // Ann has no ghost button: the toggle finds nothing to take from the ghost list.
        {ANN, true, false, false},
        {ANN, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + (c.alsoGhost ? " with ghost" : " without ghost"));
        // Earlier cases deleted Ann or Bob, so both are stored again and the lists rebuilt. Cat is
        // never deleted here and keeps its record from the constructor.
        storeRacerWithPaths(ANN, "Ann", {-1, -1, -1, -1});
        storeRacerWithPaths(BOB, "Bob", {-1, 9.8f, -1, -1});
        prefs.setString("PLAYABLE RACER IDS", ANN + ":" + BOB + ":" + CAT);
        prefs.setString("SAVED RACER IDS", BOB + ":" + CAT);
        initPlayerList();
        initGhostList();
        world.runFrame(FRAME);
        const std::vector<std::string> ghostsBefore = shownIDs(*ghost);

        player->getButtonScript(c.id)->showDeleteDialog();
        confirm(c.alsoGhost);

        EXPECT_FALSE(player->getButton(c.id));
        EXPECT_EQ(static_cast<bool>(ghost->getButton(c.id)), c.ghostButtonLeft);
        // With the toggle off Bob stays listed as a ghost and keeps his record. Ann was only
        // playable, so hers goes either way.
        EXPECT_EQ(stored(c.id), c.recordLeft);
        EXPECT_FALSE(RacerIdList(prefs, "PLAYABLE RACER IDS").contains(c.id));
        // The saved list has to agree with the buttons, or a deleted ghost would come back when
        // the list is next built.
        EXPECT_EQ(RacerIdList(prefs, "SAVED RACER IDS").contains(c.id), c.ghostButtonLeft);
        if (c.id == ANN) {
            EXPECT_EQ(shownIDs(*ghost), ghostsBefore);
        }
    }
}

TEST_F(DeleteDialogTest, TheLastRacerOfAListCannotBeDeleted) {
    prefs.setString("PLAYABLE RACER IDS", ANN);
    initPlayerList();
    world.runFrame(FRAME);
    ASSERT_EQ(player->buttonIDs.size(), 1u);

    player->getButtonScript(ANN)->showDeleteDialog();

    EXPECT_FALSE(ddc->shown());
    // The refusal comes before anything is marked, so a later confirm would find no button to
    // delete.
    EXPECT_FALSE(player->buttonToDelete);
    EXPECT_TRUE(player->getButton(ANN));
    EXPECT_TRUE(stored(ANN));
}

TEST_F(DeleteDialogTest, WithoutADialogTheButtonGoesAtOnce) {
    // Without a dialog there is no confirm step: showDeleteDialog itself removes the button, and
    // only from the list it belongs to.
    ghost->ddc = {};
    ghost->getButtonScript(CAT)->toggle();

    ghost->getButtonScript(CAT)->showDeleteDialog();
    world.runFrame(FRAME);

    EXPECT_FALSE(ghost->getButton(CAT));
    EXPECT_EQ(ghost->numSelected, 0);
    EXPECT_EQ(storedIDs("SAVED RACER IDS"), std::vector<std::string>{BOB});
    // Cat is still playable, so its record stays for the player list.
    EXPECT_TRUE(stored(CAT));
    EXPECT_TRUE(player->getButton(CAT));
}

TEST_F(DeleteDialogTest, TheDeleteControlOfAButtonOpensTheDialog) {
    const auto del = player->getButton(BOB)->findChild("Delete Button");
    ASSERT_TRUE(del);
    // Clicks the control inside the button as a user would, where the other tests call
    // showDeleteDialog directly.
    ASSERT_TRUE(del->getComponent<engine::Button>()->click());
    EXPECT_TRUE(ddc->shown());
    EXPECT_EQ(player->buttonToDelete, player->getButtonScript(BOB));
    // The delete control is not the button's own click: Bob is not selected by it.
    EXPECT_FALSE(player->getButtonScript(BOB)->selected);
}

}  // namespace
}  // namespace game::testing
