/*
 * Runs the start commands and the false-start message as coroutines. countdown() sets the text,
 * the start height and the target height, while moveText() glides the node towards that target
 * every frame until `finished` is set. The two share `y`, `targetY` and `finished`, so they are
 * started and stopped together. The false-start message fades in, holds and fades out in a routine
 * of its own.
 */
#include "game/race/countdown_controller.h"

#include <algorithm>

#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/race/race_manager.h"
#include "game/shell/global_controller.h"
#include "game/ui/tips_manager.h"

namespace game {

namespace {

// Fade speeds of the false-start message, per second of real time.
constexpr float FALSE_START_FADE_IN = 15.0f;
// From full alpha this takes 1 / 1.75, about 0.57 seconds; the fade-in at 15 takes about 0.07.
constexpr float FALSE_START_FADE_OUT = 1.75f;
constexpr float FALSE_START_HOLD_SECONDS = 2.0f;
// Colour of the message's second text: an orange red.
constexpr float FALSE_START_GREEN = 0.25490198f;
// Share of the remaining distance a command glides per second.
constexpr float GLIDE_RATE = 8.0f;

engine::Ref<engine::Text> textOf(const engine::Ref<engine::GameObject>& object) {
    return object ? object->getComponent<engine::Text>() : engine::Ref<engine::Text>();
}

/// Game time per real time; a frozen clock counts as real time so the fades still end.
float scaleOf(const engine::Time& time) {
    const float scale = time.timeScale();
    return scale > 0.0f ? scale : 1.0f;
}

}  // namespace

void CountdownController::startCountdown() {
    isRunning = true;
    // Filled before the routine starts, since countdown() reads the first entry before its first
    // wait.
    strings = {ON_YOUR_MARKS, GET_SET};
    startRoutine(COUNTDOWN_ROUTINE, countdown());
    startRoutine(MOVE_TEXT_ROUTINE, moveText());
}

void CountdownController::cancelCountdown() {
    stopRoutine(COUNTDOWN_ROUTINE);
    stopRoutine(MOVE_TEXT_ROUTINE);
}

void CountdownController::setCommandAlpha(float alpha) {
    for (const auto& text : {countdownText0, countdownText1}) {
        if (text)
            text->color.a = alpha;
    }
}

void CountdownController::showCountdownText() {
    setCommandAlpha(1.0f);
}

void CountdownController::hideCountdownText() {
    setCommandAlpha(0.0f);
}

void CountdownController::showCommand(const std::string& command, int fontSize) {
    for (const auto& text : {countdownText0, countdownText1}) {
        if (!text)
            continue;
        text->fontSize = fontSize;
        text->text = command;
    }
}

bool CountdownController::tipsShowing() const {
    // A missing link anywhere in this chain counts as no tips, so the countdown is not held up.
    return raceManager && raceManager->gc && raceManager->gc->tipsManager &&
           raceManager->gc->tipsManager->tipsShowing();
}

engine::Routine CountdownController::countdown() {
    finished = false;
    // Setting `y` jumps the text to its entry height; `targetY` then makes moveText glide it to
    // rest.
    targetY = REST_Y;
    y = ENTER_Y;
    state = MARKS;
    showCommand(strings[0], MARKS_FONT_SIZE);
    co_await engine::seconds(MARKS_SECONDS);

    // Only the target changes, so the text glides out from wherever it is. The wait gives it time
    // to leave before the next command replaces it.
    targetY = EXIT_Y;
    co_await engine::seconds(MARKS_EXIT_SECONDS);

    const engine::Ref<CountdownController> self = selfRef<CountdownController>();
    // The second command is held back while tips are on screen. The Ref is tested first, so an
    // empty one ends the wait instead of being called through.
    co_await engine::until([self] { return !self || !self->tipsShowing(); });

    targetY = REST_Y;
    y = ENTER_Y;
    state = SET;
    showCommand(strings[1], SET_FONT_SIZE);
    co_await engine::seconds(SET_SECONDS);

    // No wait separates these three lines, so other code sees them change together; `finished`
    // also ends moveText's loop.
    isRunning = false;
    finished = true;
    state = GO;
}

engine::Routine CountdownController::moveText() {
    // startCountdown starts the countdown first, so `finished` of the last race is reset here.
    while (!finished) {
        // Covers a share of the remaining gap: at 0.025 s per frame it is 0.2, so a gap of 100
        // shrinks to 80. The clamp makes a long frame of 0.2 s (a share of 1.6) land on the target
        // instead of overshooting.
        y += (targetY - y) * std::clamp(GLIDE_RATE * time().deltaTime(), 0.0f, 1.0f);
        if (countdownTransform) {
            // The node sits at its authored rest place; y is its vertical offset from there.
            if (const auto rect = countdownTransform->getComponent<engine::RectTransform>()) {
                rect->setAnchoredPosition({rect->anchoredPosition().x, y});
            } else {
                countdownTransform->transform().localPosition.y = y;
            }
        }
        co_await engine::nextFrame();
    }
}

void CountdownController::showFalseStartText() {
    startRoutine(FALSE_START_ROUTINE, falseStartText());
}

void CountdownController::hideFalseStartText() {
    if (falseStartText0)
        falseStartText0->setActive(false);
    if (falseStartText1)
        falseStartText1->setActive(false);
}

engine::Routine CountdownController::falseStartText() {
    if (falseStartText0)
        falseStartText0->setActive(true);
    if (falseStartText1)
        falseStartText1->setActive(true);
    const engine::Ref<engine::Text> first = textOf(falseStartText0);
    const engine::Ref<engine::Text> second = textOf(falseStartText1);
    glm::vec4 colour0{0.0f, 0.0f, 0.0f, 0.0f};
    glm::vec4 colour1{1.0f, FALSE_START_GREEN, 0.0f, 0.0f};
    // Capturing locals by reference holds across the waits, because they live in the coroutine's
    // frame.
    const auto apply = [&first, &second, &colour0, &colour1] {
        if (first)
            first->color = colour0;
        if (second)
            second->color = colour1;
    };
    // Applied at alpha 0 before the first wait, so the objects just activated do not flash in
    // their old colour.
    apply();
    // Both alphas start at 0 and move by the same step, so testing one is enough.
    while (colour1.a < 1.0f) {
        // Dividing by the time scale turns game time into real time: 0.01 s at half speed counts
        // as 0.02.
        const float step = time().deltaTime() * FALSE_START_FADE_IN / scaleOf(time());
        colour0.a += step;
        colour1.a += step;
        apply();
        co_await engine::nextFrame();
    }
    co_await engine::seconds(FALSE_START_HOLD_SECONDS);
    while (colour1.a > 0.0f) {
        const float step = time().deltaTime() * FALSE_START_FADE_OUT / scaleOf(time());
        colour0.a -= step;
        colour1.a -= step;
        apply();
        co_await engine::nextFrame();
    }
    // The last step can carry the alphas below 0, so they are set to exactly 0 before the objects
    // are switched off.
    colour0.a = 0.0f;
    colour1.a = 0.0f;
    apply();
    hideFalseStartText();
}

}  // namespace game
