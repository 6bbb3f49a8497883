/*
 * Tests the tips window and the tooltip, which share one GlobalController with the unlock manager.
 * A tip test calls a show method and compares the controller's flag, the stored preference and the
 * window's texts. The tooltip tests for unlocks write the manager's fields by hand, call
 * showUnlockReq and read the text built from them. Following the pointer, leaving with a screen
 * and timed hiding are checked after running frames, since they depend on the world moving on.
 */
#include <gtest/gtest.h>

#include "tests/support/sdl_event.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progression/unlock_manager.h"
#include "game/race/race_event.h"
#include "game/shell/global_controller.h"
#include "game/ui/tips_manager.h"
#include "game/ui/tooltip_controller.h"

namespace game {
namespace {

constexpr float FRAME = 1.0f / 60.0f;
// The first-race tip is expected to show these, the texts the widgets hold before any tip has
// opened, rather than constants of TipsManager.
constexpr const char* AUTHORED_HEADER = "First race";
constexpr const char* AUTHORED_BODY0 = "Hold L and R";
constexpr const char* AUTHORED_BODY1 = "Keep a rhythm";

/// A bare world with a GlobalController (inactive: its start-up is not under test), the tips
/// window with authored first-race content, the tooltip and the unlock manager it reads.
class TipsAndTooltipsTest : public ::testing::Test {
  protected:
    TipsAndTooltipsTest() {
        world.services.prefs = &prefs;
        world.services.log = &log;
        world.services.input = &input;
        auto managers = world.scene.createObject("Managers");
        managers->setActive(false);
        gc = managers->addComponent<GlobalController>();

        tips = world.scene.createObject("Tips Manager")->addComponent<TipsManager>();
        tips->gc = gc;
        tips->TipsWindow = world.scene.createObject("Tips Window");
        tips->TipsWindow->setActive(false);
        tips->headerText = text("Header", AUTHORED_HEADER);
        tips->bodyText0 = text("Body 0", AUTHORED_BODY0);
        tips->bodyText1 = text("Body 1", AUTHORED_BODY1);
        tips->controlsButtonL = world.scene.createObject("L", tips->TipsWindow);
        tips->controlsButtonR = world.scene.createObject("R", tips->TipsWindow);
        gc->tipsManager = tips;

        unlocks = world.scene.createObject("Unlock Manager")->addComponent<UnlockManager>();
        unlocks->gc = gc;
        gc->unlockManager = unlocks;

        canvas = world.scene.createObject("Canvas");
        auto root = world.scene.createObject("Tooltip");
        // The root's RectTransform carries the position that follows the pointer, while the
        // background's carries the size fitted to the text.
        root->addComponent<engine::RectTransform>();
        auto box = world.scene.createObject("Tooltip Background", root);
        auto boxRect = box->addComponent<engine::RectTransform>();
        tooltip = root->addComponent<TooltipController>();
        tooltip->gc = gc;
        tooltip->backgroundImage = box->addComponent<engine::Image>();
        tooltip->backgroundRect = boxRect;
        auto label = world.scene.createObject("Tooltip Text", root);
        label->addComponent<engine::RectTransform>();
        tooltip->text = label->addComponent<engine::Text>();
        tooltip->text->fontSize = 20;
        tooltip->canvas = canvas;
        // Added to the text's preferred size in total, not per side: a text of 100 by 20 gets a
        // box of 110 by 26.
        tooltip->padding = {10.0f, 6.0f};
        world.runFrame(FRAME);  // the tooltip starts hidden
    }

    // Needs tips and its TipsWindow to be set already, as the new widget becomes a child of that
    // window.
    engine::Ref<engine::Text> text(const char* name, const char* content) {
        auto t = world.scene.createObject(name, tips->TipsWindow)->addComponent<engine::Text>();
        t->text = content;
        return t;
    }
    std::vector<std::string> windowTexts() const {
        return {tips->headerText->text, tips->bodyText0->text, tips->bodyText1->text};
    }

    engine::PreferenceStore prefs = engine::PreferenceStore::inMemory();
    engine::Log log;
    engine::Input input;
    engine::World world;
    engine::Ref<GlobalController> gc;
    engine::Ref<TipsManager> tips;
    engine::Ref<UnlockManager> unlocks;
    engine::Ref<engine::GameObject> canvas;
    engine::Ref<TooltipController> tooltip;
};

TEST_F(TipsAndTooltipsTest, EachTipSetsItsFlagStoresItAndOpensTheWindow) {
    // One row per tip. The pointer to member picks the flag in GlobalController that goes with the
    // show method, and key is the preference that must turn to 1 with it.
    struct Case {
        const char* name;
        std::function<void(TipsManager&)> show;
        bool GlobalController::*flag;
        const char* key;
        std::vector<std::string> texts;
        bool controlsShown;
    };
    const std::vector<std::string> authored{AUTHORED_HEADER, AUTHORED_BODY0, AUTHORED_BODY1};
    // This tip and the next use one body, so the second must be emptied; otherwise the first-race
    // text would remain under the new one.
    const std::vector<std::string> energy{std::string(TipsManager::TIPS_400M_HEADER),
                                          std::string(TipsManager::TIPS_400M_BODY), ""};
    const std::vector<std::string> ghosts{std::string(TipsManager::TIPS_LEADERBOARD_HEADER),
                                          std::string(TipsManager::TIPS_LEADERBOARD_BODY), ""};
    // In this order the first-race tip follows the others: it must bring back its own texts.
    const Case cases[] = {
        {"400m", &TipsManager::showTips_400m, &GlobalController::hasFirstRace_400m,
         "hasFirstRace_400m", energy, false},
        {"leaderboard", &TipsManager::showTips_leaderboard, &GlobalController::hasFirstLeaderboard,
         "hasFirstLeaderboard", ghosts, false},
        {"first race", &TipsManager::showTips_firstRace, &GlobalController::hasFirstRace,
         "hasFirstRace", authored, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE((*gc).*c.flag);
        EXPECT_FALSE(prefs.hasKey(c.key));

        c.show(*tips);

        EXPECT_TRUE((*gc).*c.flag);
        EXPECT_EQ(prefs.getInt(c.key), 1);
        EXPECT_TRUE(tips->TipsWindow->activeSelf());
        EXPECT_TRUE(tips->tipsShowing());
        EXPECT_EQ(windowTexts(), c.texts);
        EXPECT_EQ(tips->controlsButtonL->activeSelf(), c.controlsShown);
        EXPECT_EQ(tips->controlsButtonR->activeSelf(), c.controlsShown);

        tips->hide();
        EXPECT_FALSE(tips->TipsWindow->activeSelf());
        EXPECT_FALSE(tips->tipsShowing());
    }
    // The rows compare with the constants themselves and would follow a changed wording, so this
    // pins the header's literal text.
    EXPECT_TRUE(TipsManager::TIPS_400M_HEADER == "提示:");
}

TEST_F(TipsAndTooltipsTest, RequirementTextListsEveryEntry) {
    struct Case {
        std::vector<std::string> list;
        const char* expected;
    };
    // Each entry adds a line break, a dash and its text. No entries leave the heading alone, and
    // an empty entry still gets its line, so the list of three gives three lines.
    const Case cases[] = {
        {{}, "通过获取解锁:"},
        {{"200m: AVERAGE"}, "通过获取解锁:\n - 200m: AVERAGE"},
        {{"a", "", "c"}, "通过获取解锁:\n - a\n - \n - c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(TooltipController::formatListToUnlockText(c.list, false), c.expected);
        EXPECT_EQ(TooltipController::formatListToUnlockText(c.list, true), c.expected);
    }
}

TEST_F(TipsAndTooltipsTest, EventButtonsTellTheirRankOrWhatUnlocksThem) {
    // These values reach the different outcomes: 100m has a rank, 200m and 60m are open without
    // one, and 400m is locked with one requirement. The 7 below matches none of the four and must
    // show nothing.
    unlocks->unlocked_200m = true;
    unlocks->unlocked_400m = false;
    unlocks->unlocked_60m = true;
    unlocks->rank_100m = UnlockManager::RIVAL;
    unlocks->rank_200m = UnlockManager::NONE;
    unlocks->rank_60m = UnlockManager::NONE;
    unlocks->unlockReqList_400m = {"200m: AVERAGE"};
    struct Case {
        int raceEvent;
        bool shown;
        std::string text;  // when shown
    };
    const Case cases[] = {
        {RACE_EVENT_100M, true, unlocks->getCurrentRankString(RACE_EVENT_100M)},
        {RACE_EVENT_200M, false, ""},  // unlocked, no rank
        {RACE_EVENT_400M, true, "通过获取解锁:\n - 200m: AVERAGE"},
        {RACE_EVENT_60M, false, ""},  // unlocked, no rank
        {7, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raceEvent);
        // A marker text: a call that shows nothing must also leave the text alone, so the marker
        // has to survive it.
        tooltip->text->text = "before";
        tooltip->showUnlockReq(c.raceEvent);
        EXPECT_EQ(tooltip->shown(), c.shown);
        EXPECT_EQ(tooltip->text->text, c.shown ? c.text : "before");
        tooltip->hide();
    }
    // The expected rank comes from the unlock manager's own function, so an empty result there
    // could satisfy the text check unnoticed.
    ASSERT_FALSE(unlocks->getCurrentRankString(RACE_EVENT_100M).empty());

    // A rank in an unlocked event shows the rank, not the requirements.
    unlocks->rank_60m = UnlockManager::NOOB;
    tooltip->showUnlockReq(RACE_EVENT_60M);
    EXPECT_EQ(tooltip->text->text, unlocks->getCurrentRankString(RACE_EVENT_60M));
}

TEST_F(TipsAndTooltipsTest, NewRacerButtonTellsTheSlotsLeft) {
    unlocks->characterSlots = 2;
    unlocks->unlockReqList_characterSlot = {"100m: AVERAGE", "200m: AVERAGE", "400m: AVERAGE",
                                            "60m: AVERAGE"};
    // A name the tooltip does not know must not open it; the known name below shows the slots
    // left, a blank line and then the list.
    tooltip->showUnlockReq(std::string_view("Something Else"));
    EXPECT_FALSE(tooltip->shown());

    tooltip->showUnlockReq(UnlockManager::CHARACTER_SLOT);
    EXPECT_TRUE(tooltip->shown());
    EXPECT_EQ(tooltip->text->text,
              "槽: 2\n\n通过获取解锁:\n - 100m: AVERAGE\n - 200m: AVERAGE\n - 400m: AVERAGE\n - "
              "60m: AVERAGE");
}

TEST_F(TipsAndTooltipsTest, TooltipFitsItsTextAndFollowsThePointer) {
    EXPECT_FALSE(tooltip->shown());
    EXPECT_EQ(tooltip->text->text, "Example Text");

    tooltip->setText("设置者 dev");
    const glm::vec2 size = tooltip->text->preferredSize();
    ASSERT_GT(size.x, 0.0f);
    EXPECT_EQ(tooltip->backgroundRect->sizeDelta(), size + glm::vec2(10.0f, 6.0f));
    // size.x + 10 is the width of the box for the shorter text, so the next check holds only if
    // setText fits the box anew.
    tooltip->setText("a much longer text than before");
    EXPECT_GT(tooltip->backgroundRect->sizeDelta().x, size.x + 10.0f);

    // The pointer position is divided by the canvas scale: 300 / 0.5 = 600 and 100 / 0.5 = 200.
    canvas->transform().localScale = glm::vec3(0.5f, 0.5f, 1.0f);
    input.handleSdlEvent(sdl_test::pointerMotion(input, {300.0f, 100.0f}));
    world.runFrame(FRAME);
    EXPECT_EQ(tooltip->getComponent<engine::RectTransform>()->anchoredPosition(),
              glm::vec2(600.0f, 200.0f));
}

TEST_F(TipsAndTooltipsTest, TheTooltipUnderThePointerNeverTakesItsHover) {
    // Made as any image and text are, hit targets; shown, the pointer goes through them to the
    // control the tooltip describes, so that control keeps its hover and the tooltip stays.
    tooltip->setText("Downloaded!");
    tooltip->show(3.0f);
    world.runFrame(FRAME);
    EXPECT_TRUE(tooltip->shown());
    // Both graphics need the flag off, since either one left on could catch the pointer.
    EXPECT_FALSE(tooltip->backgroundImage->raycastTarget);
    EXPECT_FALSE(tooltip->text->raycastTarget);
}

TEST_F(TipsAndTooltipsTest, TooltipGoesWithItsScreen) {
    tooltip->screen = world.scene.createObject("Setup Screen");
    // Without a time limit, nothing but the screen going away can close the tooltip in this test.
    tooltip->show(TooltipController::NO_HIDE);
    world.runFrame(FRAME);
    EXPECT_TRUE(tooltip->shown());

    // Its control went off with the screen and never saw the pointer leave.
    tooltip->screen->setActive(false);
    world.runFrame(FRAME);
    EXPECT_FALSE(tooltip->shown());
}

TEST_F(TipsAndTooltipsTest, TimedShowsHideOnTheirOwnClock) {
    // -1 keeps it until hidden.
    tooltip->show(TooltipController::NO_HIDE);
    world.runFrames(600, FRAME);
    EXPECT_TRUE(tooltip->shown());
    tooltip->hide();
    EXPECT_FALSE(tooltip->shown());

    // Shown for 3 s, shown again 2 s later: the first wait still ends at 3 s.
    tooltip->show(3.0f);
    world.runFrames(120, FRAME);
    EXPECT_TRUE(tooltip->shown());
    tooltip->show(3.0f);
    world.runFrames(50, FRAME);
    EXPECT_TRUE(tooltip->shown());
    // Counted from the first show this ends at frame 185, about 3.1 seconds, but only 65 frames
    // after the second. So a repeated show does not restart the wait; the check before it, at
    // frame 170 or about 2.8 seconds, is still inside it.
    world.runFrames(15, FRAME);
    EXPECT_FALSE(tooltip->shown());
}

}  // namespace
}  // namespace game
