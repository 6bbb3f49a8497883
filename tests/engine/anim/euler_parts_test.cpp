#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/anim/euler_parts.h"
#include "engine/core/math3d.h"

namespace {

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Every rotation a runner's pitch or heading is read from must give exactly the angles of
// eulerAngles: a race replays bit for bit only if the two never part.
TEST(EulerParts, EachAngleIsBitForBitTheOneOfEulerAngles) {
    std::vector<glm::quat> rotations = {
        glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
        engine::euler(30.0f, 45.0f, 10.0f),
        engine::euler(-12.5f, 359.9f, -0.0f),
        engine::euler(90.0f, 20.0f, 30.0f),   // looking straight down: roll goes into yaw
        engine::euler(-90.0f, 200.0f, 5.0f),  // straight up
        engine::euler(89.99995f, 10.0f, 0.0f),
        engine::euler(89.8f, 10.0f, 20.0f),  // near the gimbal on either side of its bound
        engine::euler(-89.9f, 150.0f, 40.0f),
        engine::euler(89.95f, 300.0f, 60.0f),
        glm::quat(0.0f, 0.0f, 1.0f, 0.0f),   // half a turn about y
        glm::quat(2.0f, 0.2f, -0.4f, 0.1f),  // not of unit length
        glm::quat(-0.7f, 0.1f, 0.7f, 0.0f),  // the other sign of the same turn
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> degrees(-400.0f, 400.0f);
    for (int i = 0; i < 200; ++i)
        rotations.push_back(engine::euler(degrees(random), degrees(random), degrees(random)));

    for (const glm::quat& q : rotations) {
        SCOPED_TRACE(::testing::Message() << q.w << " " << q.x << " " << q.y << " " << q.z);
        const glm::vec3 all = engine::eulerAngles(q);
        const glm::vec3 xz = engine::eulerXZ(q);
        EXPECT_TRUE(sameBits(engine::eulerX(q), all.x)) << engine::eulerX(q) << " " << all.x;
        EXPECT_TRUE(sameBits(engine::eulerY(q), all.y)) << engine::eulerY(q) << " " << all.y;
        EXPECT_TRUE(sameBits(xz.x, all.x));
        EXPECT_TRUE(sameBits(xz.z, all.z)) << xz.z << " " << all.z;
        EXPECT_EQ(xz.y, 0.0f);
    }
}

}  // namespace
