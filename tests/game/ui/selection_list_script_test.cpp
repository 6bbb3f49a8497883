/*
 * Covers the racer lists of the setup screen: init reads ':'-joined ids from the store and makes
 * buttons for the racers it can read, and later calls add, select, remove or clear them. Selecting
 * ghosts also moves the bot limits in setup. State lies partly in the list's id and selection
 * fields and partly in the grid's child objects, which are destroyed only at the end of a frame,
 * so some checks differ before and after runFrame.
 */
#include "game/ui/selection_list_script.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "game/ui/tooltip_controller.h"
#include "tests/game/ui/setup_fixture.h"

namespace game::testing {
namespace {

constexpr float FRAME = 1.0f / 60.0f;

class SelectionListTest : public SetupScreenTest {
  protected:
    // Stores records only and no id lists, so a racer appears in a list only when a test names it
    // there or adds it. Times are by event, -1 meaning none: index 1 is the 100m, index 2 the
    // 200m.
    SelectionListTest() {
        storeRacer("Ann_dev_000000001", "Ann", {-1, 10.5f, -1, -1});
        storeRacer("Bob_dev_000000002", "Bob", {-1, 9.8f, 20.25f, -1});
        storeRacer("Cat_x_000000003", "Cat", {-1, -1, -1, -1});
        prefs.setString("Bad_x_000000004", "Bad:not:a:racer:record");
    }
};

TEST_F(SelectionListTest, InitShowsTheStoredRacers) {
    struct Case {
        const char* stored;  // nullptr: key absent
        bool ghostList;
        int raceEvent;
        std::vector<std::string> shown;  // display order
    };
    // In these cases the buttons stand in the reverse of the stored order: Ann:Bob is shown as
    // Bob, Ann. In the ghost cases Cat drops out for the 100m, and Ann as well for the 200m, since
    // only Bob has a time there.
    const Case cases[] = {
        {nullptr, false, RACE_EVENT_100M, {}},
        {"", false, RACE_EVENT_100M, {}},
        {"Ann_dev_000000001:Bob_dev_000000002",
         false,
         RACE_EVENT_100M,
         {"Bob_dev_000000002", "Ann_dev_000000001"}},
        // Unreadable and missing records, empty pieces and repeats are passed over.
        {"Ann_dev_000000001:Bad_x_000000004::Gone_x_000000005:Ann_dev_000000001:Cat_x_000000003",
         false,
         RACE_EVENT_100M,
         {"Cat_x_000000003", "Ann_dev_000000001"}},
        // The ghost list leaves out racers without a time in the event.
        {"Ann_dev_000000001:Bob_dev_000000002:Cat_x_000000003",
         true,
         RACE_EVENT_100M,
         {"Bob_dev_000000002", "Ann_dev_000000001"}},
        {"Ann_dev_000000001:Bob_dev_000000002:Cat_x_000000003",
         true,
         RACE_EVENT_200M,
         {"Bob_dev_000000002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "<absent>");
        std::string_view key = c.ghostList ? GlobalController::SAVED_RACER_MEMORY
                                           : GlobalController::PLAYABLE_RACER_MEMORY;
        // The key is removed first because an earlier case may have set it; otherwise the absent
        // case would read that value.
        prefs.deleteKey(key);
        if (c.stored)
            prefs.setString(key, c.stored);

        c.ghostList ? initGhostList(c.raceEvent) : initPlayerList(c.raceEvent);
        const auto& list = c.ghostList ? *ghost : *player;

        EXPECT_EQ(shownIDs(list), c.shown);
        EXPECT_EQ(list.numSelected, 0);
        EXPECT_TRUE(list.selectedButtonIDs.empty());
        world.runFrame(FRAME);  // the previous case's buttons go
        EXPECT_EQ(list.buttons().size(), c.shown.size());
    }
    // Checked once after the loop, as the recorder keeps the warnings of all cases. Both the
    // unreadable record and the missing one are reported by id.
    EXPECT_TRUE(recorder->contains(engine::LogLevel::warn, "Bad_x_000000004"));
    EXPECT_TRUE(recorder->contains(engine::LogLevel::warn, "Gone_x_000000005"));
    // The new-racer button survives every rebuild.
    EXPECT_TRUE(gc->newRacerButton);
    // This button shares the grid with the racers' buttons, so a rebuild that emptied the whole
    // grid would lose it.
    EXPECT_EQ(gc->newRacerButton->parent(), playerGrid);
}

TEST_F(SelectionListTest, ButtonsShowNameTimeAndListColour) {
    prefs.setString("PLAYABLE RACER IDS", "Bob_dev_000000002:Cat_x_000000003");
    initPlayerList();
    // Set to a wrong value on purpose: the 7 further down then proves that building the ghost
    // list, with nothing selected, resets the limit.
    setup->botCount_max = 3;
    prefs.setString("SAVED RACER IDS", "Bob_dev_000000002");
    initGhostList();
    EXPECT_EQ(setup->botCount_max, 7);

    const auto bob = player->getButton("Bob_dev_000000002");
    ASSERT_TRUE(bob);
    EXPECT_EQ(childText(bob, "NameText"), "Bob");
    // Times are shown with three decimals, so 9.8 becomes 9.800; a racer without a time shows
    // "--".
    EXPECT_EQ(childText(bob, "TimeText"), "9.800");
    const auto script = bob->getComponent<SelectionButtonScript>();
    // These match the pieces of the id: Bob is the first part of Bob_dev_000000002 and dev the
    // middle one.
    EXPECT_EQ(script->displayName, "dev");
    EXPECT_EQ(script->racerName, "Bob");
    EXPECT_EQ(childText(player->getButton("Cat_x_000000003"), "TimeText"), "--");
    // The expected colours are written in 0 to 255 and divided by 255, since the image holds them
    // as 0 to 1.
    EXPECT_EQ(bob->getComponent<engine::Image>()->color,
              glm::vec4(250.0f, 196.0f, 192.0f, 255.0f) / 255.0f);
    EXPECT_EQ(ghost->getButton("Bob_dev_000000002")->getComponent<engine::Image>()->color,
              glm::vec4(207.0f, 255.0f, 236.0f, 255.0f) / 255.0f);
    // Ann has a record in the store, but the id list does not name her, so she gets no button.
    EXPECT_FALSE(player->getButton("Ann_dev_000000001"));

    // Another event rewrites the times and keeps the order.
    player->setForEvent(RACE_EVENT_200M);
    EXPECT_EQ(childText(bob, "TimeText"), "20.250");
    EXPECT_EQ(shownIDs(*player),
              (std::vector<std::string>{"Cat_x_000000003", "Bob_dev_000000002"}));
}

TEST_F(SelectionListTest, AddedButtonsArePlacedByTime) {
    // No id list is stored here, so the list begins empty and only addButton fills it.
    initPlayerList();
    storeRacer("Dan_x_000000006", "Dan", {-1, 12.0f, -1, -1});
    storeRacer("Eve_x_000000007", "Eve", {-1, 9.0f, -1, -1});
    const glm::u8vec4 colour = SelectionButtonScript::playerButtonColor;
    player->addButton("Ann_dev_000000001", RACE_EVENT_100M, colour);  // 10.5
    player->addButton("Dan_x_000000006", RACE_EVENT_100M, colour);    // 12, stays behind
    player->addButton("Eve_x_000000007", RACE_EVENT_100M, colour);    // 9, before Ann
    player->addButton("Cat_x_000000003", RACE_EVENT_100M, colour);    // none: k = 0 (Ann), in front

    // Ann stands alone, Dan's 12 goes behind her 10.5, Eve's 9 goes before her, and Cat, who has
    // no time, ends up in front of all.
    EXPECT_EQ(shownIDs(*player),
              (std::vector<std::string>{"Cat_x_000000003", "Eve_x_000000007", "Ann_dev_000000001",
                                        "Dan_x_000000006"}));
    // buttonIDs keeps the order of adding, not the order on screen, so it must not be read as the
    // display order after addButton.
    EXPECT_EQ(player->buttonIDs, (std::vector<std::string>{"Ann_dev_000000001", "Dan_x_000000006",
                                                           "Eve_x_000000007", "Cat_x_000000003"}));
    // The new-racer button keeps its place in front.
    EXPECT_EQ(playerGrid->child(0), gc->newRacerButton);
    EXPECT_TRUE(recorder->contains("添加按钮"));

    // A racer whose record does not parse gets no button.
    EXPECT_FALSE(player->addButton("Bad_x_000000004", RACE_EVENT_100M, colour));
    // The failed call returned an empty Ref and must not leave its id behind in the list.
    EXPECT_EQ(player->buttonIDs.size(), 4u);
    EXPECT_TRUE(recorder->contains(engine::LogLevel::warn, "Bad_x_000000004"));
}

TEST_F(SelectionListTest, PlayerListReplacesItsSelection) {
    prefs.setString("PLAYABLE RACER IDS", "Ann_dev_000000001:Bob_dev_000000002");
    initPlayerList();
    const auto ann = player->getButtonScript("Ann_dev_000000001");
    const auto bob = player->getButtonScript("Bob_dev_000000002");
    const glm::vec4 base = ann->getComponent<engine::Image>()->color;

    // Clicking goes through the button copied from the template.
    ASSERT_TRUE(ann->getComponent<engine::Button>()->click());
    EXPECT_TRUE(ann->selected);
    // Scaled up to 0 to 255; the tolerance of 1 leaves room for rounding in the tinted colour.
    const glm::vec4 selected = ann->getComponent<engine::Image>()->color * 255.0f;
    EXPECT_NEAR(selected.r, 250.0f, 1.0f);
    EXPECT_NEAR(selected.g, 88.0f, 1.0f);
    EXPECT_NEAR(selected.b, 76.0f, 1.0f);

    // The player list holds one selection at a time, so choosing Bob lets Ann go and the count
    // stays 1 instead of reaching 2.
    bob->toggle();
    EXPECT_FALSE(ann->selected);
    EXPECT_TRUE(bob->selected);
    EXPECT_EQ(player->numSelected, 1);
    EXPECT_EQ(player->selectedButtonIDs, std::vector<std::string>{"Bob_dev_000000002"});
    // Letting a button go must bring its earlier colour back, or repeated toggling would slowly
    // change it.
    const glm::vec4 back = ann->getComponent<engine::Image>()->color;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(back[i], base[i], 1e-5f);

    // The minimum is 0: the selected racer can be let go.
    bob->toggle();
    EXPECT_FALSE(bob->selected);
    EXPECT_EQ(player->numSelected, 0);
}

TEST_F(SelectionListTest, ThePreviewRacerShowsOnlyWhileAPlayerIsChosen) {
    prefs.setString("PLAYABLE RACER IDS", "Ann_dev_000000001:Bob_dev_000000002");
    initPlayerList();
    player->previewRacer = world.scene.createObject("Preview Racer");
    player->previewRacer->setActive(false);
    const auto ann = player->getButtonScript("Ann_dev_000000001");
    const auto bob = player->getButtonScript("Bob_dev_000000002");

    struct Step {
        engine::Ref<SelectionButtonScript> pressed;
        bool shown;
    };
    // Bob's first press replaces Ann, so the preview stays; his second press leaves nobody chosen
    // and hides it; Ann's press shows it again.
    const Step steps[] = {{ann, true}, {bob, true}, {bob, false}, {ann, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pressed->id);
        s.pressed->toggle();
        EXPECT_EQ(player->previewRacer->activeSelf(), s.shown);
    }
}

TEST_F(SelectionListTest, PointingAtAButtonTellsWhoMadeTheRacer) {
    prefs.setString("PLAYABLE RACER IDS", "Ann_dev_000000001:Cat_x_000000003");
    initPlayerList();
    const auto ann = player->getButton("Ann_dev_000000001");
    // Without a tooltip nothing happens.
    ann->getComponent<engine::PointerEvents>()->handlePointerEnter(engine::PointerEvent{});

    auto tooltipObject = world.scene.createObject("Tooltip");
    auto tooltip = tooltipObject->addComponent<TooltipController>();
    tooltip->text =
        world.scene.createObject("Tooltip Text", tooltipObject)->addComponent<engine::Text>();
    player->ttc = tooltip;
    world.runFrame(FRAME);  // sized and hidden at start
    ASSERT_FALSE(tooltip->shown());

    ann->getComponent<engine::PointerEvents>()->handlePointerEnter(engine::PointerEvent{});
    EXPECT_TRUE(tooltip->shown());
    EXPECT_EQ(tooltip->text->text, "设置者 dev");
    ann->getComponent<engine::PointerEvents>()->handlePointerExit(engine::PointerEvent{});
    EXPECT_FALSE(tooltip->shown());

    // A button destroyed under the pointer never sees it leave: the tooltip goes by itself.
    player->getButtonScript("Cat_x_000000003")->showTooltip();
    EXPECT_EQ(tooltip->text->text, "设置者 x");
    // 170 frames are about 2.83 seconds and 185 are about 3.08, so the tooltip has to hide itself
    // between those two times.
    world.runFrames(170, FRAME);
    EXPECT_TRUE(tooltip->shown());
    world.runFrames(15, FRAME);
    EXPECT_FALSE(tooltip->shown());
}

TEST_F(SelectionListTest, GhostSelectionsLeaveRoomForBots) {
    std::string stored;
    // Eight ghosts are one more than the seven places, which lets the test reach the limit. Each
    // needs a 100m time, or the ghost list would leave it out.
    for (int i = 0; i < 8; ++i) {
        const std::string id = "G" + std::to_string(i) + "_x_00000000" + std::to_string(i);
        storeRacer(id, "G", {-1, 10.0f + static_cast<float>(i), -1, -1});
        stored += (i ? ":" : "") + id;
    }
    prefs.setString("SAVED RACER IDS", stored);
    setup->init(false);  // seven bots, the ghost list built for the 100m
    const auto buttons = ghost->buttons();
    ASSERT_EQ(buttons.size(), 8u);

    for (int i = 0; i < 3; ++i)
        buttons[i]->toggle();
    // Three ghosts leave 7 - 3 = 4 places, so the limit falls to 4 and the count of seven bots is
    // cut with it.
    EXPECT_EQ(setup->botCount, 4);
    EXPECT_EQ(setup->botCount_max, 4);
    EXPECT_EQ(setup->botCountText->text, "4");
    // This button was selected, so toggling lets it go: the limit rises to 5 but the bot count
    // stays at 4. The count is pulled down by the limit and never pushed back up by it here.
    buttons[1]->toggle();
    EXPECT_EQ(setup->botCount_max, 5);
    EXPECT_EQ(setup->botCount, 4);

    // toggle(true) asks for the selected state instead of flipping it, so the two ghosts already
    // chosen stay chosen. Five more fill the seven places and the eighth request is refused.
    for (int i = 0; i < 8; ++i)
        buttons[i]->toggle(true);
    EXPECT_EQ(ghost->numSelected, 7);
    EXPECT_FALSE(buttons[7]->selected);
    EXPECT_EQ(setup->botCount_max, 0);
    EXPECT_EQ(setup->botCount, 0);

    ghost->toggleAllOff();
    EXPECT_EQ(ghost->numSelected, 0);
    EXPECT_TRUE(ghost->selectedButtonIDs.empty());
    // With no ghost left selected the limit returns to its full seven.
    EXPECT_EQ(setup->botCount_max, 7);
}

TEST_F(SelectionListTest, RemovedAndClearedButtonsGoAtTheEndOfTheFrame) {
    prefs.setString("PLAYABLE RACER IDS", "Ann_dev_000000001:Bob_dev_000000002:Cat_x_000000003");
    initPlayerList();
    player->getButtonScript("Ann_dev_000000001")->toggle();

    player->removeButton("Ann_dev_000000001");
    // Still found until the frame ends; the selection is left as it was.
    EXPECT_TRUE(player->getButton("Ann_dev_000000001"));
    // removeButton does not touch the selection, so a caller that removes a selected racer has to
    // let it go first.
    EXPECT_EQ(player->numSelected, 1);
    world.runFrame(FRAME);
    EXPECT_FALSE(player->getButton("Ann_dev_000000001"));
    // After init the ids stand in display order, unlike after addButton; removing Ann leaves the
    // others' order as it was.
    EXPECT_EQ(player->buttonIDs,
              (std::vector<std::string>{"Cat_x_000000003", "Bob_dev_000000002"}));
    // getFirst means the first racer: the new-racer button is in front of it in the grid but is
    // passed over, and with no racers left the result is empty.
    EXPECT_EQ(player->getFirst(), player->getButton("Cat_x_000000003"));

    player->clear();
    world.runFrame(FRAME);
    EXPECT_TRUE(player->buttons().empty());
    EXPECT_FALSE(player->getFirst());
    EXPECT_TRUE(player->buttonIDs.empty());
    EXPECT_EQ(player->numSelected, 1);  // clear leaves the count to init
    // The one child left is the new-racer button, which clear spares.
    EXPECT_EQ(playerGrid->childCount(), 1u);
}

}  // namespace
}  // namespace game::testing
