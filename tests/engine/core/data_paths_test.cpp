/*
 * Checks that the data folder is share/sprint next to the executable's own folder, whatever the
 * executable itself is called.
 */
#include "engine/core/data_paths.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(DataPaths, DataLiesBesideTheExecutablesFolder) {
    EXPECT_EQ(gameDataDir("/usr/local/bin/sprint"), "/usr/local/share/sprint");
    EXPECT_EQ(gameDataDir("/work/build/bin/test_game_race"), "/work/build/share/sprint");
    EXPECT_EQ(gameDataDir().filename(), "sprint");
}

}  // namespace
}  // namespace engine
