/*
 * Plays an automation script against a live scene as one routine, driving the UI as a person would
 * and stopping at the first command that fails. start() hands run() to the scene's routines, run()
 * awaits execute() for one command after another, and execute() passes the work to a helper.
 * Helpers that check or aim return an error text, or nothing on success, while the awaited ones
 * call fail() themselves. Failure and the quit command both set finished_, which run() tests
 * between commands. Input goes through injector_ and takes effect in later frames, hence the waits
 * after it is queued.
 */
#include "engine/automation/automation_runner.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <type_traits>
#include <variant>

#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/text/number_text.h"
#include "engine/time/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/contrast.h"
#include "engine/ui/find_control.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"

namespace engine {

using Kind = ScriptCommand::Kind;

// The log may be null: progress lines are then dropped and a failure is printed to stderr. The
// scene has to outlive the runner, because the destructor stops the routine through it.
AutomationRunner::AutomationRunner(AutomationScript script, Scene& scene, AutomationHost& host,
                                   Log* log)
    : script_(std::move(script)), scene_(scene), host_(host), log_(log) {}

AutomationRunner::~AutomationRunner() {
    // The suspended coroutine uses this object's members, so it must not be resumed once they are
    // gone.
    if (routine_) {
        scene_.routines().stop(routine_);
    }
}

// Works once per runner: started_ is not cleared again, so a later call does nothing, even after
// the script has ended.
void AutomationRunner::start() {
    if (started_) {
        return;
    }
    started_ = true;
    routine_ = scene_.routines().start(run(), "automation");
}

Routine AutomationRunner::run() {
    // The helpers are coroutines that keep cmd by reference across their waits, so script_ must
    // stay unchanged while the routine runs.
    for (const ScriptCommand& cmd : script_.commands()) {
        // Set before the command starts, so it keeps naming the last command begun when the script
        // fails or quits. Only a run to the end puts it back to 0.
        currentLine_ = cmd.line;
        info(fmt::format("automation: line {}: {}", cmd.line, cmd.source));
        try {
            co_await execute(cmd);
        } catch (const std::exception& e) {
            // An exception out of a command becomes an ordinary script failure, with the command's
            // line in the message, and does not leave the routine.
            fail(cmd, e.what());
        }
        // Set by fail() or by the quit command; the commands that follow are then not run.
        if (finished_) {
            co_return;
        }
    }
    currentLine_ = 0;
    finished_ = true;
    info("automation: the script ran to its end");
}

// Runs one command. Checks hand back their error here and it is turned into a failure; the awaited
// helpers have already called fail() when they return, so nothing is tested after them.
Routine AutomationRunner::execute(const ScriptCommand& cmd) {
    switch (cmd.kind) {
        case Kind::Wait:
            co_await seconds(cmd.seconds);
            break;
        case Kind::WaitFrames:
            // A count of 0 or less waits for no frame at all.
            for (int i = 0; i < cmd.number; ++i) {
                co_await nextFrame();
            }
            break;
        case Kind::WaitUntilScreen:
        case Kind::WaitUntilRaceStatus:
            co_await waitUntil(cmd);
            break;
        case Kind::Click:
            co_await click(cmd);
            break;
        case Kind::ClickIfShown:
            // A person closes a window that came up, and goes on when none did.
            if (const Ref<Selectable> control = findControl<Selectable>(scene_, cmd.target);
                control && control->isActiveAndEnabled() && control->isInteractable()) {
                // click() looks the control up and checks it afresh, so one that is shown but lies
                // outside the window still fails the script.
                co_await click(cmd);
            } else {
                // A control that is missing, disabled or not interactable is only noted, and the
                // script goes on.
                info(fmt::format("automation: line {}: \"{}\" is not shown", cmd.line, cmd.target));
            }
            break;
        case Kind::Type:
            co_await type(cmd);
            break;
        case Kind::Pad:
            co_await pad(cmd);
            break;
        case Kind::ExpectText:
            if (auto error = expectText(cmd)) {
                fail(cmd, *error);
            }
            break;
        case Kind::ExpectVisible:
            if (auto error = expectVisible(cmd)) {
                fail(cmd, *error);
            }
            break;
        case Kind::ExpectReadable:
            if (auto error = expectReadable(cmd)) {
                fail(cmd, *error);
            }
            break;
        case Kind::ExpectPref:
        case Kind::ExpectPrefNot:
            if (auto error = expectPref(cmd)) {
                fail(cmd, *error);
            }
            break;
        case Kind::KeyDown:
        case Kind::KeyUp:
        case Kind::Hold:
        case Kind::Release:
        case Kind::PointerDown:
        case Kind::PointerUp:
            if (auto error = sendInput(cmd)) {
                fail(cmd, *error);
            } else {
                // Delivered at the next frame's start; done once that frame has seen it.
                co_await nextFrame();
            }
            break;
        case Kind::Locate:
            locate(cmd);
            break;
        case Kind::Screenshot:
            // A picture that could not be taken is noted and not failed, so the same script can
            // also run headless.
            if (!host_.screenshot(cmd.target)) {
                info(fmt::format("automation: line {}: no screenshot {} (no renderer, or it could not be written)",
                                 cmd.line, cmd.target));
            }
            break;
        case Kind::Quit:
            info(fmt::format("automation: line {}: quit", cmd.line));
            // Ends the script without touching failed_, so a quit does not count as a failure.
            finished_ = true;
            host_.quit();
            break;
    }
}

// Polls once a frame until the screen or race status matches. The match is tested before the time
// limits, so a state already reached returns at once, and a limit of 0 seconds still gets one
// look.
Routine AutomationRunner::waitUntil(const ScriptCommand& cmd) {
    const bool screen = cmd.kind == Kind::WaitUntilScreen;
    const float startTime = scene_.time().timeSinceSceneStart();
    const float startReal = scene_.time().realtime();
    while (true) {
        if (screen ? host_.currentScreen() == cmd.target : host_.raceStatus() == cmd.number) {
            co_return;
        }
        const bool gameTimeUp = scene_.time().timeSinceSceneStart() - startTime >= cmd.seconds;
        // A game whose clock stands still (time scale 0) must not hold the script for ever.
        const bool realTimeUp =
            scene_.time().realtime() - startReal >= REAL_TIME_BOUND_FACTOR * cmd.seconds;
        // Whichever clock runs out first ends the wait. For a limit of 10 seconds that is 10 s of
        // scene time, or 10 times REAL_TIME_BOUND_FACTOR of real time when the scene clock lags or
        // stands still.
        if (gameTimeUp || realTimeUp) {
            // The state is read again for the message, so a failed wait tells what was there in
            // place of what was wanted.
            const std::string seen =
                screen ? fmt::format("the screen is \"{}\"", host_.currentScreen())
                       : fmt::format("the race status is {}", host_.raceStatus());
            fail(cmd,
                 fmt::format("still waiting after {} s of {}; {}", formatFloat(cmd.seconds),
                             gameTimeUp ? "game time" : "game time (the clock stopped)", seen));
            co_return;
        }
        co_await nextFrame();
    }
}

// Finds where a pointer must press to hit the named control, applying the checks that a click
// needs. Returns nothing on success and an error text otherwise; pixel is only meaningful on
// success, since it is already written when the test against the window fails.
std::optional<std::string> AutomationRunner::aimAt(std::string_view name, glm::vec2& pixel) const {
    // Any control takes a click as a pointer would: buttons, toggles, dropdowns, input fields.
    const Ref<Selectable> control = findControl<Selectable>(scene_, name);
    // With no control found, findActive() tells the cases apart: the object is there but is no
    // control, it is inactive, or it does not exist.
    if (!control) {
        std::string error;
        if (findActive(name, error)) {
            return fmt::format("the object \"{}\" is not a button", name);
        }
        return error;
    }
    if (!control->isActiveAndEnabled()) {
        return fmt::format("the button \"{}\" is disabled", name);
    }
    if (!control->isInteractable()) {
        return fmt::format("the button \"{}\" is not interactable", name);
    }
    const Input* input = scene_.services().input;
    if (input == nullptr) {
        return "no input service in this run";
    }
    // The flip maps row 0 to the last row: in a window 720 high, a centre at y 100 becomes 719 -
    // 100 = 619.
    const glm::vec2 centre = RectTransform::screenRectOf(control->object()).center();
    // The UI counts rows from the bottom, SDL's pointer from the top.
    pixel = {centre.x, static_cast<float>(input->windowHeight() - 1) - centre.y};
    // The far edges are exclusive: in a window 1280 wide, x 1279 is inside and x 1280 is outside.
    if (pixel.x < 0.0f || pixel.y < 0.0f || pixel.x >= static_cast<float>(input->windowWidth()) ||
        pixel.y >= static_cast<float>(input->windowHeight())) {
        return fmt::format("the button \"{}\" is outside the window", name);
    }
    return std::nullopt;
}

// Queues the press and the release together, then waits long enough for both to be handled, so the
// next command sees the result of the click. A failure is reported through fail(), so a caller
// with more to do must test finished_ afterwards.
Routine AutomationRunner::click(const ScriptCommand& cmd) {
    glm::vec2 pixel{0.0f};
    std::optional<std::string> error = aimAt(cmd.target, pixel);
    if (!error) {
        error = injector_.pointerButton(pixel, true);
    }
    if (!error) {
        // No release is queued when the press was refused, and the first error is the one
        // reported.
        error = injector_.pointerButton(pixel, false);
    }
    if (error) {
        fail(cmd, *error);
        co_return;
    }
    // The press is handled at the next frame, the release (and so the click) at the one after.
    co_await nextFrame();
    co_await nextFrame();
}

// Makes the same checks as a click, so a control that could not be clicked fails the script here
// too. The position is logged in whole pixels, with the fraction cut off.
void AutomationRunner::locate(const ScriptCommand& cmd) {
    glm::vec2 pixel{0.0f};
    if (auto error = aimAt(cmd.target, pixel)) {
        fail(cmd, *error);
        return;
    }
    // For a driver outside the game (xdotool) that presses where a person would.
    info(fmt::format("automation: line {}: \"{}\" is at {} {}", cmd.line, cmd.target,
                     static_cast<int>(pixel.x), static_cast<int>(pixel.y)));
}

// Replaces the content of an input field through real input events, so the field goes through
// focus, editing and Return as it does for a player. Each step can fail the script, which is why
// finished_ is tested before the next one.
Routine AutomationRunner::type(const ScriptCommand& cmd) {
    const Ref<InputField> field = findControl<InputField>(scene_, cmd.target);
    if (!field) {
        std::string error;
        if (findActive(cmd.target, error)) {
            fail(cmd, fmt::format("the object \"{}\" is not an input field", cmd.target));
        } else {
            fail(cmd, error);
        }
        co_return;
    }
    // As a person would: click into the field, rub out what it holds, type, press Return.
    co_await click(cmd);
    if (finished_) {
        co_return;
    }
    // Frames have passed during the click, so the reference is tested again before use. Without
    // focus the keys would not reach this field.
    if (!field || !field->isFocused()) {
        fail(cmd, fmt::format("the input field \"{}\" took no focus", cmd.target));
        co_return;
    }
    // Each round taps Backspace once and takes two frames, then reads the text again; the loop
    // also ends if the field goes away. With one character removed per tap, an 8-letter name takes
    // 16 frames.
    while (field && !field->text().empty()) {
        co_await tapKey(cmd, key::BACKSPACE);
        if (finished_) {
            co_return;
        }
    }
    if (auto error = injector_.text(cmd.text)) {
        fail(cmd, *error);
        co_return;
    }
    // The text gets a frame of its own before Return is queued, so Return acts on the finished
    // entry.
    co_await nextFrame();
    co_await tapKey(cmd, key::RETURN);
}

// Queues a key's press and release and waits two frames for them. Like click(), it reports an
// error through fail() and not to its caller.
Routine AutomationRunner::tapKey(const ScriptCommand& cmd, int code) {
    std::optional<std::string> error = injector_.key(code, true);
    if (!error) {
        error = injector_.key(code, false);
    }
    if (error) {
        fail(cmd, *error);
        co_return;
    }
    // Down in the next frame, up in the one after.
    co_await nextFrame();
    co_await nextFrame();
}

// Handles the one scripted pad, SCRIPT_PAD. A target of "connect" or "disconnect" plugs it in or
// out; any other target names a control, which is pressed when the number is 1 and let go
// otherwise.
Routine AutomationRunner::pad(const ScriptCommand& cmd) {
    std::optional<std::string> error;
    if (cmd.target == "connect" || cmd.target == "disconnect") {
        error = cmd.target == "connect" ? injector_.connectPad(SCRIPT_PAD)
                                        : injector_.disconnectPad(SCRIPT_PAD);
        if (error) {
            fail(cmd, *error);
            co_return;
        }
        // The game gets several frames to notice the change before the next command relies on it.
        for (int i = 0; i < PAD_CONNECT_FRAMES; ++i) {
            co_await nextFrame();
        }
        co_return;
    }
    // A script need not connect the pad first: using a control does it, with the same wait, so the
    // control does not arrive ahead of the pad.
    if (!injector_.padConnected(SCRIPT_PAD)) {
        if ((error = injector_.connectPad(SCRIPT_PAD))) {
            fail(cmd, *error);
            co_return;
        }
        for (int i = 0; i < PAD_CONNECT_FRAMES; ++i) {
            co_await nextFrame();
        }
    }
    if ((error = injector_.padControl(SCRIPT_PAD, cmd.target, cmd.number == 1))) {
        fail(cmd, *error);
        co_return;
    }
    co_await nextFrame();
}

// Passes when the named object's text contains the expected part. An input field is tried first,
// then a text, then a child called "Text". The match is case-sensitive and may be anywhere, so an
// expected "Lap 2" is found in "Lap 2 of 3", and an empty expectation matches whatever is there.
std::optional<std::string> AutomationRunner::expectText(const ScriptCommand& cmd) {
    std::optional<std::string> found;
    if (const Ref<InputField> field = findControl<InputField>(scene_, cmd.target)) {
        found = field->text();
    } else if (const Ref<Text> text = findControl<Text>(scene_, cmd.target)) {
        found = text->text;
    } else {
        std::string error;
        const Ref<GameObject> object = findActive(cmd.target, error);
        if (!object) {
            return error;
        }
        // A button or similar control shows its label in a child "Text".
        const Ref<GameObject> label = object->findChild("Text");
        const Ref<Text> labelText = label ? label->getComponent<Text>() : Ref<Text>();
        if (!labelText) {
            return fmt::format("the object \"{}\" has no text", cmd.target);
        }
        found = labelText->text;
    }
    // Either the text as written or as shown (tags removed) may hold the expected part.
    if (found->find(cmd.text) != std::string::npos ||
        RichText::plainText(*found).find(cmd.text) != std::string::npos) {
        return std::nullopt;
    }
    return fmt::format("expected the text of \"{}\" to contain \"{}\", found \"{}\"", cmd.target,
                       cmd.text, *found);
}

// Queues one key or pointer event and returns nothing when that worked; execute() then waits the
// frame in which it is delivered. Press and release are separate commands, so a script can do
// other things while a key or the pointer is down.
std::optional<std::string> AutomationRunner::sendInput(const ScriptCommand& cmd) {
    const Input* input = scene_.services().input;
    if (input == nullptr) {
        return "no input service in this run";
    }
    switch (cmd.kind) {
        case Kind::KeyDown:
        case Kind::KeyUp:
            return injector_.key(cmd.number, cmd.kind == Kind::KeyDown);
        case Kind::Hold:
        case Kind::Release: {
            // The leg's key as the settings bound it, pressed as the player would press it.
            const int code = input->boundKey(cmd.target);
            // An unbound leg is an error, because there is no key to press for it.
            if (code == key::NONE) {
                return fmt::format("no key is bound to the leg {}", cmd.target);
            }
            return injector_.key(code, cmd.kind == Kind::Hold);
        }
        case Kind::PointerDown:
            // Without a target the script's own x and y are used as they are, so they already
            // count rows from the top, unlike UI positions. With a target, aimAt() does the
            // conversion.
            if (cmd.target.empty()) {
                pointerDownAt_ = {static_cast<float>(cmd.x), static_cast<float>(cmd.y)};
            } else if (auto error = aimAt(cmd.target, pointerDownAt_)) {
                return error;
            }
            return injector_.pointerButton(pointerDownAt_, true);
        case Kind::PointerUp:
            // The release goes where the last press was aimed, with no new lookup, so it still
            // works when the press has moved, disabled or closed the control.
            return injector_.pointerButton(pointerDownAt_, false);
        // Not reached from execute(), which passes only the kinds handled above.
        default:
            return std::nullopt;
    }
}

// Compares a stored preference with the script's text, by the type it was stored as. Serves both
// the "is" and the "is not" command; a key that is not stored fails either of them.
std::optional<std::string> AutomationRunner::expectPref(const ScriptCommand& cmd) const {
    const PreferenceStore* prefs = scene_.services().prefs;
    if (prefs == nullptr) {
        return "no preference store in this run";
    }
    const PrefValue* stored = prefs->find(cmd.target);
    if (stored == nullptr) {
        return fmt::format("the key \"{}\" is not stored", cmd.target);
    }
    return std::visit(
        [&](const auto& value) -> std::optional<std::string> {
            using T = std::decay_t<decltype(value)>;
            std::string found;
            bool equal = false;
            if constexpr (std::is_same_v<T, int>) {
                found = formatInt(value);
                equal = parseInt(cmd.text) == value;
            } else if constexpr (std::is_same_v<T, float>) {
                // Compared as the save format writes them: 0.5 matches 0.50, -0 matches 0.
                found = formatFloat(value);
                // Text that does not parse gives no expected value and counts as unequal, which
                // fails the "is" command and passes the "is not" one.
                const std::optional<float> expected = parseFloat(cmd.text);
                equal = expected && formatFloat(*expected) == found;
            } else {
                found = value;
                // Strings must match whole and exactly, unlike the partial match in expectText().
                equal = value == cmd.text;
            }
            if (cmd.kind == Kind::ExpectPrefNot) {
                if (!equal) {
                    return std::nullopt;
                }
                return fmt::format("expected \"{}\" to be other than \"{}\", found the {} \"{}\"",
                                   cmd.target, cmd.text, prefTypeName(*stored), found);
            }
            if (equal) {
                return std::nullopt;
            }
            return fmt::format("expected \"{}\" to be \"{}\", found the {} \"{}\"", cmd.target,
                               cmd.text, prefTypeName(*stored), found);
        },
        *stored);
}

// Checks in turn that the object is active, lies inside the window, is drawn with some opacity and
// is not covered. The first test that fails gives the error, so a later problem shows up only once
// the earlier one is gone.
std::optional<std::string> AutomationRunner::expectVisible(const ScriptCommand& cmd) const {
    std::string error;
    const Ref<GameObject> object = findActive(cmd.target, error);
    if (!object) {
        return error;
    }
    const Input* input = scene_.services().input;
    if (input == nullptr) {
        return "no input service in this run";
    }
    // Rect and raycast points both stay in UI coordinates, so the row flip that aimAt() needs is
    // not made here.
    const Rect rect = RectTransform::screenRectOf(*object);
    const glm::vec2 window(input->windowWidth(), input->windowHeight());
    // A pixel's worth of slack: layouts that fill the window end on its edge, in floats.
    constexpr float EDGE = 1.0f;
    if (rect.x < -EDGE || rect.y < -EDGE || rect.x + rect.width > window.x + EDGE ||
        rect.y + rect.height > window.y + EDGE) {
        return fmt::format(
            "\"{}\" is not wholly inside the {}x{} window: it spans x {} to {}, "
            "y {} to {}",
            cmd.target, window.x, window.y, rect.x, rect.x + rect.width, rect.y,
            rect.y + rect.height);
    }
    // One enabled graphic that is not fully transparent is enough; the rest of the object may be
    // invisible.
    bool drawn = false;
    for (const Ref<Graphic>& g : object->getComponentsInChildren<Graphic>()) {
        if (g->isActiveAndEnabled() && g->drawColor().a > 0.0f) {
            drawn = true;
            break;
        }
    }
    // The group's alpha is tested on its own: a group faded to 0 hides graphics whose own colour
    // is opaque.
    if (!drawn || CanvasGroup::alphaAt(*object) <= 0.0f) {
        return fmt::format("\"{}\" is fully transparent", cmd.target);
    }
    // On top where a person looks and would press: its centre and towards its corners. A hit
    // on the object, inside it, or on what it lies on is fine; anything else covers it.
    const glm::vec2 c = rect.center();
    // The corner points lie 35% of the size from the centre, at 15% and 85% of each side. A rect
    // at x 100 and 200 wide is tested at x 130, 200 and 270.
    const glm::vec2 half(rect.width * 0.35f, rect.height * 0.35f);
    for (const glm::vec2 offset :
         {glm::vec2(0.0f), -half, half, glm::vec2(half.x, -half.y), glm::vec2(-half.x, half.y)}) {
        if (const Ref<GameObject> hit = coveringAt(*object, c + offset)) {
            return fmt::format("\"{}\" is covered by \"{}\"", cmd.target, hit->name());
        }
    }
    return std::nullopt;
}

// Returns the unrelated object that a pointer at this UI point would hit, or an empty reference
// when the object is free there. It asks a temporary event system, which uses the same raycast as
// the UI.
Ref<GameObject> AutomationRunner::coveringAt(const GameObject& object, glm::vec2 point) const {
    const UiEventSystem probe(scene_);
    const Ref<GameObject> hit = probe.raycast(point);
    // Nothing under the point also counts as uncovered, so an object that takes no raycasts can
    // pass.
    if (hit && !hit->isChildOf(object) && !object.isChildOf(*hit)) {
        return hit;
    }
    return {};
}

// Measures the contrast of texts in the picture as drawn, for one object's texts or, without a
// target, for those of the whole scene. Stops at the first text that cannot be seen or falls below
// the limit.
std::optional<std::string> AutomationRunner::expectReadable(const ScriptCommand& cmd) {
    std::vector<Ref<Text>> texts;
    if (cmd.target.empty()) {
        texts = scene_.findComponents<Text>();
    } else {
        std::string error;
        // Looked up before the picture is asked for, so a wrong name fails the script in a
        // headless run as well.
        const Ref<GameObject> object = findActive(cmd.target, error);
        if (!object) {
            return error;
        }
        texts = object->getComponentsInChildren<Text>();
    }
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    if (!host_.picture(pixels, width, height)) {
        info(fmt::format("automation: line {}: no renderer, expect-readable skipped", cmd.line));
        return std::nullopt;
    }
    const Input* input = scene_.services().input;
    // Without an input service the picture's own size stands in, which makes the scale 1. With a
    // 1280x720 window and a 2560x1440 picture the scale is 2, so a text at x 100 is measured from
    // pixel 200.
    const glm::vec2 window =
        input ? glm::vec2(input->windowWidth(), input->windowHeight()) : glm::vec2(width, height);
    // The frame may have more pixels than the window has points.
    const glm::vec2 toPixels(static_cast<float>(width) / std::max(window.x, 1.0f),
                             static_cast<float>(height) / std::max(window.y, 1.0f));
    int measured = 0;
    for (const Ref<Text>& text : texts) {
        // Blank, inactive and fully transparent texts are passed over, as there is nothing to read
        // in them.
        const std::string shown = RichText::plainText(text->text);
        if (!text->isActiveAndEnabled() || shown.find_first_not_of(" \n") == std::string::npos ||
            text->drawColor().a <= 0.0f || CanvasGroup::alphaAt(text->object()) <= 0.0f) {
            continue;
        }
        // There is no slack at the edges here, so a text even slightly outside the window is
        // skipped. Cover is tested at the centre only.
        const Rect r = RectTransform::screenRectOf(text->object());
        // What lies outside the window or under another control is expect-visible's concern.
        if (r.x < 0.0f || r.y < 0.0f || r.x + r.width > window.x || r.y + r.height > window.y ||
            coveringAt(text->object(), r.center())) {
            continue;
        }
        const Rect box{r.x * toPixels.x, r.y * toPixels.y, r.width * toPixels.x,
                       r.height * toPixels.y};
        const auto reading = Contrast::measure(pixels, width, height, box);
        const std::string& name = text->object().name();
        // This text passed the tests above and should be visible, so finding no ink in its box is
        // a failure and not a skip.
        if (!reading) {
            return fmt::format("\"{}\" (\"{}\") shows no text on screen", name, shown);
        }
        ++measured;
        if (reading->ratio < Contrast::BODY_TEXT) {
            // Adding 0.5 rounds to the nearest step: a channel of 0.5 gives 127.5 + 0.5 = 128,
            // shown as 80.
            const auto hex = [](glm::vec4 c) {
                return fmt::format("#{:02x}{:02x}{:02x}", static_cast<int>(c.r * 255.0f + 0.5f),
                                   static_cast<int>(c.g * 255.0f + 0.5f),
                                   static_cast<int>(c.b * 255.0f + 0.5f));
            };
            return fmt::format("\"{}\" (\"{}\") reads at {:.2f}:1, {} on {}, below {}:1", name,
                               shown, reading->ratio, hex(reading->ink), hex(reading->background),
                               Contrast::BODY_TEXT);
        }
    }
    // The count may be 0 when the texts were all skipped, and the check still passes; the log line
    // is where that shows.
    info(fmt::format("automation: line {}: {} texts measured, each 4.5:1 or better", cmd.line,
                     measured));
    return std::nullopt;
}

// Finds an active object by name. Only on failure does it write error, after searching the roots
// and their descendants again to tell an inactive object from a name that does not exist.
Ref<GameObject> AutomationRunner::findActive(std::string_view name, std::string& error) const {
    if (Ref<GameObject> found = scene_.find(name)) {
        return found;
    }
    bool inactive = false;
    for (const Ref<GameObject>& root : scene_.roots()) {
        if (root->name() == name || root->findDescendant(name)) {
            inactive = true;
            break;
        }
    }
    error = inactive ? fmt::format("the object \"{}\" is inactive", name)
                     : fmt::format("no object named \"{}\"", name);
    return {};
}

// Records the failure and asks the host to end the run. It does not unwind the calling coroutine,
// which must return by itself; run() then sees finished_ and starts no further command.
void AutomationRunner::fail(const ScriptCommand& cmd, std::string_view why) {
    failed_ = true;
    finished_ = true;
    failureMessage_ = fmt::format("line {}: {}: {}", cmd.line, cmd.source, why);
    if (log_ != nullptr) {
        // The message goes in as an argument and not as the format string, since script text may
        // contain braces.
        log_->error("automation failed: {}", failureMessage_);
    } else {
        fmt::print(stderr, "automation failed: {}\n", failureMessage_);
    }
    host_.quit();
}

void AutomationRunner::info(std::string_view line) {
    if (log_ != nullptr) {
        log_->write(LogLevel::info, line);
    }
}

}  // namespace engine
