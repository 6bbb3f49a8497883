/*
 * Checks what a ray query returns: the nearest solid collider, its body, the distance, point and
 * normal, and on a mesh the texture coordinate as well. Scenes are built from static and dynamic
 * colliders and queried mostly without a step, so the expected numbers follow directly from
 * positions and sizes. Tables of cases share one scene where only the ray differs. The last test
 * covers a mesh with unusable indices, which must be logged and left out of queries.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/log/log.h"
#include "engine/physics/mesh_collider.h"
#include "physics_fixture.h"

namespace {

using test::PhysicsTest;

// When `hit` is nullptr the distance, point and normal are placeholders that are not compared.
struct RayCase {
    const char* name;
    glm::vec3 origin, direction;
    float maxDistance;
    std::uint32_t mask;
    const char* hit;  // name of the object hit, nullptr for none
    float distance;
    glm::vec3 point, normal;
};

TEST_F(PhysicsTest, RaycastReportsTheFirstColliderDistancePointAndNormal) {
    makeGround();
    auto box = makeBox("Box", {0.0f, 1.0f, 5.0f});
    body(box).useGravity = false;
    // The masked case clears bit 3 with ~(1u << 3), so its ray must pass the box.
    box->getComponent<engine::Collider>()->layer = 3;
    auto trigger = w.scene.createObject("Trigger");
    trigger->transform().localPosition = {0.0f, 1.0f, 2.0f};
    // The trigger fills z from 0 to 4, right across the path from z = -3 to the box, so a ray that
    // stopped at triggers would report it first.
    trigger->addComponent<engine::BoxCollider>(glm::vec3(4.0f))->isTrigger = true;
    auto ball = w.scene.createObject("Ball");  // static sphere
    ball->transform().localPosition = {-5.0f, 3.0f, 0.0f};
    ball->addComponent<engine::SphereCollider>(0.5f);

    const float inf = engine::PhysicsWorld::INFINITE_DISTANCE;
    const std::uint32_t all = engine::PhysicsWorld::ALL_LAYERS;
    // The box's near face is at z = 5 - 0.5 = 4.5, which is 7.5 from an origin at z = -3: a limit
    // of 7.0 misses and 7.6 hits. The direction of length 7 must still give a distance of 5, in
    // world units, and a zero direction gives no hit.
    const std::vector<RayCase> cases = {
        {"down onto the ground",
         {0, 5, 0},
         {0, -1, 0},
         inf,
         all,
         "Ground",
         5.0f,
         {0, 0, 0},
         {0, 1, 0}},
        {"direction is normalised",
         {1, 5, 1},
         {0, -7, 0},
         inf,
         all,
         "Ground",
         5.0f,
         {1, 0, 1},
         {0, 1, 0}},
        {"through the trigger to the box",
         {0, 1, -3},
         {0, 0, 1},
         inf,
         all,
         "Box",
         7.5f,
         {0, 1, 4.5f},
         {0, 0, -1}},
        {"box's layer masked out", {0, 1, -3}, {0, 0, 1}, inf, ~(1u << 3), nullptr, 0, {}, {}},
        {"stops short", {0, 1, -3}, {0, 0, 1}, 7.0f, all, nullptr, 0, {}, {}},
        {"just reaches", {0, 1, -3}, {0, 0, 1}, 7.6f, all, "Box", 7.5f, {0, 1, 4.5f}, {0, 0, -1}},
        {"sphere from the side",
         {-9, 3, 0},
         {1, 0, 0},
         inf,
         all,
         "Ball",
         3.5f,
         {-5.5f, 3, 0},
         {-1, 0, 0}},
        {"up into the sky", {0, 1, 0}, {0, 1, 0}, inf, all, nullptr, 0, {}, {}},
        {"zero direction", {0, 5, 0}, {0, 0, 0}, inf, all, nullptr, 0, {}, {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = physics.raycast(c.origin, c.direction, c.maxDistance, c.mask);
        if (c.hit == nullptr) {
            EXPECT_FALSE(hit) << (hit ? hit->gameObject->name() : "");
            // The checks below read through `hit`, which is empty here.
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->gameObject->name(), c.hit);
        EXPECT_EQ(hit->collider, hit->gameObject->getComponent<engine::Collider>());
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        EXPECT_NEAR(glm::length(hit->point - c.point), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-4f);
        // Boxes and spheres supply no texture coordinate, and the flag has to say so.
        EXPECT_FALSE(hit->hasTextureCoord);
    }
}

TEST_F(PhysicsTest, RaycastOnACompoundChildNamesThatColliderAndItsBody) {
    auto root = w.scene.createObject("Racer");
    root->addComponent<engine::RigidBody>()->useGravity = false;
    // The capsule is 0.3 in radius and 1.8 high with its caps, so its top is at y = 0.9 and the
    // ray at x = 0.5 passes beside it to the foot.
    root->addComponent<engine::CapsuleCollider>(0.3f, 1.8f);
    auto foot = w.scene.createObject("footRight", root);
    foot->transform().localPosition = {0.5f, -0.8f, 0.0f};
    foot->addComponent<engine::BoxCollider>(glm::vec3(0.1f, 0.1f, 0.3f));
    const auto hit = physics.raycast({0.5f, 3.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, foot);
    EXPECT_EQ(hit->rigidbody, root->getComponent<engine::RigidBody>());
    // The foot's top is at -0.8 + 0.05 = -0.75, which is 3.75 below the origin of the ray.
    EXPECT_NEAR(hit->distance, 3.0f + 0.8f - 0.05f, 1e-4f);
    const auto body = physics.raycast({0.0f, 3.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(body);
    EXPECT_EQ(body->gameObject, root);
    EXPECT_NEAR(body->distance, 3.0f - 0.9f, 1e-4f);
}

struct UvCase {
    glm::vec2 at;  // local x, y on the quad
    glm::vec2 uv;
};

TEST_F(PhysicsTest, RaycastOnAMeshColliderGivesTheTextureCoordinate) {
    auto swatch = w.scene.createObject("Swatch");
    swatch->transform().localPosition = {0.0f, 2.0f, 10.0f};
    swatch->transform().localScale = {2.0f, 1.0f, 1.0f};  // 4 × 2 on screen
    swatch->addComponent<engine::MeshCollider>(engine::CollisionMesh::quad(2.0f, 2.0f));
    // The scaled quad is 4 wide and 2 high, so u = 0.5 + x / 4 and v = 0.5 + y / 2. For (-1.9,
    // -0.9) that gives (0.025, 0.05).
    const std::vector<UvCase> cases = {
        {{0.0f, 0.0f}, {0.5f, 0.5f}},
        {{1.0f, 0.5f}, {0.75f, 0.75f}},
        {{-1.9f, -0.9f}, {0.025f, 0.05f}},
        {{1.5f, -0.5f}, {0.875f, 0.25f}},
    };
    for (const UvCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        // `at` is added to the quad's centre in world units, after the scale. The quad stands at z
        // = 10 and the ray starts at z = 0, hence the distance of 10.
        const auto hit = physics.raycast({c.at.x, 2.0f + c.at.y, 0.0f}, {0.0f, 0.0f, 1.0f});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->gameObject, swatch);
        EXPECT_NEAR(hit->distance, 10.0f, 1e-4f);
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
        ASSERT_TRUE(hit->hasTextureCoord);
        EXPECT_GE(hit->triangleIndex, 0);
        EXPECT_NEAR(hit->textureCoord.x, c.uv.x, 1e-4f);
        EXPECT_NEAR(hit->textureCoord.y, c.uv.y, 1e-4f);
    }
    // The scaled quad ends at x = 2.
    EXPECT_FALSE(physics.raycast({2.5f, 2.0f, 0.0f}, {0.0f, 0.0f, 1.0f})) << "beside it";
}

TEST_F(PhysicsTest, ABadMeshIsLoggedAndTakesNoPart) {
    engine::Log log;
    auto recorder = log.addRecorder();
    w.services.log = &log;
    auto mesh = std::make_shared<engine::CollisionMesh>();
    mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Index 7 points past the three positions.
    mesh->indices = {0, 1, 7};
    auto o = w.scene.createObject("Broken");
    o->addComponent<engine::MeshCollider>(mesh);
    // This ray would pass through the triangle if the indices were good, so a miss shows that the
    // mesh was left out.
    EXPECT_FALSE(physics.raycast({0.2f, 0.2f, -1.0f}, {0.0f, 0.0f, 1.0f}));
    step();
    EXPECT_TRUE(recorder->contains(engine::LogLevel::error, "Broken"));
    EXPECT_EQ(recorder->lines().size(), 1u) << "once, not every step";
    // `log` is a local and dies before the fixture's world, so the pointer must not outlive it.
    w.services.log = nullptr;
}

}  // namespace
