/*
 * Checks the text forms of a racer's data: the ":" record, the recorded paths, the two joined by
 * "&", the "#" upload package and the ";" list of frame times. Round trips use two kinds of random
 * number. Arbitrary floats lose digits in the text, so only the text of a second encoding must
 * match, while floats that fit the text exactly must come back equal. The other tests damage the
 * text and expect decoding to fail, in several cases with an error naming the field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/random.h"
#include "engine/text/split.h"
#include "game/racer/paths_for_event_record.h"
#include "game/racer/racer_data.h"
#include "game/racer/racer_record.h"
#include "game/racer/run_frames.h"
#include "game/racer/upload_package.h"

namespace game::test {
namespace {

/// Any finite float, over many magnitudes (fixed and scientific forms alike).
float anyFloat(engine::Random& random) {
    // The upper bound of an integer range is excluded, so the exponent runs from -8 to 8.
    const float mantissa = random.range(-1.0f, 1.0f);
    return mantissa * std::pow(10.0f, static_cast<float>(random.range(-8, 9)));
}

/// A float that 7 significant digits hold exactly: a multiple of 1/16 below 625.
float exactFloat(engine::Random& random) {
    // The largest value is 9999 / 16 = 624.9375, which has exactly seven digits.
    return static_cast<float>(random.range(-9999, 10000)) / 16.0f;
}

/// A value in [min, max] with at most four decimals, which the number text holds exactly.
float narrow(engine::Random& random, float min, float max) {
    // Rounds to four decimals, so 0.98766 becomes 0.9877. The clamp keeps the result within the
    // bounds whatever the rounding does.
    return std::clamp(std::round(random.range(min, max) * 10000.0f) / 10000.0f, min, max);
}

/// A value of `number` folded into [0, limit) (fmod is exact, so the value stays exact).
float folded(float v, float limit) {
    // Drops the sign and wraps: -100.5 with a limit of 90 gives 10.5.
    return std::fmod(std::fabs(v), limit);
}

/// A record of random values of the kinds the game stores: the wide fields (times, height,
/// weight, colours) from `number`, the narrow ones (stats, body, arm speeds) within what the
/// game's draws give.
RacerRecord randomRecord(engine::Random& random, float (*number)(engine::Random&)) {
    RacerRecord r;
    r.id = "Name " + std::to_string(random.range(0, 1000)) + "_Who_123456789";
    r.racerName = random.range(0, 2) ? "玩家" : "Ann Lee 2";
    r.finishTime = folded(number(random), 90.0f);
    // About one best in three is -1 and the others are non-negative, so both kinds occur within a
    // record.
    for (float& v : r.personalBests)
        v = random.range(0, 3) == 0 ? -1.0f : folded(number(random), 86400.0f);
    // The longer string ends in spaces and holds markup, which must survive unchanged. It has no
    // ":", which would split the record.
    r.resultString = random.range(0, 2) ? "" : "<color=blue>玩家</color>     10.46  ";
    // Lowest and highest value for each stat, in the order of the record's stats. Equal ends stand
    // for a constant stat.
    const std::pair<float, float> stats[] = {{2.7f, 3.0f},   {200, 200},     {0.95f, 1},
                                             {0.9f, 1.09f},  {0.95f, 1.04f}, {0.8f, 1},
                                             {0.87f, 1.11f}, {1, 1},         {0.5f, 1}};
    for (std::size_t i = 0; i < r.stats.size(); ++i)
        r.stats[i] = narrow(random, stats[i].first, stats[i].second);
    for (int& v : r.meshNumbers)
        v = random.range(0, 40);
    for (int& v : r.materialNumbers)
        v = random.range(0, 40);
    for (auto& c : r.colours)
        for (float& v : c)
            v = folded(number(random), 1.0f);
    // headY, headZ, armY, armZ, legY, legZ and feetY are always 1.
    for (std::size_t i : {0, 3, 4, 5, 6, 7, 8, 9, 12, 15, 17})
        r.proportions[i] = narrow(random, 0.95f, 1.05f);
    r.height = folded(number(random), 1e6f);
    r.weight = folded(number(random), 1e6f);
    r.animatorNum = random.range(0, 5);
    r.leadLeg = random.range(0, 2);
    for (float& v : r.armSpeeds)
        v = narrow(random, 0.9f, 1.1f);
    return r;
}

PathsForEventRecord randomPaths(engine::Random& random, int length,
                                float (*number)(engine::Random&)) {
    PathsForEventRecord p;
    p.pathLength = length;
    // The upper bound is excluded, so the tick can equal the length but not pass it. With length 0
    // it can only be 0.
    p.leanLockTick = random.range(0, length + 1);
    for (int i = 0; i < length; ++i) {
        p.velMagPath.push_back(folded(number(random), 1000.0f));
        // Plain fmod keeps the sign, so this list and the two position lists also hold negative
        // numbers, unlike the speeds folded above.
        p.velPathY.push_back(std::fmod(number(random), 1000.0f));
        p.posPathY.push_back(std::fmod(number(random), 1000.0f));
        p.posPathZ.push_back(std::fmod(number(random), 10000.0f));
    }
    for (auto* list : {&p.rightInputPath, &p.leftInputPath})
        for (int i = 0; i < length; ++i)
            list->push_back(random.range(0, 2));
    return p;
}

TEST(RacerRecordTest, RandomRecordsRoundTripExactly) {
    engine::Random random(7);
    for (int i = 0; i < 200; ++i) {
        const RacerRecord any = randomRecord(random, anyFloat);
        const std::string text = any.encode().value();
        // Each colour is a comma list inside a single field, so its values do not add to the
        // count.
        EXPECT_EQ(engine::split(text, ':').size(), 64u);
        auto back = RacerRecord::decode(text);
        ASSERT_TRUE(back) << back.error();
        // The first encoding may have rounded the values, so the record itself could differ from
        // `any`. Decoding and encoding again must not change the text further.
        EXPECT_EQ(back->encode().value(), text);

        const RacerRecord exact = randomRecord(random, exactFloat);
        auto exactBack = RacerRecord::decode(exact.encode().value());
        ASSERT_TRUE(exactBack) << exactBack.error();
        EXPECT_EQ(exactBack.value(), exact);
    }
}

TEST(RacerRecordTest, RandomRunsRoundTripExactly) {
    engine::Random random(8);
    // Length 0 gives empty lists, 1 is the shortest list with a value, and 9000 tries a long
    // recording.
    for (int length : {0, 1, 2, 17, 500, 9000}) {
        const PathsForEventRecord any = randomPaths(random, length, anyFloat);
        const std::string text = any.encode();
        auto back = PathsForEventRecord::decode(text);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->encode(), text);

        const PathsForEventRecord exact = randomPaths(random, length, exactFloat);
        auto exactBack = PathsForEventRecord::decode(exact.encode());
        ASSERT_TRUE(exactBack) << exactBack.error();
        EXPECT_EQ(exactBack.value(), exact);
    }
}

// Numbers are written with at most seven significant digits, so a third becomes 0.3333333. Very
// large and very small ones take an exponent with a sign and at least two digits, while 0.04 stays
// in plain form.
TEST(RacerRecordTest, NumberTextInsideTheRecord) {
    RacerRecord r;
    r.id = "Sam__000000001";
    r.racerName = "Sam";
    r.finishTime = 0.1f;
    r.personalBests = {1.0f / 3.0f, -1.0f, std::numeric_limits<float>::max(), 12.5f};
    r.height = 1e-5f;
    r.weight = 0.04f;
    const auto fields = engine::split(r.encode().value(), ':');
    EXPECT_EQ(fields[2], "0.1");
    EXPECT_EQ(fields[3], "0.3333333");
    EXPECT_EQ(fields[4], "-1");
    EXPECT_EQ(fields[5], "3.402823E+38");
    EXPECT_EQ(fields[6], "12.5");
    EXPECT_EQ(fields[56], "1E-05");
    EXPECT_EQ(fields[57], "0.04");
}

TEST(RacerRecordTest, ColourListEndsInCommaAndReadsThreeValues) {
    EXPECT_EQ(RacerRecord::encodeColour({1.0f, 0.5f, 0.25f}), "1,0.5,0.25,");
    const auto colour = RacerRecord::decodeColour("1,0.5,0.25,");
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour.value(), (RacerRecord::Colour{1.0f, 0.5f, 0.25f}));
    EXPECT_TRUE(RacerRecord::decodeColour("1,0.5,0.25"));  // the last "," is not needed
    // Two values are too few, even though the text ends in a comma like a full list.
    EXPECT_FALSE(RacerRecord::decodeColour("1,0.5,"));
    EXPECT_FALSE(RacerRecord::decodeColour("1,x,0.25,"));
}

TEST(RacerRecordTest, EveryNumberFieldThatDoesNotParseFailsNamingIt) {
    const std::string good = RacerRecord{}.encode().value();
    for (int field = 0; field < RacerRecord::FIELD_COUNT; ++field) {
        auto fields = engine::split(good, ':');
        // The text starts with a digit, so a parser that stopped at the first bad character would
        // wrongly accept it.
        fields[static_cast<std::size_t>(field)] = "1x";
        const auto result = RacerRecord::decode(engine::join(fields, ":"));
        // Fields 0, 1 and 7 are the id, the name and the result string, which accept any text.
        const bool text = field == 0 || field == 1 || field == 7;
        EXPECT_EQ(result.ok(), text) << "field " << field;
        if (!text) {
            EXPECT_NE(result.error().find(std::string(RacerRecord::fieldName(field))),
                      std::string::npos)
                << result.error();
        }
    }
}

TEST(RacerRecordTest, MalformedRecordsFail) {
    const std::string good = RacerRecord{}.encode().value();
    // Cutting at the last ":" leaves 63 of the 64 fields.
    const std::string tooFew = good.substr(0, good.rfind(':'));
    const char* cases[] = {"", "a:b:c"};
    EXPECT_FALSE(RacerRecord::decode(tooFew));
    for (const char* c : cases)
        EXPECT_FALSE(RacerRecord::decode(c)) << c;
    EXPECT_TRUE(RacerRecord::decode(good + ":extra"));  // fields after the 64th are ignored

    RacerRecord colon;
    colon.racerName = "a:b";
    // Encoding fails rather than write a name whose ":" would shift every field after it.
    EXPECT_FALSE(colon.encode());
}

// A run is eight pieces: the length, the lean tick, four number lists and the right and left
// inputs. Each case spoils one thing, such as a list shorter than the length, a missing piece or
// an input of 0.5.
TEST(RacerRecordTest, MalformedRunsFail) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "pathLength"},
        {"x:0::::::", "pathLength"},
        {"-1:0::::::", "negative"},
        {"2:0:1,2,:1,2,:1,2,:1,2,:0,1,", "pieces"},
        {"2:y:1,2,:1,2,:1,2,:1,2,:0,1,:1,0,", "leanLockTick"},
        {"2:0:1,2,:1,:1,2,:1,2,:0,1,:1,0,", "velPathY"},
        {"2:0:1,2,:1,2,:1,,:1,2,:0,1,:1,0,", "posPathY"},
        {"2:0:1,2,:1,2,:1,2,:1,2,:0,0.5,:1,0,", "rightInputPath"},
        {"2:0:1,2,:1,2,:1,2,:1,2,:0,1,:", "leftInputPath"},
    };
    for (const Case& c : cases) {
        const auto result = PathsForEventRecord::decode(c.text);
        // An assertion, because the error text may only be read from a failed result.
        ASSERT_FALSE(result) << c.text;
        EXPECT_NE(result.error().find(c.reason), std::string::npos) << result.error();
    }
    // The first list has three values for a length of 2; extra values are accepted, missing ones
    // are not.
    EXPECT_TRUE(PathsForEventRecord::decode("2:0:1,2,3,:1,2,:1,2,:1,2,:0,1,:1,0,"));
    const auto empty = PathsForEventRecord::decode("0:0::::::");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->encode(), "0:0::::::");
}

// The record may contain "&" but the paths text is made of numbers, "," and ":", so the last "&"
// is always the separator.
TEST(RacerRecordTest, RacerDataSplitsAtTheLastAmpersand) {
    const RacerData data{"rec&ord", "0:0::::::"};
    EXPECT_EQ(data.encode(), "rec&ord&0:0::::::");
    const auto back = RacerData::decode(data.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->record, "rec&ord");
    EXPECT_EQ(back->paths, "0:0::::::");
    EXPECT_FALSE(RacerData::decode("no separator"));
}

// Fields cannot be told apart once one contains "#", so decoding refuses any other count and
// encoding refuses such a name or data. "Ann#a#b&..." would make seven fields.
TEST(RacerRecordTest, UploadPackageHasExactlySixFields) {
    const UploadPackage package{1, 10.457f, "Ann", "ab&0:0::::::", 121, -1};
    const std::string text = package.encode().value();
    EXPECT_EQ(text, "1#10.457#Ann#ab&0:0::::::#121#-1");
    const auto back = UploadPackage::decode(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back.value(), package);
    for (const char* wrong : {"1#2#3#4#5", "1#10.457#Ann#a#b&0:0::::::#121#-1",
                              "1#10.457#Ann#ab&0:0::::::#121#-1#", "1#x#Ann#d#1#1"}) {
        EXPECT_FALSE(UploadPackage::decode(wrong)) << wrong;
    }
    EXPECT_FALSE((UploadPackage{1, 1, "A#B", "", -1, -1}.encode()));
    EXPECT_FALSE((UploadPackage{1, 1, "Ann", "a#b&", -1, -1}.encode()));
}

// The text has four numbers and a comma list, separated by ";". The accepted texts and the wrong
// ones meet at the limits: -1 passes as the fourth number but -2 does not, and a frame of
// 100000000 passes but 100000001 does not. Unlike the run lists, this one must not end in a comma,
// and spaces and exponents are refused.
TEST(RacerRecordTest, RunFramesReadBackAndRefuseWhatNoFrameLoopRuns) {
    const RunFrames frames{402, 201, 6667228, 16666668, {16666667, 16666666, 0, 100'000'000}};
    const std::string text = frames.encode();
    EXPECT_EQ(text, "402;201;6667228;16666668;16666667,16666666,0,100000000");
    const auto back = RunFrames::decode(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back.value(), frames);
    EXPECT_TRUE(RunFrames::decode("0;0;0;-1;10000000"));
    for (const char* wrong :
         {"", "0;0;0;-1", "0;0;10000000;-1;5", "0;0;-1;-1;5", "0;0;0;-2;5", "0;0;0;-1;5,",
          "0;0;0;-1;5,,6", "0;0;0;-1;100000001", "0;0;0;-1;-5", "0;0;0;-1;1e7", "0;0;0;-1;5 ",
          "-1;0;0;-1;5", "0;9001;0;-1;5", "x;0;0;-1;5"}) {
        EXPECT_FALSE(RunFrames::decode(wrong)) << wrong;
    }
}

}  // namespace
}  // namespace game::test
