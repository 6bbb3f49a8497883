/*
 * Checks a colon-joined list of racer IDs kept under one preference key. Each case puts a list
 * object over an in-memory store and compares its answers with the raw string behind it. Reading
 * returns the pieces exactly as stored, the ID view drops empties and repeats, and adding writes
 * the tidied form back.
 */
#include <gtest/gtest.h>

#include "engine/prefs/preference_store.h"
#include "game/racer/racer_id_list.h"

namespace game::test {
namespace {

using Ids = std::vector<std::string>;

TEST(RacerIdListTest, AbsentListReadsAsOneEmptyId) {
    auto prefs = engine::PreferenceStore::inMemory();
    RacerIdList list(prefs, RacerIdList::SAVED_RACER_MEMORY);
    EXPECT_EQ(list.read(), Ids{""});
    EXPECT_TRUE(list.ids().empty());
    EXPECT_FALSE(list.contains(""));
}

TEST(RacerIdListTest, AddAndRemoveKeepTheStoredFormWithoutEmptiesOrRepeats) {
    auto prefs = engine::PreferenceStore::inMemory();
    RacerIdList list(prefs, RacerIdList::PLAYABLE_RACER_MEMORY);
    struct Step {
        bool add;
        const char* id;
        bool result;
        const char* stored;
    };
    // The steps share one list, so each expected string builds on the steps before it. Adding an
    // ID already present succeeds without change, while "C:3" is refused because a colon would
    // split it in two.
    const Step steps[] = {
        {true, "A__1", true, "A__1"},       {true, "B_x_2", true, "A__1:B_x_2"},
        {true, "A__1", true, "A__1:B_x_2"}, {true, "", false, "A__1:B_x_2"},
        {true, "C:3", false, "A__1:B_x_2"}, {false, "Z__9", false, "A__1:B_x_2"},
        {false, "A__1", true, "B_x_2"},     {false, "B_x_2", true, ""},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.add ? list.add(s.id) : list.remove(s.id), s.result) << s.id;
        EXPECT_EQ(prefs.getString("PLAYABLE RACER IDS"), s.stored) << s.id;
    }
    EXPECT_EQ(list.read(), Ids{""});
}

TEST(RacerIdListTest, WritingCleansAListStoredElsewhere) {
    auto prefs = engine::PreferenceStore::inMemory();
    prefs.setString("SAVED RACER IDS", ":A__1::B__2:A__1:");
    RacerIdList list(prefs, "SAVED RACER IDS");
    // Five colons make six pieces, including the empty ones at both ends.
    EXPECT_EQ(list.read(), (Ids{"", "A__1", "", "B__2", "A__1", ""}));
    EXPECT_EQ(list.ids(), (Ids{"A__1", "B__2"}));
    EXPECT_TRUE(list.contains("B__2"));
    list.add("C__3");
    EXPECT_EQ(prefs.getString("SAVED RACER IDS"), "A__1:B__2:C__3");
}

}  // namespace
}  // namespace game::test
