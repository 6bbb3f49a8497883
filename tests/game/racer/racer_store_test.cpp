/*
 * Checks how racers are written to the preference store as text and read back from it, and what a
 * leaderboard save hands on. A test makes a racer with random looks, lays a run of known values
 * over it, saves it through `store` and then reads `prefs` directly, so the text format itself is
 * pinned down. The failure tests begin from one good stored racer and spoil its record or its run
 * text, or drop a key, before loading again. Object counts and the captured log show what a
 * refused load leaves behind.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/text/split.h"
#include "game/race/score_calculator.h"
#include "game/racer/racer_data.h"
#include "game/racer/racer_record.h"
#include "game/racer/upload_package.h"
#include "game/shell/pref_keys.h"
#include "tests/game/racer/racer_fixture.h"

namespace game::test {
namespace {

using PA = PlayerAttributes;

class RacerStoreTest : public ::testing::Test, public RacerWorld {
  protected:
    /// A created racer as the character creator leaves it: stats, style, an empty run.
    engine::Ref<engine::GameObject> newRacer(const std::string& name = "Sam") {
        auto racer = makeRacer("Player");
        PA& a = attributesOf(racer);
        a.racerName = name;
        // The ID is also the key the record is stored under and the stem of the run keys, so it
        // has to be set before a save.
        a.id = PA::generateID(name, "", world.random);
        a.setBodyProportions(PA::RANDOM);
        a.setStats(PA::RANDOM);
        a.setAnimations(PA::RANDOM);
        // The arrays get their full length while pathLength stays 0. That is what makes the run
        // empty: a save writes pathLength entries, not the size of the arrays.
        a.pathLength = 0;
        a.setPaths(PA::DEFAULT_PATH_LENGTH);
        a.finishTime = -1;
        return racer;
    }
    /// The racer after running `ticks` ticks: a recorded run and a finish time.
    void giveRun(PA& a, int ticks) {
        // `ticks` must fit the arrays newRacer laid out, because the loop writes through plain
        // indexing. Paths not written here, such as velPathX, keep what they held.
        a.pathLength = ticks;
        // Integer division: 3 ticks give 1, 500 give 166.
        a.leanLockTick = ticks / 3;
        // The values are fractions over powers of two, so their decimal text is short and reads
        // back as the same float. Tick 2 gives 0.125, -0.25, 1.0625 and 0.5. The inputs alternate,
        // with exactly one side pressed per tick.
        for (int i = 0; i < ticks; ++i) {
            (*a.velMagPath)[i] = static_cast<float>(i) / 16.0f;
            (*a.velPathY)[i] = -static_cast<float>(i % 7) / 8.0f;
            (*a.posPathY)[i] = 1.0f + static_cast<float>(i % 5) / 32.0f;
            (*a.posPathZ)[i] = static_cast<float>(i) / 4.0f;
            (*a.rightInputPath)[i] = i % 2;
            (*a.leftInputPath)[i] = 1 - i % 2;
        }
        // A hundred ticks count as a second, so 1000 ticks finish in 10.0. A run of 0 ticks gets
        // the time 0 rather than -1, and racers with that time have to load too.
        a.finishTime = static_cast<float>(ticks) / 100.0f;
    }
    std::vector<std::string> storedKeys() const { return prefs.keys(); }

    // Naming these lists in a save adds no key of its own: the new racer test counts five keys,
    // one record and four runs.
    const std::vector<std::string> lists{"PLAYABLE RACER IDS", "SAVED RACER IDS"};
};

TEST_F(RacerStoreTest, LegalizedNamesKeepLettersDigitsAndBlanks) {
    // Colon and ampersand have to go because a record is split at ':' and a download joins record
    // and run with '&'. A name without a single legal character comes out empty, so callers must
    // be ready for that.
    const std::pair<const char*, const char*> cases[] = {{"Ann-Marie 2!", "AnnMarie 2"},
                                                         {"玩家", ""},
                                                         {"", ""},
                                                         {"a:b&c#d_e*f", "abcdef"},
                                                         {"Zz 09", "Zz 09"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(RacerStore::legalizeEnteredName(in), out) << in;
}

TEST_F(RacerStoreTest, NewRacerStoresFourEmptyRunsAndItsRecord) {
    auto racer = newRacer();
    const std::string id = attributesOf(racer).id;
    ASSERT_TRUE(store.saveRacer(racer, RacerStore::ALL_EVENTS, lists, false, false));
    for (int event = 0; event < 4; ++event) {
        // Eight pieces: the length 0, the lean lock tick 0 and six empty lists.
        EXPECT_EQ(prefs.getString(id + "_pathsForEvent " + std::to_string(event)), "0:0::::::");
    }
    const auto fields = engine::split(prefs.getString(id), ':');
    // The count is fixed, and fields are found by position. A colon inside a text field would
    // shift everything after it, which is why UnsavableRacersWriteNothing expects such a text to
    // be refused.
    ASSERT_EQ(fields.size(), 64u);
    EXPECT_EQ(fields[0], id);
    EXPECT_EQ(fields[1], "Sam");
    EXPECT_EQ(fields[2], "-1");
    EXPECT_EQ(storedKeys().size(), 5u);
}

TEST_F(RacerStoreTest, SaveForOneEventLeavesTheOtherRuns) {
    auto racer = newRacer();
    PA& a = attributesOf(racer);
    store.saveRacer(racer, RacerStore::ALL_EVENTS, lists, false, false);
    // The run is added after the first save, so event 1 still holds the empty run while the second
    // save writes the longer one for event 2.
    giveRun(a, 3);
    store.saveRacer(racer, 2, lists, false, false);
    // Length 3, lock tick 3 / 3 = 1, then speed, vertical speed, height, forward position, right
    // input and left input, each list with a closing comma. The first vertical speed is computed
    // as minus zero and must still be written as "0".
    EXPECT_EQ(prefs.getString(a.id + "_pathsForEvent 2"),
              "3:1:0,0.0625,0.125,:0,-0.125,-0.25,:1,1.03125,1.0625,:0,0.25,0.5,:0,1,0,:1,0,1,");
    EXPECT_EQ(prefs.getString(a.id + "_pathsForEvent 1"), "0:0::::::");
}

TEST_F(RacerStoreTest, RacersRoundTripThroughTheStore) {
    for (int i = 0; i < 5; ++i) {
        auto racer = newRacer("Runner " + std::to_string(i));
        PA& a = attributesOf(racer);
        // The lengths are 0, 37, 74, 111 and 148, so the empty run makes the round trip as well.
        giveRun(a, 37 * i);
        *a.personalBests = {-1, 10.25f + i, -1, 50.5f};
        a.resultString = "<color=blue>Runner</color>  10.25  ";
        a.topRGB = {0.25f, 0.5f, 0.75f};
        a.sleeveMeshNumber = 2;
        // Proportions that 7 digits hold exactly, so the height derived again on load is the
        // same float; the random stats are compared as text.
        a.torsoX = 1.03125f;
        // Runs from 0.9375 to 1.0 in steps of 1/64, each step exact in a float.
        a.legX = 0.9375f + 0.015625f * static_cast<float>(i);
        a.neckX = 1.25f;
        // Has to follow the three assignments above. Without it the height and the thigh scale
        // would still belong to the random draw, and the comparisons after the load would fail.
        a.setBodyProportions(PA::FROM_THIS);
        ASSERT_TRUE(store.saveRacer(racer, 1, lists, false, false));

        auto loaded = store.loadRacer(a.id, 1, "Ghost (Back End)", false, false);
        ASSERT_TRUE(loaded);
        PA& b = attributesOf(loaded);
        EXPECT_EQ(loaded->tag(), "Ghost (Back End)");
        // The racer comes back without a parent, so placing it in the scene is left to the caller.
        EXPECT_FALSE(loaded->parent());
        // Encoding the loaded racer again must give the stored text, which compares the whole
        // record at the precision the text keeps.
        EXPECT_EQ(RacerRecord::fromAttributes(b, b.id).encode().value(), prefs.getString(a.id));
        EXPECT_EQ(*b.personalBests, *a.personalBests);
        EXPECT_EQ(b.topRGB, a.topRGB);
        EXPECT_EQ(b.height, a.height);
        EXPECT_EQ(PathsForEventRecord::fromAttributes(b).value(),
                  PathsForEventRecord::fromAttributes(a).value());
        EXPECT_EQ(b.thighRight->transform().localScale.x, a.legX);
    }
}

TEST_F(RacerStoreTest, LoadedRunGetsFiveHundredSpareTicks) {
    auto racer = newRacer();
    PA& a = attributesOf(racer);
    giveRun(a, 500);
    store.saveRacer(racer, 1, lists, false, false);
    auto loaded = store.loadRacer(a.id, 1, "Ghost (Back End)", false, false);
    ASSERT_TRUE(loaded);
    PA& b = attributesOf(loaded);
    EXPECT_EQ(b.pathLength, 500);
    EXPECT_EQ(b.leanLockTick, 166);
    // Paths the run text does not carry, such as velPathX and the sphere progress, must have the
    // full 1000 entries too, so that one index is valid in each of these arrays.
    for (const auto* p : {&b.velMagPath, &b.velPathX, &b.velPathY, &b.velPathZ, &b.posPathX,
                          &b.posPathY, &b.posPathZ, &b.sphere1Prog, &b.sphere2Prog}) {
        ASSERT_EQ((*p)->size(), 1000u);
        for (std::size_t i = 500; i < 1000; ++i)
            ASSERT_EQ((**p)[i], 0.0f);
    }
    EXPECT_EQ(b.leftInputPath->size(), 1000u);
    EXPECT_EQ((*b.velMagPath)[499], 499.0f / 16.0f);
    // Tick 998 lies in the spare part. giveRun would have put 1 at an even tick of the left input,
    // so the 0 shows padding rather than a recorded value.
    EXPECT_EQ((*b.leftInputPath)[998], 0);
    EXPECT_TRUE(recorder->contains("加载参赛者"));
}

TEST_F(RacerStoreTest, ReplayRecordsLiveUnderReplayKeys) {
    auto racer = newRacer();
    PA& a = attributesOf(racer);
    giveRun(a, 10);
    // The last argument makes it a replay save. Both keys get the "_REPLAY" suffix and nothing is
    // written under the racer's plain ID, so a replay cannot overwrite the stored racer.
    store.saveRacer(racer, 1, {}, false, true);
    const std::string key = a.id + "_REPLAY";
    EXPECT_EQ(engine::split(prefs.getString(key), ':')[0], key);
    EXPECT_TRUE(prefs.hasKey(key + "_pathsForEvent 1"));
    EXPECT_EQ(storedKeys(), (std::vector<std::string>{key, key + "_pathsForEvent 1"}));

    // The caller passes the plain ID and the load adds the suffix itself. The loaded racer then
    // keeps the suffixed ID.
    auto loaded = store.loadRacer(a.id, 1, "Ghost (Back End)", false, true);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(attributesOf(loaded).id, key);
    EXPECT_EQ(attributesOf(loaded).pathLength, 10);
}

TEST_F(RacerStoreTest, LeaderboardLoadTakesTheGivenId) {
    auto racer = newRacer("Far");
    PA& a = attributesOf(racer);
    giveRun(a, 20);
    // The record carries a different ID on purpose, to show that the one passed to loadRacer wins
    // over the one in the downloaded text.
    const RacerData data{RacerRecord::fromAttributes(a, "Far_Other_111111111").encode().value(),
                         PathsForEventRecord::fromAttributes(a)->encode()};
    // The encoded text is moved into the callback's own capture, so the callback does not depend
    // on `data` staying alive.
    store.setDownloadedRacerData([text = data.encode()] { return text; });
    auto loaded = store.loadRacer("Far_Mine_222222222", 3, "Ghost (Back End)", true, false);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(attributesOf(loaded).id, "Far_Mine_222222222");
    EXPECT_EQ(attributesOf(loaded).racerName, "Far");
    EXPECT_EQ(attributesOf(loaded).pathLength, 20);
    // A downloaded racer exists as an object only; loading it must not store anything.
    EXPECT_TRUE(storedKeys().empty());
}

/// A stored racer whose texts a case then spoils: every load must fail, log the racer's ID
/// and its reason, leave no racer object and change nothing stored.
class FailedLoadTest : public RacerStoreTest {
  protected:
    void SetUp() override {
        auto racer = newRacer();
        PA& a = attributesOf(racer);
        giveRun(a, 6);
        id = a.id;
        store.saveRacer(racer, 1, lists, false, false);
        // The saved racer's object is removed and a frame is run first, so the object counts taken
        // later start from a scene without it.
        world.scene.destroy(racer);
        world.runFrame(0.01f);
        // Unspoiled copies. Cases build their text from these, so one case's damage does not carry
        // over into the next one's.
        record = prefs.getString(id);
        paths = prefs.getString(id + "_pathsForEvent 1");
    }
    // Call this after the text is spoiled: the snapshots are taken here, and "unchanged" means
    // unchanged from the spoiled state. It reads the member `id` at the time of the call, so a
    // test may point it at another racer.
    void expectLoadFails(const std::string& what) {
        const auto keysBefore = storedKeys();
        const std::string recordBefore = prefs.getString(id);
        const std::string pathsBefore = prefs.getString(id + "_pathsForEvent 1");
        const std::size_t objects = world.scene.objectCount();
        // Cleared before the load, so a message from an earlier case cannot satisfy the checks.
        // The log is left filled afterwards, and callers look in it for their own reason.
        recorder->clear();
        EXPECT_FALSE(store.loadRacer(id, 1, "Ghost (Back End)", false, false)) << what;
        EXPECT_TRUE(recorder->contains(engine::LogLevel::error, "error loading racer: " + id))
            << what;
        EXPECT_GE(recorder->lines().size(), 3u) << what;  // the line, its ID, the reason
        EXPECT_EQ(world.scene.objectCount(), objects) << what;
        EXPECT_EQ(storedKeys(), keysBefore) << what;
        EXPECT_EQ(prefs.getString(id), recordBefore) << what;
        EXPECT_EQ(prefs.getString(id + "_pathsForEvent 1"), pathsBefore) << what;
    }
    std::string id, record, paths;
};

TEST_F(FailedLoadTest, EveryNumberFieldOfTheRecordSpoiledInTurn) {
    for (int field = 0; field < RacerRecord::FIELD_COUNT; ++field) {
        if (field == 0 || field == 1 || field == 7)
            continue;  // text fields take any text
        // Split afresh from the good record each time, so exactly one field is wrong and the
        // logged field name can be checked.
        auto fields = engine::split(record, ':');
        fields[static_cast<std::size_t>(field)] = "oops";
        prefs.setString(id, engine::join(fields, ":"));
        expectLoadFails("field " + std::to_string(field));
        EXPECT_TRUE(recorder->contains(RacerRecord::fieldName(field)));
    }
}

TEST_F(FailedLoadTest, EveryNumberFieldOutsideWhatTheGameMakesInTurn) {
    // Values the number text reads but no racer of the game can have.
    const std::vector<std::string> floats = {"NaN", "Infinity", "-Infinity", "1E+30", "-1E+30"};
    const std::vector<std::string> ints = {"-1", "100000"};
    const std::vector<std::string> colours = {"1,NaN,0,", "0,0,1E+30,", "-0.5,0,0,"};
    for (int field = 2; field < RacerRecord::FIELD_COUNT; ++field) {
        if (field == 7)
            continue;  // resultString
        // These positions mirror the record's layout: whole numbers at 17 to 30, 58 and 59,
        // colours at 31 to 37, and floats elsewhere apart from the skipped text field. A field
        // added or moved in the record means changing them here too.
        const bool isInt = (field >= 17 && field <= 30) || field == 58 || field == 59;
        const bool isColour = field >= 31 && field <= 37;
        for (const std::string& value : isColour ? colours : isInt ? ints : floats) {
            // Just this one value is let through for the two fields; NaN, the infinities and
            // -1E+30 must still be refused there.
            if (field >= 56 && field <= 57 && value == "1E+30")
                continue;  // any size is a size: height and weight are derived again on load
            auto fields = engine::split(record, ':');
            fields[static_cast<std::size_t>(field)] = value;
            prefs.setString(id, engine::join(fields, ":"));
            const std::string what = "field " + std::to_string(field) + " = " + value;
            expectLoadFails(what);
            EXPECT_TRUE(recorder->contains(engine::LogLevel::error,
                                           std::string(RacerRecord::fieldName(field))))
                << what;
        }
    }
    // Stats the random draws cannot give, though finite and near: the race would still run.
    const std::pair<int, std::string> near[] = {{8, "5"},  {9, "150"},  {12, "1.5"}, {16, "0.1"},
                                                {50, "3"}, {51, "1.2"}, {59, "2"},   {60, "0.5"},
                                                {2, "-2"}, {3, "-0.5"}};
    // Sentinels are exact values, not a range: field 2 reads -1 in a new racer's record, yet -2 is
    // refused here.
    for (const auto& [field, value] : near) {
        auto fields = engine::split(record, ':');
        fields[static_cast<std::size_t>(field)] = value;
        prefs.setString(id, engine::join(fields, ":"));
        expectLoadFails("field " + std::to_string(field) + " = " + value);
    }
}

TEST_F(FailedLoadTest, RunValuesOutsideWhatTheGameRecords) {
    const auto pieces = engine::split(paths, ':');
    // Works on a copy of the pieces, so each case differs from the good run in one piece. Pieces 0
    // and 1 are length and lock tick, 2 to 7 the six lists.
    const auto withPiece = [&](std::size_t piece, const std::string& text) {
        auto changed = pieces;
        changed[piece] = text;
        return engine::join(changed, ":");
    };
    // The replaced lists keep six values to match the stored length of 6, so the refusal comes
    // from the value and not from the count. With the length 9001 the lists are far too short as
    // well, but the reason logged must still be the range.
    const std::pair<std::string, std::string> cases[] = {
        {"speed NaN", withPiece(2, "NaN,0,0,0,0,0,")},
        {"speed negative", withPiece(2, "0,0,-3,0,0,0,")},
        {"vertical speed infinite", withPiece(3, "0,0,0,0,0,Infinity,")},
        {"height 1E+30", withPiece(4, "1E+30,0,0,0,0,0,")},
        {"position NaN", withPiece(5, "0,NaN,0,0,0,0,")},
        {"input 2", withPiece(6, "0,1,2,1,0,1,")},
        {"input -1", withPiece(7, "0,1,0,-1,0,1,")},
        {"lean lock negative", withPiece(1, "-5")},
        {"a run longer than the recording arrays", withPiece(0, "9001")},
    };
    for (const auto& [what, text] : cases) {
        prefs.setString(id + "_pathsForEvent 1", text);
        expectLoadFails(what);
        EXPECT_TRUE(recorder->contains(engine::LogLevel::error, "out of range")) << what;
    }
}

TEST_F(RacerStoreTest, EveryRacerTheGameMakesLoads) {
    // Bots and created racers of many draws: the bounds must never refuse the game's own.
    for (int i = 0; i < 300; ++i) {
        auto racer = newRacer("Runner " + std::to_string(i));
        if (i % 2 == 0)
            racer->setTag("Bot");
        PA& a = attributesOf(racer);
        a.setClothing(PA::RANDOM);
        // Lengths go from 0 to 49, so every fiftieth racer has an empty run.
        giveRun(a, i % 50);
        ASSERT_TRUE(store.saveRacer(racer, 1, lists, false, false));
        // The looks are random, so the stored text is printed on a refusal to show which draw the
        // bounds turned down.
        ASSERT_TRUE(store.loadRacer(a.id, 1, "Ghost (Back End)", false, false))
            << prefs.getString(a.id);
        world.scene.destroy(racer);
    }
}

TEST_F(FailedLoadTest, ShortOrMissingTexts) {
    const auto fields = engine::split(record, ':');
    // Drops the last field, leaving 63 of 64.
    const std::string tooFew =
        engine::join(std::vector<std::string>(fields.begin(), fields.end() - 1), ":");
    const std::pair<std::string, std::string> recordCases[] = {{"63 fields", tooFew},
                                                               {"empty record", ""}};
    for (const auto& [what, text] : recordCases) {
        prefs.setString(id, text);
        expectLoadFails(what);
    }
    // The good record goes back first; otherwise the run cases below would fail because of the
    // record and prove nothing about the run.
    prefs.setString(id, record);

    // The good text starts "6:2:". Searching for a colon from index 2 finds the one after the lock
    // tick, so the first case swaps the head and keeps the lists. Cutting at the last colon
    // removes the eighth piece, and a leading 7 claims one value more than the lists hold.
    const std::pair<std::string, std::string> pathCases[] = {
        {"pathLength not an int", "six:0:" + paths.substr(paths.find(':', 2) + 1)},
        {"7 pieces", paths.substr(0, paths.rfind(':'))},
        {"a list shorter than pathLength", "7" + paths.substr(1)},
        {"empty run", ""}};
    for (const auto& [what, text] : pathCases) {
        prefs.setString(id + "_pathsForEvent 1", text);
        expectLoadFails(what);
    }
    prefs.setString(id + "_pathsForEvent 1", paths);

    prefs.deleteKey(id);
    expectLoadFails("absent record key");
    prefs.setString(id, record);
    prefs.deleteKey(id + "_pathsForEvent 1");
    expectLoadFails("absent run key");
    // Comes last because the keys above are built from `id`.
    id = "Never_Stored_000000000";
    expectLoadFails("never stored");
}

TEST_F(FailedLoadTest, BadDownloads) {
    // In turn: no separator, a good record with a bad run, a bad record with a good run, and
    // nothing at all. The good racer is still stored locally under this ID, so these failures also
    // show that a bad download does not fall back to the local copy.
    for (const std::string& data : {std::string("no ampersand"), record + "&garbage",
                                    std::string("short&") + paths, std::string()}) {
        store.setDownloadedRacerData([data] { return data; });
        const std::size_t objects = world.scene.objectCount();
        EXPECT_FALSE(store.loadRacer(id, 1, "Ghost (Back End)", true, false)) << data;
        EXPECT_EQ(world.scene.objectCount(), objects);
    }
    // With no download source set, the load has to fail in the ordinary way.
    store.setDownloadedRacerData({});
    EXPECT_FALSE(store.loadRacer(id, 1, "Ghost (Back End)", true, false));
}

TEST_F(RacerStoreTest, UnsavableRacersWriteNothing) {
    auto racer = newRacer();
    PA& a = attributesOf(racer);
    // Each fault is undone before the next is tried, so each refusal has a single cause.
    a.pathLength = PA::DEFAULT_PATH_LENGTH + 1;  // longer than its arrays
    EXPECT_FALSE(store.saveRacer(racer, 1, lists, false, false));
    a.pathLength = 0;
    a.resultString = "time: 10";
    EXPECT_FALSE(store.saveRacer(racer, 1, lists, false, false));
    a.resultString.clear();
    EXPECT_FALSE(store.saveRacer(racer, 7, lists, false, false));
    EXPECT_FALSE(store.saveRacer(world.scene.createObject("not a racer"), 1, lists, false, false));
    EXPECT_FALSE(store.saveRacer({}, 1, lists, false, false));
    // Checked once after the whole series: a refused save must not leave half a racer behind, such
    // as a record without its run.
    EXPECT_TRUE(storedKeys().empty());
    EXPECT_TRUE(recorder->contains(engine::LogLevel::error, "error saving racer"));
}

TEST_F(RacerStoreTest, LeaderboardSaveRaisesTotalsOnlyWhenHigherAndSendsThePackage) {
    std::vector<std::pair<std::string, int>> sent;
    store.setLeaderboardSend([&sent](const std::string& package, int event, const UploadRun&) {
        sent.emplace_back(package, event);
    });
    // An absent best reads as 0, so the largest float is stored for the events without a time
    // before the score is worked out.
    for (int event = 0; event < 4; ++event)
        store.saveUserPB(event, std::numeric_limits<float>::max());
    store.saveUserPB(1, 10.0f);  // the user's total: 1206

    auto racer = newRacer("Ann");
    PA& a = attributesOf(racer);
    giveRun(a, 1000);
    *a.personalBests = {-1, 10.0f, -1, 48.0f};  // the racer's score: 1206 + 981
    // The totals in the cases below are worked out from this score; if the scoring changes, this
    // stops the test before they mislead.
    ASSERT_EQ(ScoreCalculator::calculateScore_user(store), 1206);

    struct Case {
        int storedTotal, storedBestRacer;
        int sentTotal, sentRacer;
    };
    // With a stored total equal to the new one nothing rises; one below, it rises and is sent.
    const Case cases[] = {{1206, 2187, -1, -1}, {1205, 2186, 1206, 2187}, {0, 9999, 1206, -1}};
    for (const Case& c : cases) {
        // Set anew for each case, because a save may have raised both values.
        prefs.setInt(PrefKeys::TOTAL_SCORE, c.storedTotal);
        prefs.setInt(PrefKeys::TOTAL_SCORE_BEST_RACER, c.storedBestRacer);
        sent.clear();
        ASSERT_TRUE(store.saveRacer(racer, 1, lists, true, false));
        // One package goes out per save even when neither total rose, since it also carries the
        // racer and the time.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].second, 1);
        const auto package = UploadPackage::decode(sent[0].first);
        ASSERT_TRUE(package) << package.error();
        EXPECT_EQ(package->raceEvent, 1);
        EXPECT_EQ(package->personalBest, 10.0f);
        EXPECT_EQ(package->racerName, "Ann");
        EXPECT_EQ(package->racerData,
                  prefs.getString(a.id) + "&" + prefs.getString(a.id + "_pathsForEvent 1"));
        EXPECT_EQ(package->userTotalScore, c.sentTotal);
        EXPECT_EQ(package->racerScore, c.sentRacer);
        EXPECT_EQ(prefs.getInt(PrefKeys::TOTAL_SCORE), std::max(c.storedTotal, 1206));
        EXPECT_EQ(prefs.getInt(PrefKeys::TOTAL_SCORE_BEST_RACER),
                  std::max(c.storedBestRacer, 2187));
    }
}

TEST_F(RacerStoreTest, LeaderboardSaveWithoutASenderKeepsThePackageUnsent) {
    auto racer = newRacer("Ann");
    PA& a = attributesOf(racer);
    *a.personalBests = {-1, -1, 30.0f, -1};
    // The save still succeeds without a sender. The package is kept under the event's own key
    // instead, in the same encoding that would have been sent.
    ASSERT_TRUE(store.saveRacer(racer, 2, lists, true, false));
    const auto package = UploadPackage::decode(prefs.getString(PrefKeys::unsentScore(2)));
    ASSERT_TRUE(package) << package.error();
    EXPECT_EQ(package->personalBest, 30.0f);
}

TEST_F(RacerStoreTest, UserBestsAndLocalRecords) {
    store.saveUserPB(1, std::numeric_limits<float>::max());
    EXPECT_EQ(store.getUserPB(1), std::numeric_limits<float>::max());
    EXPECT_EQ(store.getUserPB(2), 0.0f);  // absent
    // Events outside 0 to 3 are ignored on writing and read as 0, just like an absent best.
    store.saveUserPB(4, 1.0f);
    store.saveUserPB(-1, 1.0f);
    EXPECT_EQ(store.getUserPB(4), 0.0f);

    store.setUserRecord(1, std::numeric_limits<float>::max(), "None");
    // The text keeps seven digits, so the largest float comes back slightly smaller. The next
    // check therefore compares with the literal and not with max().
    EXPECT_EQ(prefs.getString("wr_local_100m"), "3.402823E+38:None");
    EXPECT_EQ(store.getUserRecordTime(1), 3.402823E+38f);
    EXPECT_EQ(store.getUserRecordName(1), "None");
    store.setUserRecord(0, 6.789f, "玩家");
    EXPECT_EQ(prefs.getString("wr_local_60m"), "6.789:玩家");
    EXPECT_EQ(store.getUserRecordTime(0), 6.789f);
    EXPECT_EQ(store.getUserRecordName(0), "玩家");

    // An unknown event gives 0 and an empty name, unlike the spoiled record below, which gives the
    // largest float and "None".
    store.setUserRecord(9, 1.0f, "x");
    EXPECT_EQ(store.getUserRecordTime(9), 0.0f);
    EXPECT_EQ(store.getUserRecordName(9), "");
    // The user's best for event 1 and the two local records; the calls with bad events added no
    // key.
    EXPECT_EQ(storedKeys().size(), 3u);

    // A spoiled record reads as no record, logged, and stays as it was.
    prefs.setString("wr_local_400m", "garbage");
    EXPECT_EQ(store.getUserRecordTime(3), std::numeric_limits<float>::max());
    EXPECT_EQ(store.getUserRecordName(3), "None");
    EXPECT_EQ(prefs.getString("wr_local_400m"), "garbage");
    EXPECT_TRUE(recorder->contains(engine::LogLevel::error, "local record"));
}

}  // namespace
}  // namespace game::test
