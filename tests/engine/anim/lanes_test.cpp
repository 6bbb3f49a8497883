/*
 * Checks the four-lane vector, quaternion and matrix arithmetic of engine::lanes against scalar
 * formulas from GLM and the standard library. Hand-picked edge cases followed by random values
 * come from inputs, and expectEachLane sends four neighbouring values at a time through the lane
 * version and compares each lane's bytes with the scalar result for the same value. A lane formula
 * must therefore match its scalar partner in the order of its operations too, since float rounding
 * depends on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/lanes.h"

namespace {

using namespace engine::lanes;

// Compares bytes, not values: 0.0 and -0.0 differ, and a NaN equals one with the same bits, which
// == would refuse. T must have no padding, whose bytes could differ by chance.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The legs are solved four bones at a time: a race replays bit for bit only if every lane
// gives exactly what GLM's scalar formula gives, signs of zero and the branch taken included.
struct Inputs {
    std::vector<glm::vec3> vectors;
    std::vector<glm::quat> quats;
};

Inputs inputs() {
    Inputs in;
    in.vectors = {glm::vec3(0.0f),
                  glm::vec3(-0.0f, 0.0f, -0.0f),
                  glm::vec3(0.0f, -0.44f, 0.0f),
                  glm::vec3(1.0f, 0.0f, 0.0f),
                  glm::vec3(1e-7f, -1e-7f, 0.0f),  // shorter than the solve's thresholds
                  glm::vec3(3.0f, 4.0f, 12.0f),
                  glm::vec3(-0.1f, -0.87f, 0.25f)};
    in.quats = {glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                glm::quat(0.0f, 0.0f, 0.0f, 0.0f),
                glm::quat(0.0f, -0.0f, 1.0f, 0.0f),
                glm::quat(2.0f, 0.2f, -0.4f, 0.1f),
                glm::angleAxis(2.5f, glm::vec3(0.0f, 0.0f, 1.0f)),
                glm::angleAxis(3.1f, glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f)))};
    // A fixed seed, so a failing input turns up again at the same index on the next run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    for (int i = 0; i < 60; ++i) {
        in.vectors.emplace_back(u(rng), u(rng), u(rng));
        in.quats.push_back(glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng))));
    }
    return in;
}

// Runs `lanes` on four inputs at a time and checks each lane against `scalar`.
template <class T, class Lanes, class Scalar>
void expectEachLane(const std::vector<T>& values, Lanes lanes, Scalar scalar) {
    // The window moves on by one, so all but the values near the ends go through each of the four
    // lanes in turn; the 67 vectors make 64 windows. Adding 3 on the left keeps the unsigned size
    // from wrapping when there are fewer than four values, in which case nothing is checked.
    for (std::size_t i = 0; i + 3 < values.size(); ++i) {
        const auto got = lanes(values[i], values[i + 1], values[i + 2], values[i + 3]);
        for (int k = 0; k < 4; ++k) {
            const auto want = scalar(values[i + static_cast<std::size_t>(k)]);
            EXPECT_TRUE(sameBits(got.lane(k), want)) << "input " << i + k;
        }
    }
}

TEST(Lanes, VectorFormulasAreBitForBitGlms) {
    const Inputs in = inputs();
    const glm::vec3 side(0.3f, -0.0f, 1.0f);
    expectEachLane(
        in.vectors, [](auto a, auto b, auto c, auto d) { return normalize(V3::of(a, b, c, d)); },
        [](glm::vec3 v) { return glm::normalize(v); });
    expectEachLane(
        in.vectors,
        [&side](auto a, auto b, auto c, auto d) {
            return cross(V3::of(a, b, c, d), V3::all(side));
        },
        [&side](glm::vec3 v) { return glm::cross(v, side); });
    expectEachLane(
        in.vectors,
        [&side](auto a, auto b, auto c, auto d) {
            const V3 v = V3::of(a, b, c, d);
            // The lane version has no branch: v / len is worked out for the zero vector as well,
            // giving NaN, and select must then take side in that lane. The vector (1e-7, -1e-7, 0)
            // has a length near 1.4e-7, below 1e-6, so it takes side too.
            const F4 len = length(v);
            return select(len > F4::all(1e-6f), v / len, V3::all(side)) * dot(v, V3::all(side));
        },
        [&side](glm::vec3 v) {
            const float len = glm::length(v);
            return (len > 1e-6f ? v / len : side) * glm::dot(v, side);
        });
}

TEST(Lanes, QuaternionFormulasAreBitForBitGlms) {
    const Inputs in = inputs();
    const glm::quat other(0.6f, -0.2f, 0.7f, 0.1f);
    expectEachLane(
        in.quats, [](auto a, auto b, auto c, auto d) { return normalize(Q4::of(a, b, c, d)); },
        [](const glm::quat& q) { return glm::normalize(q); });
    // Zero quaternions divide by zero here as in GLM: compare only the invertible ones.
    std::vector<glm::quat> invertible;
    std::copy_if(in.quats.begin(), in.quats.end(), std::back_inserter(invertible),
                 [](const glm::quat& q) { return glm::dot(q, q) > 0.0f; });
    expectEachLane(
        invertible, [](auto a, auto b, auto c, auto d) { return inverse(Q4::of(a, b, c, d)); },
        [](const glm::quat& q) { return glm::inverse(q); });
    // The product depends on the order, so the fixed quaternion is tried on the left here and on
    // the right below.
    expectEachLane(
        in.quats,
        [&other](auto a, auto b, auto c, auto d) { return Q4::all(other) * Q4::of(a, b, c, d); },
        [&other](const glm::quat& q) { return other * q; });
    expectEachLane(
        in.quats,
        [&other](auto a, auto b, auto c, auto d) { return Q4::of(a, b, c, d) * Q4::all(other); },
        [&other](const glm::quat& q) { return q * other; });
}

// Rotation matrices near each of quat_cast's four branches (and rotations too big to be
// rotations), times a second matrix, as the bone solve uses them.
TEST(Lanes, MatrixToQuaternionIsBitForBitGlms) {
    const Inputs in = inputs();
    std::vector<glm::mat3> matrices;
    for (const glm::quat& q : in.quats)
        matrices.push_back(glm::mat3_cast(q));
    // No turn makes w the largest part, and half a turn about x, y or z makes that axis's part the
    // largest, so these reach all four branches.
    for (float angle : {0.0f, 3.14159265f, 3.1f})
        for (glm::vec3 axis : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)})
            matrices.push_back(glm::mat3_cast(glm::angleAxis(angle, axis)));
    matrices.push_back(glm::mat3(2.0f));
    // The transpose of a rotation matrix is its inverse. This quaternion's squared length is 0.95,
    // so the matrix is slightly off a pure rotation.
    const glm::mat3 rest = glm::transpose(glm::mat3_cast(glm::quat(0.9f, 0.1f, -0.3f, 0.2f)));
    expectEachLane(
        matrices,
        [&rest](auto a, auto b, auto c, auto d) {
            return normalize(quatCast(M3::of(a, b, c, d) * M3::of(rest, rest, rest, rest)));
        },
        [&rest](const glm::mat3& m) { return glm::normalize(glm::quat_cast(m * rest)); });
}

TEST(Lanes, ClampsAndSignsAreTheStandardLibrarys) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float v, lo, hi;
    };
    // hi below lo happens for a leg whose bones differ greatly in length.
    const Case cases[] = {{0.5f, 0.0f, 1.0f},  {-2.0f, 0.0f, 1.0f}, {3.0f, 0.0f, 1.0f},
                          {-0.0f, 0.0f, 1.0f}, {nan, 0.0f, 1.0f},   {0.2f, 1.0f, 0.5f},
                          {0.7f, 1.0f, 0.5f},  {2.0f, 1.0f, 0.5f}};
    for (const Case& c : cases) {
        const F4 got = clamp(F4::all(c.v), F4::all(c.lo), F4::all(c.hi));
        EXPECT_TRUE(sameBits(got.lane(0), std::clamp(c.v, c.lo, c.hi))) << c.v << " " << c.lo;
        // std::max gives its first argument unless the second is greater, so for -0.0 and for NaN
        // the answer is +0.0, and the lanes have to make the same choice.
        EXPECT_TRUE(sameBits(maxZero(F4::all(c.v)).lane(0), std::max(0.0f, c.v))) << c.v;
        EXPECT_TRUE(sameBits(abs(F4::all(c.v) - F4::all(c.lo)).lane(0), std::fabs(c.v - c.lo)));
        EXPECT_TRUE(sameBits((-F4::all(c.v)).lane(0), -c.v));
    }
    // Lane k of the result is the input lane named by argument k, counted from 0, so 1, 2, 3, 4
    // becomes 4, 4, 1, 2.
    const F4 picked = F4::of(1.0f, 2.0f, 3.0f, 4.0f).pick<3, 3, 0, 1>();
    EXPECT_EQ(picked.lane(0), 4.0f);
    EXPECT_EQ(picked.lane(2), 1.0f);
    EXPECT_EQ(picked.lane(3), 2.0f);
    // Bit k of the mask stands for lane k: 0b0101 takes 1.0 in lanes 0 and 2 and -0.0 in lanes 1
    // and 3.
    const F4 chosen = select(lanesOf(0b0101), F4::all(1.0f), F4::all(-0.0f));
    EXPECT_TRUE(sameBits(chosen.lane(1), -0.0f));
    EXPECT_EQ(chosen.lane(2), 1.0f);
}

}  // namespace
