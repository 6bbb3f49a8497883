/*
 * Checks that picking a theme changes the sky, ambient light, track colour, sun and rain together
 * and stores the choice in the same call. The fixture builds the real scenery around one
 * controller, with preferences in memory and a recorder on the log, and expectLook() compares the
 * whole scene with the table the builder works from. The tests pick themes through init(),
 * nextTheme(), prevTheme() or setTheme() and then look at the scene. The last test runs a
 * controller without scenery, to show that stepping and storing do not depend on it.
 */
#include "game/camera/environment_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "game/camera/environment_builder.h"

namespace game {
namespace {

using EC = EnvironmentController;

class EnvironmentControllerTest : public ::testing::Test {
  protected:
    EnvironmentControllerTest() {
        // The services are in place before the controller is added, and the controller exists
        // before build() fills in its skies, lights and rain.
        world.services.prefs = &prefs;
        world.services.log = &log;
        env = world.scene.createObject("Environment Controller")
                  ->addComponent<EnvironmentController>();
        cameraRig = world.scene.createObject("Camera Rig");
        scenery = EnvironmentBuilder::build(world.scene, *env, trackMaterial, cameraRig);
    }

    // Needs a theme within range, since it indexes the skies and light positions with it. A fatal
    // check in here leaves this helper but not the calling test.
    void expectLook(int theme) const {
        const EnvironmentBuilder::ThemeLook& look = EnvironmentBuilder::look(theme);
        EXPECT_EQ(env->currentTheme, theme);
        // The default -99 is no theme's number, so a missing entry fails instead of passing as a
        // stored theme.
        EXPECT_EQ(prefs.getInt("Theme", -99), theme);
        ASSERT_TRUE(scenery.renderSettings->skybox);
        EXPECT_EQ(scenery.renderSettings->skybox, env->skyboxMaterials[theme]);
        EXPECT_EQ(scenery.renderSettings->activeSky().topColor, look.sky.topColor);
        EXPECT_EQ(scenery.renderSettings->ambientColor, look.ambientColor);
        EXPECT_EQ(trackMaterial->color, look.trackColor);
        const glm::vec3 sunAt = scenery.sun->transform().position();
        EXPECT_EQ(sunAt, env->lightPositions[theme]->transform().position());
        // The light marker's height is the stadium centre's plus the look's offset; the tolerance
        // allows for float rounding in that sum.
        EXPECT_NEAR(sunAt.y, EnvironmentBuilder::stadiumCentre().y + look.sunOffset.y, 1e-3f);
        EXPECT_EQ(scenery.sun->intensity, look.sunIntensity);
        EXPECT_EQ(scenery.sun->color, look.sunColor);
        EXPECT_EQ(env->raining(), theme == EC::OVERCAST);
        EXPECT_EQ(scenery.rain->isEmitting(), theme == EC::OVERCAST);
    }

    // The preferences and the log are declared before the world, so they are destroyed after it
    // and the pointers in its services stay valid while its components go away.
    engine::PreferenceStore prefs = engine::PreferenceStore::inMemory();
    engine::Log log;
    std::shared_ptr<engine::LogRecorder> recorder = log.addRecorder();
    engine::World world;
    std::shared_ptr<engine::Material> trackMaterial = std::make_shared<engine::Material>();
    engine::Ref<EnvironmentController> env;
    engine::Ref<engine::GameObject> cameraRig;
    EnvironmentBuilder::Scenery scenery;
};

TEST_F(EnvironmentControllerTest, EveryThemeIsAppliedAndStoredAtOnce) {
    ASSERT_EQ(env->themeCount(), EC::THEME_COUNT);
    for (int theme : {EC::OVERCAST, EC::SUNNY, EC::PINK, EC::NIGHT, EC::DUSK}) {
        SCOPED_TRACE(theme);
        env->init(theme);
        expectLook(theme);
    }
}

TEST_F(EnvironmentControllerTest, TheThemesLookTheirPart) {
    const auto sky = [](int theme) { return EnvironmentBuilder::look(theme).sky; };
    const auto brightness = [](glm::vec3 c) { return c.r + c.g + c.b; };
    // Night is dark overhead and dimly lit around; the sunny sky is blue; dusk glows orange
    // at the horizon from a low sun; overcast is grey with no sun disc.
    EXPECT_LT(brightness(sky(EC::NIGHT).topColor), 0.2f);
    EXPECT_LT(brightness(EnvironmentBuilder::look(EC::NIGHT).ambientColor),
              brightness(EnvironmentBuilder::look(EC::SUNNY).ambientColor));
    EXPECT_GT(sky(EC::SUNNY).topColor.b, sky(EC::SUNNY).topColor.r);
    // Orange here means that red is more than twice blue, which a grey or pink horizon would not
    // reach.
    EXPECT_GT(sky(EC::DUSK).horizonColor.r, 2.0f * sky(EC::DUSK).horizonColor.b);
    EXPECT_LT(EnvironmentBuilder::look(EC::DUSK).sunOffset.y,
              EnvironmentBuilder::look(EC::SUNNY).sunOffset.y);
    EXPECT_EQ(sky(EC::OVERCAST).sunSize, 0.0f);
    // Grey means that red and blue lie within 0.1 of each other.
    EXPECT_NEAR(sky(EC::OVERCAST).topColor.r, sky(EC::OVERCAST).topColor.b, 0.1f);
    EXPECT_GT(sky(EC::PINK).topColor.r, sky(EC::PINK).topColor.g);
}

TEST_F(EnvironmentControllerTest, RainFallsOnlyInOvercastAndFollowsTheCamera) {
    env->init(EC::OVERCAST);
    cameraRig->transform().setPosition({40.0f, 3.0f, 150.0f});
    // 0.2 s is enough for drops to appear and for the rain to move above the rig: at height 3 +
    // rainHeight, with the rig's own x and z.
    world.runFrames(10, 0.02f);
    EXPECT_FALSE(scenery.rain->particles().empty());
    EXPECT_EQ(scenery.rain->transform().position(),
              glm::vec3(40.0f, 3.0f + env->rainHeight, 150.0f));

    // Leaving overcast stops new drops; the ones in the air fall out.
    env->nextTheme();
    EXPECT_FALSE(env->raining());
    // Two seconds must outlast the drops in the air; a longer drop lifetime would need more frames
    // here.
    world.runFrames(100, 0.02f);
    EXPECT_TRUE(scenery.rain->particles().empty());
}

TEST_F(EnvironmentControllerTest, SteppingWrapsAtBothEnds) {
    struct Case {
        int from;
        bool forward;
        int expected;
    };
    // The ring runs sunny, pink, overcast, night, dusk. The first two cases cross its ends, the
    // other two step inside it.
    const Case cases[] = {{EC::DUSK, true, EC::SUNNY},
                          {EC::SUNNY, false, EC::DUSK},
                          {EC::PINK, true, EC::OVERCAST},
                          {EC::NIGHT, false, EC::OVERCAST}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.forward ? " next" : " prev"));
        env->init(c.from);
        c.forward ? env->nextTheme() : env->prevTheme();
        expectLook(c.expected);
    }
}

TEST_F(EnvironmentControllerTest, AStoredThemeOutOfRangeShowsSunnyAndStaysStoredUntilPicked) {
    // With five themes the valid numbers are 0 to 4, so 5 and -1 lie just outside either end and
    // 1000 far beyond.
    for (int stored : {5, -1, 1000}) {
        SCOPED_TRACE(stored);
        // Night is shown first, so the sunny sky found below must come from the fallback and not
        // from the previous pass. Clearing the recorder likewise ties the warning to this pass.
        env->init(EC::NIGHT);
        recorder->clear();
        // What start-up does with a damaged "Theme".
        prefs.setInt("Theme", stored);
        env->currentTheme = stored;
        env->setTheme(stored);
        EXPECT_EQ(env->currentTheme, EC::SUNNY);
        EXPECT_EQ(scenery.renderSettings->skybox, env->skyboxMaterials[EC::SUNNY]);
        // The fallback changes what is shown but not what is stored.
        EXPECT_EQ(prefs.getInt("Theme"), stored);
        EXPECT_TRUE(recorder->contains(engine::LogLevel::warn, "\"Theme\""));
        // Stepping goes on from the theme shown, and the user's pick replaces the stored one.
        env->nextTheme();
        expectLook(EC::PINK);
    }
}

TEST_F(EnvironmentControllerTest, WithoutSceneryThereAreStillFiveThemes) {
    // No skies, no track material, no light, no rain: the themes still step and are stored.
    engine::World bareWorld;
    // The preferences are the one service given here. Dusk steps forward to sunny and back to
    // dusk, the same wrap as with scenery.
    bareWorld.services.prefs = &prefs;
    auto bare = bareWorld.scene.createObject("Bare")->addComponent<EnvironmentController>();
    bare->init(EC::DUSK);
    bare->nextTheme();
    EXPECT_EQ(bare->currentTheme, EC::SUNNY);
    bare->prevTheme();
    EXPECT_EQ(bare->currentTheme, EC::DUSK);
    EXPECT_EQ(prefs.getInt("Theme", -99), EC::DUSK);
    EXPECT_FALSE(bare->raining());
    bare->init(EC::OVERCAST);
    // Overcast without a rain system does not count as raining: the answer needs more than the
    // theme number.
    EXPECT_FALSE(bare->raining());
}

}  // namespace
}  // namespace game
