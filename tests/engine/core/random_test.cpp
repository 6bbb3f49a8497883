/*
 * Checks the bounds, spread and repeatability of the random generator. Seeds are fixed, so a
 * statistical check gives the same outcome on each run of a given build.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Random, IntegerRangeExcludesTheUpperBound) {
    engine::Random r(1);
    std::set<int> seen;
    // With five possible values, 2000 draws make a missing one practically impossible.
    for (int i = 0; i < 2000; ++i)
        seen.insert(r.range(-2, 3));
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(r.range(5, 5), 5);
    // An empty or reversed range yields its lower bound.
    EXPECT_EQ(r.range(5, 1), 5);
    for (int i = 0; i < 100; ++i) {
        // The width of this range is 2^32 - 1, which does not fit in an int.
        const int v = r.range(INT32_MIN, INT32_MAX);
        EXPECT_LT(v, INT32_MAX);
    }
}

TEST(Random, FloatRangeIncludesBothEnds) {
    engine::Random r(2);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const float v = r.range(0.25f, 0.75f);
        ASSERT_GE(v, 0.25f);
        ASSERT_LE(v, 0.75f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The outer 0.001 is 1/500 of the range, so about 40 of the 20000 draws should land there.
    EXPECT_LT(lo, 0.251f);
    EXPECT_GT(hi, 0.749f);
    EXPECT_EQ(r.range(3.0f, 3.0f), 3.0f);
}

TEST(Random, PointsInsideTheUnitCircleCoverTheDiscUniformly) {
    engine::Random r(3);
    int inner = 0;
    const int n = 40000;
    for (int i = 0; i < n; ++i) {
        const glm::vec2 p = r.insideUnitCircle();
        const float d2 = p.x * p.x + p.y * p.y;
        ASSERT_LE(d2, 1.0f);
        // Compares squared lengths: 0.5 * 0.5 = 0.25.
        if (d2 <= 0.25f)
            ++inner;
    }
    // A disc of radius 0.5 holds a quarter of the area (a sqrt-free sampler would crowd it).
    EXPECT_NEAR(static_cast<double>(inner) / n, 0.25, 0.01);
}

TEST(Random, SameSeedSameSequence) {
    engine::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.range(0, 1000);
        EXPECT_EQ(x, b.range(0, 1000));
        differs = differs || x != c.range(0, 1000);
    }
    EXPECT_TRUE(differs);
    a.seed(7);
    b.seed(7);
    EXPECT_EQ(a.value(), b.value());
}

}  // namespace
