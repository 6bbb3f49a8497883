/*
 * Checks the text form of a leaderboard page: colons end entries, stars part their fields, and
 * times become negated whole numbers. The tests call the encoder directly and cut its output apart
 * with engine::split, so no service is needed.
 */
#include <gtest/gtest.h>

#include "engine/text/split.h"
#include "game/online/leaderboard_page.h"

namespace game::test {
namespace {

TEST(LeaderboardPageTest, TimesAreStoredNegatedInTenThousandthsAndReadBack) {
    const struct {
        float seconds;
        long long stored;
    } cases[] = {
        {10.512f, -105120}, {9.876f, -98760}, {6.45f, -64500}, {44.0001f, -440001}, {0.0f, 0}};
    for (const auto& c : cases) {
        // A float holds 10.512 only approximately, so the scaled value must land on the nearest
        // integer, -105120.
        EXPECT_EQ(LeaderboardPage::encodeTime(c.seconds), c.stored) << c.seconds;
        EXPECT_FLOAT_EQ(LeaderboardPage::decodeTime(c.stored), c.seconds) << c.stored;
    }
    // The fastest time has the highest stored value.
    EXPECT_GT(LeaderboardPage::encodeTime(9.5f), LeaderboardPage::encodeTime(9.6f));
}

TEST(LeaderboardPageTest, EveryEntryEndsInAColonAndHasSevenStarFields) {
    const std::vector<LeaderboardPage::Entry> entries = {
        {"p0", 0, "Ann", -98760, "Bolt", "2026-01-02", "0.17"},
        {"p1", 1, "Bea", -99000, "Dash", "", ""},
        {"p2", 2, "Cy", -100000, "", "", ""},
    };
    const std::string page = LeaderboardPage::encode(entries);
    EXPECT_EQ(page.substr(0, page.find(':')), "p0*0*Ann*-98760*Bolt*2026-01-02*0.17");
    const auto pieces = engine::split(page, ':');
    // Three entries give four pieces, because the last colon leaves an empty one behind it.
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces.back(), "");
    // Empty fields keep their stars: the third entry reads p2*2*Cy*-100000***, six stars and so
    // seven fields.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(engine::split(pieces[i], '*').size(), 7u) << i;
    EXPECT_EQ(LeaderboardPage::encode({}), "");
}

TEST(LeaderboardPageTest, SeparatorsInsideNamesCannotSplitAnEntry) {
    const std::string page = LeaderboardPage::encode({{"p:0", 3, "A*n:n", 1234, "Ra*cer", "1:2", ""}});
    const auto pieces = engine::split(page, ':');
    ASSERT_EQ(pieces.size(), 2u);
    // Each separator inside a value becomes one space; the closing star precedes the empty seventh
    // field.
    EXPECT_EQ(pieces[0], "p 0*3*A n n*1234*Ra cer*1 2*");
}

}  // namespace
}  // namespace game::test
