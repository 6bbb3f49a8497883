#include "game/camera/environment_controller.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"

namespace game {
namespace {

using EC = EnvironmentController;

class EnvironmentControllerTest : public ::testing::Test {
  protected:
    EnvironmentControllerTest() {
        world.services.prefs = &prefs;
        world.services.log = &log;
        env = world.scene.createObject("Environment")->addComponent<EnvironmentController>();
        env->skyboxMaterials = {"sky sunny", "sky pink", "sky overcast", "sky night", "sky dusk"};
        for (int i = 0; i < EC::THEME_COUNT; ++i) {
            const float f = static_cast<float>(i);
            env->trackColors.push_back({f / 10.0f, 0.2f, 0.3f, 1.0f});
            env->lightPositions.push_back({f, 50.0f, -f});
            env->lightIntensities.push_back(1.0f - f / 10.0f);
        }
    }

    void expectLook(int theme) const {
        EXPECT_EQ(env->currentTheme, theme);
        EXPECT_EQ(prefs.getInt("Theme", -99), theme);
        EXPECT_EQ(env->skybox, env->skyboxMaterials[theme]);
        EXPECT_EQ(env->trackColor, env->trackColors[theme]);
        EXPECT_EQ(env->lightPosition, env->lightPositions[theme]);
        EXPECT_EQ(env->lightIntensity, env->lightIntensities[theme]);
        EXPECT_EQ(env->raining, theme == EC::OVERCAST);
    }

    engine::PreferenceStore prefs = engine::PreferenceStore::inMemory();
    engine::Log log;
    std::shared_ptr<engine::LogRecorder> recorder = log.addRecorder();
    engine::World world;
    engine::Ref<EnvironmentController> env;
};

TEST_F(EnvironmentControllerTest, EveryThemeIsAppliedAndStoredAtOnce) {
    for (int theme : {EC::OVERCAST, EC::SUNNY, EC::PINK, EC::NIGHT, EC::DUSK}) {
        SCOPED_TRACE(theme);
        env->init(theme);
        expectLook(theme);
    }
}

TEST_F(EnvironmentControllerTest, SteppingWrapsAtBothEnds) {
    struct Case {
        int from;
        bool forward;
        int expected;
    };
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

TEST_F(EnvironmentControllerTest, AStoredThemeOutOfRangeFallsBackToSunny) {
    for (int stored : {5, -1, 1000}) {
        SCOPED_TRACE(stored);
        env->init(EC::NIGHT);
        recorder->clear();
        // What start-up does with a damaged "Theme".
        env->currentTheme = stored;
        env->setTheme(stored);
        expectLook(EC::SUNNY);
        EXPECT_TRUE(recorder->contains(engine::LogLevel::warn, "theme"));
        // Stepping goes on from the theme shown.
        env->nextTheme();
        expectLook(EC::PINK);
    }
}

TEST_F(EnvironmentControllerTest, WithoutSceneLooksThereAreStillFiveThemes) {
    auto bare = world.scene.createObject("Bare")->addComponent<EnvironmentController>();
    bare->init(EC::DUSK);
    bare->nextTheme();
    EXPECT_EQ(bare->currentTheme, EC::SUNNY);
    bare->prevTheme();
    EXPECT_EQ(bare->currentTheme, EC::DUSK);
    EXPECT_EQ(prefs.getInt("Theme", -99), EC::DUSK);
}

}  // namespace
}  // namespace game
