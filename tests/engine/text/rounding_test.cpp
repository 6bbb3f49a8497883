/*
 * Checks float-to-integer rounding and truncation against fixed tables, including halves, values
 * beyond the int range, infinities and NaN.
 */
#include "engine/text/rounding.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace engine {
namespace {

// Input outside the int range saturates at INT_MIN or INT_MAX and NaN becomes 0, where a plain
// cast would be undefined behaviour. Just below one half, adding 0.5f already rounds up to 1.0f,
// so an add-and-floor version would give 1 instead of 0.
TEST(Rounding, HalvesGoToTheEvenNeighbourAndTruncationTowardsZero) {
    const struct {
        float value;
        int rounded;
        int truncated;
    } cases[] = {
        {0.0f, 0, 0},
        {0.5f, 0, 0},
        {1.5f, 2, 1},
        {2.5f, 2, 2},
        {3.5f, 4, 3},
        {-0.5f, 0, 0},
        {-1.5f, -2, -1},
        {-2.5f, -2, -2},
        {2.4999998f, 2, 2},
        {2.5000002f, 3, 2},
        {-2.7f, -3, -2},
        {2.7f, 3, 2},
        {0.49999997f, 0, 0},  // the float just below one half
        {-0.49999997f, 0, 0},
        {8388609.0f, 8388609, 8388609},  // whole floats above 2^23 stay as they are
        {2147483520.0f, 2147483520, 2147483520},
        {3e9f, INT_MAX, INT_MAX},
        {-3e9f, INT_MIN, INT_MIN},
        {-2147483648.0f, INT_MIN, INT_MIN},
        {HUGE_VALF, INT_MAX, INT_MAX},
        {std::nanf(""), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
        EXPECT_EQ(truncate(c.value), c.truncated) << c.value;
    }
}

TEST(Rounding, FloatResultKeepsWholeAndSpecialValues) {
    EXPECT_EQ(roundHalfEvenf(6.5f), 6.0f);
    EXPECT_EQ(roundHalfEvenf(-7.5f), -8.0f);
    EXPECT_EQ(roundHalfEvenf(1e20f), 1e20f);
    EXPECT_EQ(roundHalfEvenf(-HUGE_VALF), -HUGE_VALF);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(roundHalfEvenf(std::nanf(""))));
}

}  // namespace
}  // namespace engine
