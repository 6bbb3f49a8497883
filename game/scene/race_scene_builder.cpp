/*
 * Connects an already built stadium and UI to the objects that run a race, mostly by filling in
 * fields of the RaceManager and the CountdownController. Control enters through build, which
 * checks the shared GlobalController reference once and then runs the track, race UI and countdown
 * steps in turn. Data flows one way, from the Stadium and the named UI objects into those two
 * controllers. A missing race UI or countdown screen skips just its own step, so the other steps
 * still take effect.
 */
#include "game/scene/race_scene_builder.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/race/countdown_controller.h"
#include "game/race/race_manager.h"
#include "game/scene/stadium_builder.h"
#include "game/scene/ui_builder.h"
#include "game/shell/global_controller.h"

namespace game {

namespace {

// Layout in the canvas's 1920x1080 reference units.
/// Above the notification line, between the leg buttons.
constexpr glm::vec2 ENERGY_BAR_CENTRE{960.0f, 150.0f};
// Around the centre above, this spans x 660 to 1260 and y 135 to 165.
constexpr glm::vec2 ENERGY_BAR_SIZE{600.0f, 30.0f};
constexpr glm::vec4 ENERGY_BAR_COLOUR{0.2f, 0.85f, 0.2f, 1.0f};
// With the size below, the button's right edge is at 1820 + 70 = 1890, 30 units inside the 1920
// width.
constexpr glm::vec2 CAMERA_BUTTON_CENTRE{1820.0f, 880.0f};
constexpr glm::vec2 CAMERA_BUTTON_SIZE{140.0f, 90.0f};
constexpr glm::vec2 COMMAND_CENTRE{960.0f, 600.0f};
constexpr glm::vec2 COMMAND_SIZE{1400.0f, 200.0f};
// The second command text is a drop shadow of the first.
constexpr glm::vec2 COMMAND_SHADOW_OFFSET{5.0f, -5.0f};
constexpr glm::vec4 COMMAND_SHADOW_COLOUR{0.0f, 0.0f, 0.0f, 1.0f};
constexpr const char* FALSE_START_MESSAGE = "抢跑!";

// Keeps lane order, so index i is the same lane in both containers; empty entries are copied too
// and hold their place.
RaceManager::RacerList toList(const Stadium::LaneObjects& lanes) {
    return RaceManager::RacerList(lanes.begin(), lanes.end());
}

}  // namespace

void RaceSceneBuilder::build(const Stadium& stadium) {
    // The steps below dereference gc_ and its raceManager unchecked, so they rely on this test.
    if (!gc_ || !gc_->raceManager)
        return;
    wireTrack(stadium);
    buildRaceUi();
    buildCountdownTexts();
}

void RaceSceneBuilder::wireTrack(const Stadium& stadium) {
    RaceManager& rm = *gc_->raceManager;
    rm.track = stadium.track;
    rm.startingLines_60m = toList(stadium.startingLines[RACE_EVENT_60M]);
    rm.startingLines_100m = toList(stadium.startingLines[RACE_EVENT_100M]);
    rm.startingLines_200m = toList(stadium.startingLines[RACE_EVENT_200M]);
    rm.startingLines_400m = toList(stadium.startingLines[RACE_EVENT_400M]);
    rm.startingBlocks_60m = toList(stadium.startingBlocks[RACE_EVENT_60M]);
    rm.startingBlocks_100m = toList(stadium.startingBlocks[RACE_EVENT_100M]);
    rm.startingBlocks_200m = toList(stadium.startingBlocks[RACE_EVENT_200M]);
    rm.startingBlocks_400m = toList(stadium.startingBlocks[RACE_EVENT_400M]);
    // Until the first race chooses its event, the 100m furniture counts as current.
    rm.startingLines_current = rm.startingLines_100m;
    // Lines and blocks must come from the same event, and this has to follow the filling of the
    // per-event lists above, or the current ones would start without the 100m objects.
    rm.startingBlocks_current = rm.startingBlocks_100m;
    rm.curve1_sphere = stadium.curve1_sphere;
    rm.curve2_sphere = stadium.curve2_sphere;
    rm.curve1_surface = stadium.curve1_surface;
    rm.curve2_surface = stadium.curve2_surface;
    rm.hurdlesSet = stadium.hurdlesSet;
    // A finish line set earlier is kept, unlike the fields above, which are overwritten.
    if (!rm.finishLine)
        rm.finishLine = stadium.finishLine;
    // No race yet: every block waits off the track.
    rm.hideStartingBlocks();
    // Goes through the stadium's own arrays, so the blocks of each event are switched off, not
    // just the current ones; lanes without a block are skipped.
    for (const auto& blocks : stadium.startingBlocks)
        for (const auto& block : blocks)
            if (block)
                block->setActive(false);
    // Both parents are created only when absent, so racers already under an existing one stay
    // where they are.
    if (!rm.RacersBackEndParent)
        rm.RacersBackEndParent = scene_.createObject("Racers (Back End)");
    if (!rm.RacersFieldParent)
        rm.RacersFieldParent = scene_.createObject("Racers (Field)");
}

void RaceSceneBuilder::buildRaceUi() {
    RaceManager& rm = *gc_->raceManager;
    const engine::Ref<engine::GameObject> raceUi = gc_->RaceUI;
    if (!raceUi)
        return;
    // A missing label leaves its field as it was, and the rest of the race UI is still built.
    if (const auto clock = raceUi->findChild("Clock Text"))
        rm.clockText = clock->getComponent<engine::Text>();
    if (const auto speed = raceUi->findChild("Speed Text"))
        rm.speedText = speed->getComponent<engine::Text>();

    // The racer's energy meter scales and colours it.
    const auto bar =
        ui_.panel("Energy Bar", raceUi, ENERGY_BAR_CENTRE, ENERGY_BAR_SIZE, ENERGY_BAR_COLOUR);
    rm.energyUIImage = bar->getComponent<engine::Image>();

    const auto button =
        ui_.button("Camera Button", raceUi, CAMERA_BUTTON_CENTRE, CAMERA_BUTTON_SIZE, "镜头");
    // The listener outlives this call, so it captures a Ref it can test at click time instead of
    // the local reference rm.
    const engine::Ref<RaceManager> raceManager = gc_->raceManager;
    button->onClick.addListener([raceManager] {
        // The camera controller and the view mode are read at each click, so changes made after
        // building are picked up.
        if (raceManager && raceManager->cameraController)
            raceManager->cameraController->cycleCameraMode(raceManager->viewMode);
    });
    rm.cameraButton = button->gameObject();
    // Starts hidden; nothing in this builder shows it again.
    rm.cameraButton->setActive(false);
    if (gc_->cameraController)
        rm.gameCamera = gc_->cameraController->gameObject();
}

void RaceSceneBuilder::buildCountdownTexts() {
    const engine::Ref<CountdownController> countdown = gc_->countdownController;
    if (!countdown || !gc_->CountdownScreen)
        return;
    countdown->raceManager = gc_->raceManager;
    // Both texts hang under one node whose height the countdown animates.
    const auto node = scene_.createObject("Countdown Texts", gc_->CountdownScreen);
    countdown->countdownTransform = node;
    // Sits at {965, 595} against the front text's {960, 600}. Words, font size and alignment must
    // match the front's for the shadow to line up.
    const auto shadow =
        ui_.text("Countdown Text 1", node, COMMAND_CENTRE + COMMAND_SHADOW_OFFSET, COMMAND_SIZE,
                 CountdownController::ON_YOUR_MARKS, CountdownController::MARKS_FONT_SIZE);
    shadow->color = COMMAND_SHADOW_COLOUR;
    shadow->alignment = engine::TextAnchor::MiddleCenter;
    const auto front =
        ui_.text("Countdown Text 0", node, COMMAND_CENTRE, COMMAND_SIZE,
                 CountdownController::ON_YOUR_MARKS, CountdownController::MARKS_FONT_SIZE);
    front->alignment = engine::TextAnchor::MiddleCenter;
    // Number 0 is the front and number 1 the shadow, the reverse of the order they are created in.
    countdown->countdownText0 = front;
    countdown->countdownText1 = shadow;

    // The false-start message: the same words twice, the second as its coloured face.
    for (const auto& object : {countdown->falseStartText0, countdown->falseStartText1}) {
        // These two objects are not created here, so either may be absent; one without a Text
        // component is still hidden below.
        if (!object)
            continue;
        if (const auto text = object->getComponent<engine::Text>()) {
            text->text = FALSE_START_MESSAGE;
            text->alignment = engine::TextAnchor::MiddleCenter;
        }
        object->setActive(false);
    }
}

}  // namespace game
