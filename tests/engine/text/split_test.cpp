/*
 * Checks that splitting on a separator and joining again gives back the original text, empty
 * pieces included.
 */
#include "engine/text/split.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using Pieces = std::vector<std::string>;

// n separators give n + 1 pieces, so ":" gives two empty ones and the empty text gives one, not
// none.
TEST(Split, KeepsEmptyPiecesAndJoinUndoesIt) {
    const struct {
        const char* text;
        Pieces pieces;
    } cases[] = {
        {"a::b", {"a", "", "b"}},
        {"", {""}},
        {":", {"", ""}},
        {":a:", {"", "a", ""}},
        {"abc", {"abc"}},
        {"id1:id2", {"id1", "id2"}},
        {"加载:参赛者", {"加载", "参赛者"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split(c.text, ':'), c.pieces) << c.text;
        EXPECT_EQ(join(c.pieces, ":"), c.text);
    }
}

TEST(Join, SeparatorOnlyBetweenPieces) {
    // No pieces and one empty piece both join to the empty text.
    EXPECT_EQ(join({}, "&"), "");
    EXPECT_EQ(join({"record", "paths"}, "&"), "record&paths");
    EXPECT_EQ(join({"a", "b", "c"}, ", "), "a, b, c");
}

}  // namespace
}  // namespace engine
