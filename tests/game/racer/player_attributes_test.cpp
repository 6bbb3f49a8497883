/*
 * Exercises how a racer's attributes are drawn, defaulted, copied and applied to its scene object.
 * Racers come from the factory's template in a world with a fixed seed, so random draws repeat
 * from run to run. The setters take a mode such as RANDOM, DEFAULT or FROM_THIS, and the tests
 * read the result back from the fields, the bones or the animator's controller. The copy tests
 * pair a source full of recognisable values with a target left as the template made it. Result
 * colours also need the world to run a frame, because an object takes its colour only when it
 * first runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/runner_controller.h"
#include "game/online/play_fab_manager.h"
#include "game/racer/text_reader.h"
#include "tests/game/racer/racer_fixture.h"

namespace game::test {
namespace {

using PA = PlayerAttributes;

// GoogleTest makes a new fixture object for each test, so the world, its random source and the
// store start afresh and no test depends on the order they run in.
class PlayerAttributesTest : public ::testing::Test, public RacerWorld {};

// The parts are joined with "_" even when the display name is empty, which is why "Sam" alone
// gives two underscores in a row, as in "Sam__123456789".
TEST_F(PlayerAttributesTest, GenerateIdIsNameDisplayNameAndNineFreshDigits) {
    struct Case {
        const char* name;
        const char* displayName;
        const char* pattern;
    };
    const Case cases[] = {
        {"Sam", "", "^Sam__[0-9]{9}$"},
        {"Sam", "Bob", "^Sam_Bob_[0-9]{9}$"},
        {"Sam", "a:b", "^Sam_ab_[0-9]{9}$"},  // a ":" would split the record and the lists
    };
    for (const Case& c : cases) {
        const std::string first = PA::generateID(c.name, c.displayName, world.random);
        // The second call draws from the same source, which the first has moved on, so equal names
        // must still give different ids.
        const std::string second = PA::generateID(c.name, c.displayName, world.random);
        EXPECT_TRUE(std::regex_match(first, std::regex(c.pattern))) << first;
        EXPECT_NE(first, second);
    }
}

TEST_F(PlayerAttributesTest, SetInfoDrawsIdFromNameAndSignedInDisplayName) {
    auto racer = makeRacer();
    PA& a = attributesOf(racer);
    a.racerName = "Ann";
    // No online manager is set yet, so the display name part of the id comes out empty.
    a.setInfo(PA::RANDOM);
    EXPECT_EQ(a.racerName, TextReader::getRandomName());
    EXPECT_TRUE(std::regex_match(a.id, std::regex("^玩家__[0-9]{9}$"))) << a.id;

    auto adapter = world.scene.createObject("Online")->addComponent<PlayFabManager>();
    adapter->thisUserDisplayName = "Kim";
    a.playFabManager = adapter;
    // The RANDOM call replaced the name. It is set again because FROM_THIS keeps the name it
    // finds, yet still draws a new id.
    a.racerName = "Ann";
    a.setInfo(PA::FROM_THIS);
    EXPECT_TRUE(std::regex_match(a.id, std::regex("^Ann_Kim_[0-9]{9}$"))) << a.id;
}

// One leg scale `legX` and one draw `r`, with the stats expected from them.
struct StatsCase {
    float legX;
    float r;
    float quickness, turnover, kneeDominance, power, fitness, launchPower, cruise;
};

// The expected values follow a pattern: longer legs raise power and lower quickness, turnover and
// knee dominance, through 2 - legX. With legX 1.05 that is 0.95, and with 0.9 it is 1.1. The draw
// gives cruise directly, fitness as r to the power 0.35, launch power from 1.75 - r and a small
// power factor from 1.5 - r. So r = 0.5 gives 1.25 and 1, and r = 1 gives 0.75 and 0.5.
TEST_F(PlayerAttributesTest, RandomStatsFollowLegLengthAndDraw) {
    const StatsCase cases[] = {
        {1.0f, 0.5f, 0.95f, 1.0f, 1.0f, 2.8875f, std::pow(0.5f, 0.35f), std::pow(1.25f, 0.5f),
         0.5f},
        {1.05f, 1.0f, 0.95f * std::pow(0.95f, 0.1f), std::pow(0.95f, 0.5f), 0.95f,
         2.8875f * std::pow(1.05f, 0.5f) * std::pow(0.5f, 0.05f), 1.0f, std::pow(0.75f, 0.5f),
         1.0f},
        {0.9f, 0.75f, 0.95f * std::pow(1.1f, 0.1f), std::pow(1.1f, 0.5f), 1.1f,
         2.8875f * std::pow(0.9f, 0.5f) * std::pow(0.75f, 0.05f), std::pow(0.75f, 0.35f), 1.0f,
         0.75f},
    };
    for (const StatsCase& c : cases) {
        // An object outside any scene is enough, since this formula needs just the leg scale and
        // the draw.
        PA a;
        a.legX = c.legX;
        a.setStatsFromDraw(c.r);
        // The powers are worked out separately here, so the comparison allows for the last bits of
        // rounding.
        EXPECT_FLOAT_EQ(a.QUICKNESS, c.quickness) << c.legX;
        EXPECT_FLOAT_EQ(a.TURNOVER, c.turnover) << c.legX;
        EXPECT_FLOAT_EQ(a.KNEE_DOMINANCE, c.kneeDominance) << c.legX;
        EXPECT_FLOAT_EQ(a.POWER, c.power) << c.legX;
        EXPECT_FLOAT_EQ(a.FITNESS, c.fitness) << c.legX;
        EXPECT_FLOAT_EQ(a.LAUNCH_POWER, c.launchPower) << c.legX;
        EXPECT_FLOAT_EQ(a.CRUISE, c.cruise) << c.legX;
        // These two do not vary with the leg scale or the draw in these cases.
        EXPECT_EQ(a.TRANSITION_PIVOT_SPEED, 200.0f);
        EXPECT_EQ(a.CURVE_POWER, 1.0f);
    }
}

TEST_F(PlayerAttributesTest, SetStatsBySetting) {
    auto racer = makeRacer();
    PA& a = attributesOf(racer);
    // Puts 7 in every stat, a value no setting gives, so a stat that a setter skipped or touched
    // shows up.
    auto scramble = [&a] {
        a.POWER = a.TRANSITION_PIVOT_SPEED = a.QUICKNESS = a.KNEE_DOMINANCE = a.TURNOVER =
            a.FITNESS = a.LAUNCH_POWER = a.CURVE_POWER = a.CRUISE = 7.0f;
    };
    // FROM_THIS and numbers that are no known mode must leave the stats as they are.
    for (int setting : {PA::FROM_THIS, 0, 4, -1}) {
        scramble();
        a.setStats(setting);
        EXPECT_EQ(a.POWER, 7.0f) << setting;
        EXPECT_EQ(a.CRUISE, 7.0f) << setting;
    }
    scramble();
    a.setStats(PA::DEFAULT);
    EXPECT_EQ(a.POWER, 2.8875f);
    EXPECT_EQ(a.TRANSITION_PIVOT_SPEED, 200.0f);
    for (float v : {a.QUICKNESS, a.KNEE_DOMINANCE, a.TURNOVER, a.FITNESS, a.LAUNCH_POWER,
                    a.CURVE_POWER, a.CRUISE}) {
        EXPECT_EQ(v, 1.0f);
    }
    // RANDOM is the formula applied to one draw in [0.5, 1] from the world's random source.
    a.legX = 1.02f;
    // The copy holds the generator's state, so it will give the number setStats is about to draw.
    // It must be taken before that call, which moves world.random on.
    engine::Random probe = world.random;
    a.setStats(PA::RANDOM);
    PA expected;
    // The stats depend on the leg scale, so the comparison object needs the same one before the
    // formula runs.
    expected.legX = 1.02f;
    expected.setStatsFromDraw(probe.range(0.5f, 1.0f));
    EXPECT_EQ(a.POWER, expected.POWER);
    EXPECT_EQ(a.CRUISE, expected.CRUISE);
    EXPECT_GE(a.CRUISE, 0.5f);
    EXPECT_LE(a.CRUISE, 1.0f);
}

// Flex and extend speeds of an arm add up to 2, so a flex of 0.93 goes with an extend of 1.07. A
// bot's right arm repeats its left, while other racers draw the right arm separately.
TEST_F(PlayerAttributesTest, RandomAnimationsMirrorArmsOnlyForBots) {
    for (const char* tag : {"Bot (Back End)", "Bot", "Player", "Ghost (Back End)"}) {
        // The prefix test covers both the field bot and its back-end counterpart.
        const bool bot = std::string_view(tag).starts_with("Bot");
        // One racer could draw equal arms by chance, so the difference is looked for over twenty
        // racers.
        bool rightDiffered = false;
        for (int i = 0; i < 20; ++i) {
            auto racer = makeRacer(tag);
            PA& a = attributesOf(racer);
            a.setAnimations(PA::RANDOM);
            EXPECT_GE(a.armSpeedFlexL, 0.9f);
            EXPECT_LE(a.armSpeedFlexL, 1.1f);
            EXPECT_FLOAT_EQ(a.armSpeedExtendL, 2.0f - a.armSpeedFlexL);
            EXPECT_FLOAT_EQ(a.armSpeedExtendR, 2.0f - a.armSpeedFlexR);
            EXPECT_TRUE(a.leadLeg == 0 || a.leadLeg == 1);
            if (bot) {
                EXPECT_EQ(a.armSpeedFlexR, a.armSpeedFlexL) << tag;
                EXPECT_EQ(a.armSpeedExtendR, a.armSpeedExtendL) << tag;
            }
            rightDiffered = rightDiffered || a.armSpeedFlexR != a.armSpeedFlexL;
        }
        EXPECT_EQ(rightDiffered, !bot) << tag;
    }
}

// The name of the running style the racer's animator plays ("" for none).
std::string playedStyle(const engine::Ref<engine::GameObject>& racer) {
    const auto animator = racer->getComponent<engine::Animator>();
    return animator && animator->controller() ? std::string(animator->controller()->name()) : "";
}

// The number must be a valid index into the style list, which is why the stored 7 below is skipped
// before reaching this.
std::string styleName(int animatorNum) {
    return std::string(engine::RunnerController::styles().at(animatorNum)->name());
}

TEST_F(PlayerAttributesTest, EveryRacerRunsTheStyleItDrew) {
    // Bots draw a style each; the animator plays the drawn one, and so does the field racer
    // the race set-up copies from it.
    std::set<std::string> seen;
    // Thirty draws between two styles make it all but certain that both turn up, which the set
    // comparison after the loop requires.
    for (int i = 0; i < 30; ++i) {
        auto bot = makeRacer("Bot (Back End)");
        PA& a = attributesOf(bot);
        a.setAnimations(PA::RANDOM);
        // Stops the test before a number outside the list is used as an index.
        ASSERT_TRUE(a.animatorNum >= 0 && a.animatorNum < 2) << a.animatorNum;
        EXPECT_EQ(playedStyle(bot), styleName(a.animatorNum));
        EXPECT_EQ(playedStyle(world.scene.instantiate(bot)), styleName(a.animatorNum));
        seen.insert(playedStyle(bot));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Drive", "Bounce"}));

    // A stored racer runs its stored style; a style the template does not have is a record
    // the game cannot have written, and is not loaded.
    for (const int stored : {1, 0, 7}) {
        auto racer = makeRacer();
        PA& a = attributesOf(racer);
        // Gives ids such as "Sam__000000001", shaped like generated ones and different for each
        // style, so the records do not replace each other.
        a.id = "Sam__00000000" + std::to_string(stored);
        a.animatorNum = stored;
        a.setPaths(0);
        // Saving must succeed even for style 7, which shows that the refusal happens on loading.
        ASSERT_TRUE(store.saveRacer(racer, RacerStore::ALL_EVENTS, {}, false, false));
        auto loaded = store.loadRacer(a.id, 1, "Ghost (Back End)", false, false);
        if (stored == 7) {
            EXPECT_FALSE(loaded);
            continue;
        }
        ASSERT_TRUE(loaded);
        EXPECT_EQ(playedStyle(loaded), styleName(stored)) << stored;
    }
}

TEST_F(PlayerAttributesTest, SetPathsReplacesAllElevenArraysWithZeros) {
    auto racer = makeRacer();
    PA& a = attributesOf(racer);
    a.pathLength = 42;
    a.setPaths(PA::DEFAULT_PATH_LENGTH);
    // Holding the old array keeps it alive, so the new one cannot be given the same address and
    // the comparison below means something.
    const auto old = a.velMagPath;
    (*a.velMagPath)[5] = 3.0f;
    // Index 5 lies inside the new length of 10, so an array that was merely resized would still
    // show the 3 written there.
    a.setPaths(10);
    EXPECT_NE(a.velMagPath, old);
    for (const auto* p : {&a.velMagPath, &a.velPathX, &a.velPathY, &a.velPathZ, &a.posPathX,
                          &a.posPathY, &a.posPathZ, &a.sphere1Prog, &a.sphere2Prog}) {
        EXPECT_EQ(**p, std::vector<float>(10, 0.0f));
    }
    EXPECT_EQ(*a.rightInputPath, std::vector<int>(10, 0));
    EXPECT_EQ(*a.leftInputPath, std::vector<int>(10, 0));
    // The recorded length is separate from the size of the arrays, and setPaths leaves it alone.
    EXPECT_EQ(a.pathLength, 42);
}

// Fills the source with values that differ from the template's, so each test can tell a copied
// field from one left alone. The target is not changed here.
class CopySectionsTest : public PlayerAttributesTest {
  protected:
    void SetUp() override {
        source = makeRacer();
        target = makeRacer();
        PA& s = src();
        s.id = "Src_x_123456789";
        s.racerName = "Source";
        // A new array of its own, so that a shared pointer in the target can only have come from
        // the copy.
        s.personalBests =
            std::make_shared<std::array<float, 4>>(std::array<float, 4>{7, 10, -1, 50});
        s.totalScore = 99;
        s.resultString = "line";
        s.POWER = 3.5f;
        // Shorter than the eight entries allocated below, so the recorded length and the array
        // size cannot be mistaken for each other.
        s.pathLength = 4;
        s.leanLockTick = 2;
        s.setPaths(8);
        s.topMeshNumber = 3;
        s.dummyMeshNumber = 5;
        s.dummyMaterialNumber = 6;
        s.topRGB = {0.1f, 0.2f, 0.3f};
        s.dummyRGB = {0.4f, 0.5f, 0.6f};
        s.legX = 1.07f;
        s.height = 71;
        s.animatorNum = 1;
        s.armSpeedFlexR = 1.05f;
    }
    // Looks the component up on each call, so no reference has to be kept between steps.
    PA& src() { return attributesOf(source); }
    PA& dst() { return attributesOf(target); }
    engine::Ref<engine::GameObject> source, target;
};

// The target ends up with neither "Source" nor its own "Target" but with the default name, so
// copying this section also resets the name.
TEST_F(CopySectionsTest, InfoSharesBestsButKeepsDefaultName) {
    dst().racerName = "Target";
    dst().copyAttributesFromOther(source, "info");
    EXPECT_EQ(dst().racerName, "玩家");
    EXPECT_EQ(dst().totalScore, 99);
    EXPECT_EQ(dst().personalBests, src().personalBests);
    (*dst().personalBests)[1] = 9.5f;  // a field racer's new best is its back-end racer's
    EXPECT_EQ((*src().personalBests)[1], 9.5f);
    // The id belongs to the "all" copy, not to this section.
    EXPECT_NE(dst().id, src().id);
    EXPECT_NE(dst().POWER, 3.5f);
}

// The pointers are copied, not the arrays, so writes are checked in both directions: from target
// to source and from source to target.
TEST_F(CopySectionsTest, GhostDataSharesEveryRecordingArray) {
    dst().copyAttributesFromOther(source, "ghost data");
    EXPECT_EQ(dst().pathLength, 4);
    EXPECT_EQ(dst().leanLockTick, 2);
    (*dst().velMagPath)[3] = 12.0f;
    (*src().leftInputPath)[1] = 1;
    EXPECT_EQ((*src().velMagPath)[3], 12.0f);
    EXPECT_EQ((*dst().leftInputPath)[1], 1);
    EXPECT_EQ(dst().sphere2Prog, src().sphere2Prog);
}

TEST_F(CopySectionsTest, ClothingCopiesEveryArticleTheBodyIncluded) {
    dst().copyAttributesFromOther(source, "clothing");
    EXPECT_EQ(dst().topMeshNumber, 3);
    EXPECT_EQ(dst().dummyMeshNumber, 5);
    EXPECT_EQ(dst().dummyMaterialNumber, 6);
    EXPECT_EQ(dst().dummyRGB, src().dummyRGB);
    // Colours are copied by value, unlike the recording arrays, so a later change to the source
    // must not reach the target.
    src().topRGB[0] = 0.9f;
    EXPECT_EQ(dst().topRGB[0], 0.1f);
}

// The sections are copied one after another into the same target, and after some of them a field
// of another section is checked to be still unset.
TEST_F(CopySectionsTest, SectionsCopyOnlyTheirFields) {
    dst().copyAttributesFromOther(source, "body proportions");
    EXPECT_EQ(dst().legX, 1.07f);
    EXPECT_EQ(dst().height, 71.0f);
    EXPECT_NE(dst().POWER, 3.5f);
    dst().copyAttributesFromOther(source, "stats");
    EXPECT_EQ(dst().POWER, 3.5f);
    dst().copyAttributesFromOther(source, "animation properties");
    EXPECT_EQ(dst().animatorNum, 1);
    EXPECT_EQ(dst().armSpeedFlexR, 1.05f);
    EXPECT_EQ(playedStyle(target), "Drive");  // copying applies nothing
    EXPECT_NE(dst().pathLength, 4);

    auto untouched = makeRacer();
    // An unknown section name copies nothing and raises no error.
    attributesOf(untouched).copyAttributesFromOther(source, "everything");
    EXPECT_EQ(attributesOf(untouched).POWER, 2.8875f);
    EXPECT_EQ(attributesOf(untouched).racerName, "玩家");
}

TEST_F(CopySectionsTest, AllCopiesIdResultAndEverySection) {
    dst().copyAttributesFromOther(source, "all");
    EXPECT_EQ(dst().id, "Src_x_123456789");
    // Even a full copy resets the name to the default, although the id is taken over.
    EXPECT_EQ(dst().racerName, "玩家");
    EXPECT_EQ(dst().resultString, "line");
    EXPECT_EQ(dst().personalBests, src().personalBests);
    EXPECT_EQ(dst().velPathY, src().velPathY);
    EXPECT_EQ(dst().POWER, 3.5f);
    EXPECT_EQ(dst().topRGB, src().topRGB);
    EXPECT_EQ(dst().legX, 1.07f);
    EXPECT_EQ(dst().animatorNum, 1);
}

// Instantiating differs from copyAttributesFromOther: the arrays are duplicated, so the contents
// match but the pointers do not, and a change to one racer does not reach the other.
TEST_F(CopySectionsTest, MakingAnObjectFromAnotherCopiesItsArrays) {
    auto copy = world.scene.instantiate(source);
    PA& c = attributesOf(copy);
    EXPECT_EQ(*c.personalBests, *src().personalBests);
    EXPECT_NE(c.personalBests, src().personalBests);
    EXPECT_NE(c.velMagPath, src().velMagPath);
    EXPECT_EQ(c.velMagPath->size(), 8u);
    // Bone references point into the copy.
    EXPECT_TRUE(c.thighRight->isChildOf(*copy));
    EXPECT_FALSE(c.thighRight->isChildOf(*source));
    EXPECT_EQ(c.smr_sleeve->name(), "sleeve");
}

TEST_F(PlayerAttributesTest, ResultColourFollowsTheTagWhenFirstActive) {
    struct Case {
        const char* tag;
        const char* colour;
    };
    const Case cases[] = {{"Player", "blue"},   {"Player (Back End)", "blue"},
                          {"Ghost", "#5962ff"}, {"Ghost (Back End)", "#5962ff"},
                          {"Bot", "#666666"},   {"Untagged", "unchanged"}};
    std::vector<engine::Ref<engine::GameObject>> racers;
    for (const Case& c : cases) {
        auto racer = makeRacer(c.tag);
        // A marker value, so that a tag without a colour can be seen to leave the field alone.
        attributesOf(racer).resultColor = "unchanged";
        attributesOf(racer).resultTag = "old tag";
        racers.push_back(racer);
    }
    auto inactive = makeRacer("Ghost (Back End)");
    inactive->setActive(false);
    // Setting the tag is not enough: the colour is assigned while the world runs a frame.
    world.runFrame(0.01f);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(attributesOf(racers[i]).resultColor, cases[i].colour) << cases[i].tag;
        // The result tag is cleared for each racer, even the untagged one whose colour stays.
        EXPECT_EQ(attributesOf(racers[i]).resultTag, "");
    }
    // Inactive back-end racers take their colour only once they run.
    EXPECT_EQ(attributesOf(inactive).resultColor, "");
    inactive->setActive(true);
    world.runFrame(0.01f);
    EXPECT_EQ(attributesOf(inactive).resultColor, "#5962ff");
}

// A drawn legX goes to the thigh's x scale and its inverse to the shin's y scale. For example,
// 1.04 gives about 0.96 on the shin.
TEST_F(PlayerAttributesTest, BodyProportionsScaleBonesAndDeriveHeightOnce) {
    auto racer = makeRacer();
    PA& a = attributesOf(racer);
    a.setBodyProportions(PA::RANDOM);
    for (float v : {a.legY, a.feetY, a.headY, a.headZ, a.armY, a.armZ, a.legZ}) {
        EXPECT_EQ(v, 1.0f);
    }
    EXPECT_EQ(a.feetX, 1.0f);  // the thighs were never scaled before this draw
    EXPECT_EQ(a.thighRight->transform().localScale, glm::vec3(a.legX, 1, 1));
    EXPECT_FLOAT_EQ(a.shinLeft->transform().localScale.y, 1.0f / a.legX);
    EXPECT_EQ(a.footLeft->transform().localScale, a.footRight->transform().localScale);
    const float height = a.height, weight = a.weight;
    // Applying the same proportions again must not work height and weight out a second time, or
    // they could drift with each call.
    a.setBodyProportions(PA::FROM_THIS);
    EXPECT_EQ(a.height, height);
    EXPECT_EQ(a.weight, weight);

    // DEFAULT also brings height and weight back to the base values, whatever was drawn before.
    a.setBodyProportions(PA::DEFAULT);
    EXPECT_EQ(a.height, RacerFactory::BASE_HEIGHT);
    EXPECT_EQ(a.weight, RacerFactory::BASE_WEIGHT);
}

TEST_F(PlayerAttributesTest, DefaultClothing) {
    auto racer = makeRacer();
    PA& a = attributesOf(racer);
    // Values away from the defaults, so that the reset is visible.
    a.topMeshNumber = 4;
    a.shoesRGB = {0, 0, 0};
    a.setClothing(PA::DEFAULT);
    EXPECT_EQ(a.topMeshNumber, 0);
    // The default sleeve is mesh 2, not 0 like the top.
    EXPECT_EQ(a.sleeveMeshNumber, 2);
    EXPECT_EQ(a.dummyRGB, (PA::Colour{0.62f, 0.5f, 0.25f}));
    EXPECT_EQ(a.shoesRGB, (PA::Colour{1, 1, 1}));
}

TEST_F(PlayerAttributesTest, TemplateHasBonesAndArticlesByName) {
    auto racer = makeRacer();
    for (auto name : RacerFactory::BONE_NAMES) {
        EXPECT_TRUE(racer->findDescendant(name)) << name;
    }
    for (auto name : RacerFactory::ARTICLE_NAMES) {
        EXPECT_TRUE(racer->findDescendant(name)) << name;
    }
    PA& a = attributesOf(racer);
    // The template must have its bone and article references already set, to the same objects that
    // a search by name finds.
    EXPECT_EQ(a.head, racer->findDescendant("head"));
    EXPECT_EQ(a.footLeft, racer->findDescendant("footLeft"));
    EXPECT_EQ(a.smr_dummy, racer->findDescendant("dummy"));
    EXPECT_EQ(a.racerName, "玩家");
    EXPECT_EQ(*a.personalBests, (std::array<float, 4>{-1, -1, -1, -1}));
    // The template itself stays inactive, so frames do not run it, while racers made from it start
    // active.
    EXPECT_FALSE(factory.racerTemplate()->activeSelf());
    EXPECT_TRUE(racer->activeSelf());
}

}  // namespace
}  // namespace game::test
