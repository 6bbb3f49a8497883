/*
 * Checks the scene data a renderer works from: material state, sky, camera projection, light
 * direction, draw queues and particles. The material tests stand alone, while the others build
 * objects in the fixture's World and read their components. The particle tests advance time with
 * runFrames in fixed steps of 0.05 s, so how much is emitted and when it dies follows from the
 * frame count.
 */
#include <gtest/gtest.h>
#include <glm/trigonometric.hpp>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"

namespace engine {
namespace {

TEST(MaterialTest, ClothingFadeSetUpBlendsWithDepthWrites) {
    // What racer clothing sets on its material instances.
    Material m(glm::vec4(0.2f, 0.3f, 0.4f, 1.0f));
    m.setFloat("_Mode", 2.0f);
    m.setInt("_SrcBlend", 5);
    m.setInt("_DstBlend", 10);
    m.setInt("_ZWrite", 1);
    m.disableKeyword("_ALPHATEST_ON");
    m.enableKeyword("_ALPHABLEND_ON");
    m.disableKeyword("_ALPHAPREMULTIPLY_ON");
    m.renderQueue = 2998;
    // The blend mode follows from the properties and keywords set above, as the blend member
    // itself was never assigned.
    EXPECT_EQ(m.effectiveBlend(), BlendMode::Alpha);
    EXPECT_TRUE(m.depthWrite());
    EXPECT_EQ(m.getInt("_DstBlend"), 10);
    EXPECT_EQ(m.getFloat("_Missing", -1.0f), -1.0f);

    const std::shared_ptr<Material> copy = m.instance();
    copy->color.r = 1.0f;
    // Changing the copy leaves the original alone, though the copy did start with its keywords.
    EXPECT_EQ(m.color.r, 0.2f);  // an instance is its own
    EXPECT_TRUE(copy->isKeywordEnabled("_ALPHABLEND_ON"));

    Material glow;
    glow.blend = BlendMode::Additive;
    // Additive blending turns depth writes off by default, and an explicit _ZWrite of 1 overrides
    // that.
    EXPECT_FALSE(glow.depthWrite());
    glow.setInt("_ZWrite", 1);
    EXPECT_TRUE(glow.depthWrite());
}

TEST(MaterialTest, SkyRoundTripsThroughAMaterial) {
    Sky s;
    s.topColor = {0.1f, 0.2f, 0.3f};
    // Zero must survive the trip as a real value and not be taken for a missing one.
    s.sunSize = 0.0f;
    const Sky back = Sky::fromMaterial(*s.toMaterial());
    EXPECT_EQ(back.topColor, s.topColor);
    EXPECT_EQ(back.horizonColor, s.horizonColor);
    EXPECT_EQ(back.sunSize, 0.0f);
}

// Gives each test a new World, so objects and elapsed time do not carry over.
class SceneDataTest : public ::testing::Test {
  protected:
    World world;
};

TEST_F(SceneDataTest, CameraLooksAlongItsForwardInALeftHandedWorld) {
    const Ref<GameObject> o = world.scene.createObject("Camera");
    o->transform().localPosition = {0, 1, -10};
    const Ref<Camera> cam = o->addComponent<Camera>();
    const float aspect = 16.0f / 9.0f;

    // The viewport runs from 0 to 1 with its centre at 0.5, and z is the distance along the view.
    // The camera at z = -10 sees this point 10 units ahead.
    const glm::vec3 ahead = cam->worldToViewportPoint({0, 1, 0}, aspect);
    EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.y, 0.5f, 1e-5f);
    EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
    EXPECT_GT(cam->worldToViewportPoint({1, 1, 0}, aspect).x, 0.5f);    // +x is right
    EXPECT_GT(cam->worldToViewportPoint({0, 2, 0}, aspect).y, 0.5f);    // +y is up
    EXPECT_LT(cam->worldToViewportPoint({0, 1, -20}, aspect).z, 0.0f);  // behind

    // Turned 90 degrees about y, forward becomes +x.
    o->transform().setEulerAngles({0, 90, 0});
    // The camera stands at (0, 1, -10), so this point is 10 units from it along +x.
    EXPECT_NEAR(cam->worldToViewportPoint({10, 1, -10}, aspect).x, 0.5f, 1e-4f);
    EXPECT_GT(cam->worldToViewportPoint({10, 1, -10}, aspect).z, 0.0f);

    // A point at the top edge of the vertical field of view lands on the top edge.
    o->transform().setEulerAngles({0, 0, 0});
    // Half the height visible at distance d is d * tan(fov / 2). With a field of view of 60
    // degrees, for instance, that would be about 5.77 at distance 10.
    const float up = 10.0f * std::tan(glm::radians(cam->fieldOfView * 0.5f));
    EXPECT_NEAR(cam->worldToViewportPoint({0, 1 + up, 0}, aspect).y, 1.0f, 1e-4f);
}

TEST_F(SceneDataTest, ProjectionOverrideWidensTheViewUntilReset) {
    const Ref<Camera> cam = world.scene.createObject("Camera")->addComponent<Camera>();
    glm::mat4 p = cam->projectionMatrix();
    // This element scales x, so horizontal offsets from the centre grow by half: a point at 0.6
    // would move to 0.65.
    p[0][0] *= 1.5f;
    cam->setProjectionMatrix(p);
    EXPECT_TRUE(cam->hasProjectionOverride());
    EXPECT_EQ(cam->projectionFor(4.0f)[0][0], p[0][0]);  // the override ignores the aspect
    // Uses the camera's own aspect, which the copied matrix was made for, so the factor of 1.5 is
    // the only difference from the plain projection.
    const float x = cam->worldToViewportPoint({1, 0, 10}, cam->aspect).x;
    cam->resetProjectionMatrix();
    const float plain = cam->worldToViewportPoint({1, 0, 10}, cam->aspect).x;
    EXPECT_NEAR(x - 0.5f, (plain - 0.5f) * 1.5f, 1e-5f);
}

TEST_F(SceneDataTest, LightShinesAlongForwardOrTowardsItsAimPoint) {
    const Ref<GameObject> o = world.scene.createObject("Sun");
    const Ref<Light> sun = o->addComponent<Light>();
    o->transform().setEulerAngles({90, 0, 0});  // pitched straight down
    EXPECT_NEAR(sun->direction().y, -1.0f, 1e-5f);
    o->transform().localPosition = {0, 10, -10};
    // With an aim point set, the rotation no longer counts. The way from (0, 10, -10) to the
    // origin is (0, -10, 10), which normalizes to about (0, -0.707, 0.707).
    sun->aimPoint = glm::vec3(0.0f);
    EXPECT_NEAR(sun->direction().z, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(sun->direction().y, -std::sqrt(0.5f), 1e-5f);
}

TEST_F(SceneDataTest, MeshRendererQueueOverrideWinsAndClonesShareMaterials) {
    const Ref<GameObject> o = world.scene.createObject("Shoe");
    auto mat = std::make_shared<Material>();
    mat->renderQueue = 3000;
    const Ref<MeshRenderer> r = o->addComponent<MeshRenderer>(Mesh::box(), mat);
    EXPECT_EQ(r->effectiveQueue(), 3000);
    r->renderQueue = 2994;
    EXPECT_EQ(r->effectiveQueue(), 2994);
    const Ref<GameObject> copy = world.scene.instantiate(o);
    const Ref<MeshRenderer> rc = copy->getComponent<MeshRenderer>();
    // Compares pointers: the clone refers to the same material object, while the queue override is
    // copied with the renderer.
    EXPECT_EQ(rc->material, mat);
    EXPECT_EQ(rc->effectiveQueue(), 2994);
}

TEST_F(SceneDataTest, RainEmitsInsideItsBoxAndDiesOutAfterStop) {
    const Ref<GameObject> o = world.scene.createObject("Rain");
    o->transform().localPosition = {0, 20, 0};
    const Ref<ParticleSystem> rain = o->addComponent<ParticleSystem>();
    rain->emissionRate = 1000.0f;
    rain->maxParticles = 300;
    // Longer than the 0.3 s run below, so no drop dies before the count is taken.
    rain->lifetime = 0.5f;
    EXPECT_FALSE(rain->isPlaying());
    rain->play();
    world.runFrames(6, 0.05f);  // 0.3 s: 300 wanted, the cap holds
    EXPECT_EQ(rain->particles().size(), 300u);
    for (const ParticleSystem::Particle& p : rain->particles()) {
        // The margin of 1 leaves room for sideways drift while falling.
        EXPECT_LE(std::abs(p.position.x), rain->emitterSize.x * 0.5f + 1.0f);
        EXPECT_LT(p.position.y, 21.0f);
        EXPECT_LT(p.velocity.y, 0.0f);
    }
    rain->stop();
    EXPECT_TRUE(rain->isPlaying());  // drops still falling
    // Eleven frames make 0.55 s, just over the lifetime of 0.5 s, so even the youngest drop is
    // gone.
    world.runFrames(11, 0.05f);
    EXPECT_FALSE(rain->isPlaying());
    rain->play();
    world.runFrames(1, 0.05f);
    // With true, the living particles are removed at once instead of falling to their end.
    rain->stop(true);
    EXPECT_TRUE(rain->particles().empty());
}

TEST_F(SceneDataTest, ABurstStopsEmittingAfterItsDurationAndPlaysAgain) {
    const Ref<ParticleSystem> burst =
        world.scene.createObject("Burst")->addComponent<ParticleSystem>();
    burst->lifetime = 0.2f;
    burst->duration = 0.3f;
    // The second round shows that play starts the duration afresh.
    for (int round = 0; round < 2; ++round) {
        burst->play();
        // Five frames reach 0.25 s, inside the duration of 0.3 s; two more reach 0.35 s and end
        // the emission. The last five add 0.25 s, which outlasts the particle lifetime of 0.2 s.
        world.runFrames(5, 0.05f);
        EXPECT_TRUE(burst->isEmitting()) << "round " << round;
        world.runFrames(2, 0.05f);
        EXPECT_FALSE(burst->isEmitting()) << "round " << round;
        world.runFrames(5, 0.05f);
        EXPECT_FALSE(burst->isPlaying()) << "round " << round;
    }
}

}  // namespace
}  // namespace engine
