// The step's collider-pair table: every pair found again, emptied at once, growing as needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/physics/pair_index.h"

namespace {

using engine::detail::PairIndex;
using engine::detail::PairKey;

PairKey keyAt(std::uint64_t i) {
    // Collider keys are (handle index << 32 | generation): neighbours differ in the high bits.
    return {(i << 32) | 1u, ((i + 7) << 32) | 3u};
}

// Each round refills the same cleared index with more pairs, so entries left from an earlier round
// would show up as not fresh or in the wrong slot.
TEST(PairIndex, FindsEveryPairItHoldsAndNothingElseAcrossGrowthAndClears) {
    PairIndex index;
    EXPECT_EQ(index.find(keyAt(1)), PairIndex::NONE);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // 40, 190, then 340 pairs.
        const std::uint64_t count = 40 + 150 * static_cast<std::uint64_t>(round);  // grows
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto [slot, fresh] = index.insert(keyAt(i), i);
            EXPECT_TRUE(fresh);
            // Both the stored value and the expected result are `i`, counted from zero again after
            // each clear.
            EXPECT_EQ(slot, i);
        }
        // The 999 must not replace the 5 stored first; the insert hands back the existing value.
        const auto [again, fresh] = index.insert(keyAt(5), 999);
        EXPECT_FALSE(fresh) << "a pair is stored once";
        EXPECT_EQ(again, 5u);
        EXPECT_EQ(index.size(), count);
        for (std::uint64_t i = 0; i < count; ++i)
            EXPECT_EQ(index.find(keyAt(i)), i);
        // The first key past those inserted in this round.
        EXPECT_EQ(index.find(keyAt(count)), PairIndex::NONE);
        EXPECT_EQ(index.find({keyAt(3).second, keyAt(3).first}), PairIndex::NONE)
            << "the order of the two keys counts";
        index.clear();
        EXPECT_EQ(index.size(), 0u);
        EXPECT_EQ(index.find(keyAt(0)), PairIndex::NONE) << "emptied";
    }
}

}  // namespace
