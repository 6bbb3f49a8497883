/*
 * Drives a SettingsManager through loading, changing, rebinding and saving, and checks its fields,
 * the widgets, the input bindings and the preference store. Each test calls init with the stored
 * values before it changes anything. New keys and a new camera distance act at once but are stored
 * only by saveSettings, while setDisplayMode stores the mode itself. Rebinding spans frames:
 * getControlsInput starts a wait, and running the world ends it with a held key or a timeout.
 */
#include "game/ui/settings_manager.h"

#include <gtest/gtest.h>

#include "tests/support/sdl_event.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/shell/global_controller.h"

namespace game {
namespace {

constexpr float FRAME = 1.0f / 60.0f;

class SettingsManagerTest : public ::testing::Test {
  protected:
    SettingsManagerTest() {
        world.services.prefs = &prefs;
        world.services.log = &log;
        world.services.input = &input;
        auto managers = world.scene.createObject("Managers");
        managers->setActive(false);  // GlobalController's start-up is not under test here
        gc = managers->addComponent<GlobalController>();
        camera = world.scene.createObject("Camera")->addComponent<CameraController>();
        gc->cameraController = camera;

        settings = world.scene.createObject("Settings Manager")->addComponent<SettingsManager>();
        settings->gc = gc;
        settings->controlsButtonLeft = control("Left Key Button");
        settings->controlsButtonRight = control("Right Key Button");
        settings->controlsButtonLeft2 = control("Left Key Button 2");
        settings->controlsButtonRight2 = control("Right Key Button 2");
        settings->displayDropdown =
            world.scene.createObject("Display")->addComponent<engine::Dropdown>();
        settings->displayDropdown->setOptions({"Full screen", "Windowed"});
        // This counter and the slider's one add up the change events, which lets the init test
        // prove that loading stored values fires none.
        settings->displayDropdown->onValueChanged.addListener([this](int) { ++changeCalls; });
        settings->cameraSlider =
            world.scene.createObject("Distance")->addComponent<engine::Slider>();
        settings->cameraSlider->onValueChanged.addListener([this](float) { ++changeCalls; });
    }

    // Builds a key button in the shape the two helpers below rely on without a null check: the
    // Button on the object itself, the key's name in a child called Text.
    engine::Ref<engine::GameObject> control(const char* name) {
        auto obj = world.scene.createObject(name);
        obj->addComponent<engine::Button>();
        world.scene.createObject("Text", obj)->addComponent<engine::Text>();
        return obj;
    }
    static std::string keyText(const engine::Ref<engine::GameObject>& control) {
        return control->findChild("Text")->getComponent<engine::Text>()->text;
    }
    static bool interactable(const engine::Ref<engine::GameObject>& control) {
        return control->getComponent<engine::Button>()->interactable;
    }

    // The services are declared before the world, so they are destroyed after it, and the pointers
    // the world holds to them stay valid while it is torn down.
    engine::PreferenceStore prefs = engine::PreferenceStore::inMemory();
    engine::Log log;
    engine::Input input;
    engine::World world;
    engine::Ref<GlobalController> gc;
    engine::Ref<CameraController> camera;
    engine::Ref<SettingsManager> settings;
    int changeCalls = 0;
};

TEST_F(SettingsManagerTest, InitShowsKeyNamesDropdownAndSlider) {
    // The stored keys and the display mode go into init; the rest is expected. The dropdown number
    // is the option's index, 0 for Full screen and 1 for Windowed, or -1 when the mode matches
    // neither. With 97 stored for both legs, the right one keeps it and shows A while the left one
    // falls back to 276.
    struct Case {
        int storedLeft, storedRight;
        int left, right;
        const char* leftName;
        const char* rightName;
        const char* displayMode;
        int dropdown;
    };
    // Stored keys no leg can take (none, unknown, kept by the game, both legs on one key)
    // give way to the defaults.
    const Case cases[] = {
        {276, 275, 276, 275, "左方向键", "右方向键", "Full screen", 0},
        {97, 100, 97, 100, "A", "D", "Windowed", 1},
        {0, 0, 276, 275, "左方向键", "右方向键", "Borderless", -1},
        {-1, 100000, 276, 275, "左方向键", "右方向键", "", -1},
        {299, 114, 276, 275, "左方向键", "右方向键", "", -1},
        {27, 99, 276, 275, "左方向键", "右方向键", "", -1},
        {97, 97, 276, 97, "左方向键", "A", "", -1},
        {275, 100, 275, 100, "右方向键", "D", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.storedLeft << " " << c.storedRight);
        settings->init(c.storedLeft, c.storedRight, 0.05f, c.displayMode);

        EXPECT_EQ(settings->controlsLeft, c.left);
        EXPECT_EQ(settings->controlsRight, c.right);
        EXPECT_EQ(input.boundKey("L"), c.left) << "the legs follow the settings";
        EXPECT_EQ(input.boundKey("R"), c.right);
        EXPECT_EQ(keyText(settings->controlsButtonLeft), c.leftName);
        EXPECT_EQ(keyText(settings->controlsButtonLeft2), c.leftName);
        EXPECT_EQ(keyText(settings->controlsButtonRight), c.rightName);
        EXPECT_EQ(keyText(settings->controlsButtonRight2), c.rightName);
        EXPECT_EQ(settings->displayDropdown->value(), c.dropdown);
        EXPECT_EQ(settings->cameraDistance, 0.05f);
        EXPECT_EQ(settings->cameraSlider->value(), 0.05f);
    }
    // Showing the stored settings stores nothing and moves nothing.
    EXPECT_EQ(changeCalls, 0);
    // init must not write the mode back, or a stored mode without an option, such as Borderless,
    // could be overwritten by merely loading it.
    EXPECT_FALSE(prefs.hasKey("Display Mode"));
}

TEST_F(SettingsManagerTest, AStoredKeyThatGaveWayStaysStoredUntilItsSideIsRebound) {
    prefs.setInt("Controls Left", 299);
    prefs.setInt("Controls Right", 100);
    settings->init(299, 100, 0.5f, "Full screen");
    EXPECT_EQ(settings->controlsLeft, engine::key::LEFT);
    // Saving here must not store the substitute: the left leg uses the left arrow, yet 299 stays
    // in the store because no new key was chosen for that side.
    settings->saveSettings();
    EXPECT_EQ(prefs.getInt("Controls Left"), 299) << "the user's value is kept";
    EXPECT_EQ(prefs.getInt("Controls Right"), 100);
    // false means the left side. Choosing a key for it ends the protection of 299, so the next
    // save writes the new key.
    settings->setControls(false, engine::key::A);
    settings->saveSettings();
    EXPECT_EQ(prefs.getInt("Controls Left"), engine::key::A);
}

TEST_F(SettingsManagerTest, ControlsTakeEffectAtOnceAndAreStoredOnSave) {
    settings->init(276, 275, 0.5f, "Full screen");

    // setDisplayMode and adjustCameraDistance take no argument and work from their widget, so the
    // widget is set first.
    settings->displayDropdown->setValue(1);
    settings->setDisplayMode();
    EXPECT_EQ(prefs.getString("Display Mode"), "Windowed");
    EXPECT_FALSE(camera->viewSettings.fullScreen);

    settings->cameraSlider->setValue(0.05f);
    settings->adjustCameraDistance();
    EXPECT_EQ(settings->cameraDistance, 0.05f);
    // The setting keeps the slider's 0.05 while the camera ends up at 0.1, so the two numbers are
    // not interchangeable.
    EXPECT_EQ(camera->cameraDistance, 0.1f);
    EXPECT_FALSE(prefs.hasKey("Camera Distance"));

    settings->saveSettings();
    EXPECT_EQ(prefs.getFloat("Camera Distance"), 0.05f);
    EXPECT_EQ(prefs.getInt("Controls Left"), 276);
    EXPECT_EQ(prefs.getInt("Controls Right"), 275);
}

TEST_F(SettingsManagerTest, TheHelpAndWelcomeTextsNameTheKeysBoundNow) {
    settings->helpText = world.scene.createObject("Help")->addComponent<engine::Text>();
    settings->welcomeText = world.scene.createObject("Welcome")->addComponent<engine::Text>();
    settings->init(engine::key::A, engine::key::D, 0.5f, "Full screen");
    for (const auto& text : {settings->helpText, settings->welcomeText}) {
        EXPECT_NE(text->text.find("<b>D</b> / "), std::string::npos) << text->text;
        EXPECT_NE(text->text.find("<b>A</b>"), std::string::npos) << text->text;
    }
    // Letter codes run in alphabetical order, so K is A plus 10: 97 + 10 = 107.
    constexpr int K = engine::key::A + ('k' - 'a');
    settings->setControls(true, K);
    EXPECT_NE(settings->welcomeText->text.find("<b>K</b> / <b>A</b>"), std::string::npos);
    EXPECT_EQ(settings->helpText->text.find("<b>D</b>"), std::string::npos);
    EXPECT_EQ(input.boundKey("R"), K);
}

TEST_F(SettingsManagerTest, RebindingTakesTheLowestHeldKey) {
    settings->init(276, 275, 0.5f, "Full screen");
    // D goes down first and both keys are held before the rebinding starts, so neither the order
    // of pressing nor a fresh press decides: 97 for A is below 100 for D.
    input.handleSdlEvent(sdl_test::keyEvent(engine::key::D, true));
    input.handleSdlEvent(sdl_test::keyEvent(engine::key::A, true));

    settings->getControlsInput(true);
    EXPECT_EQ(keyText(settings->controlsButtonRight), "[PRESS KEY]");
    EXPECT_EQ(keyText(settings->controlsButtonRight2), "[PRESS KEY]");
    EXPECT_FALSE(interactable(settings->controlsButtonRight));
    EXPECT_TRUE(interactable(settings->controlsButtonLeft));
    world.runFrame(FRAME);

    EXPECT_EQ(settings->controlsRight, engine::key::A);
    EXPECT_EQ(settings->controlsLeft, 276);
    EXPECT_EQ(keyText(settings->controlsButtonRight), "A");
    EXPECT_EQ(keyText(settings->controlsButtonRight2), "A");
    EXPECT_TRUE(interactable(settings->controlsButtonRight));
    // Binding makes just the first button of the pair clickable again; the second ends up
    // disabled.
    EXPECT_FALSE(interactable(settings->controlsButtonRight2));
    EXPECT_FALSE(prefs.hasKey("Controls Right"));
}

TEST_F(SettingsManagerTest, RebindingWithoutAKeyKeepsTheOldOne) {
    settings->init(276, 275, 0.5f, "Full screen");
    settings->getControlsInput(false);
    // At 60 frames a second, 240 frames are 4 seconds, still inside the wait; the 120 after them
    // bring it to 6 seconds, past its end.
    world.runFrames(4 * 60, FRAME);
    EXPECT_EQ(keyText(settings->controlsButtonLeft), "[PRESS KEY]");

    world.runFrames(2 * 60, FRAME);
    EXPECT_EQ(settings->controlsLeft, 276);
    EXPECT_EQ(keyText(settings->controlsButtonLeft), "左方向键");
    EXPECT_EQ(keyText(settings->controlsButtonLeft2), "左方向键");
    EXPECT_TRUE(interactable(settings->controlsButtonLeft));
}

}  // namespace
}  // namespace game
