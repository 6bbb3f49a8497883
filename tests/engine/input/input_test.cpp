/*
 * Feeds SDL events to Input objects and checks the keys, pointer, touches, virtual buttons and
 * navigation they report. Frames advance through beginFrame, which ends one-frame edges and
 * carries out releases put off from a tap; physicsStepDone plays the same part for virtual-button
 * presses kept for a physics step. Most tests call handleSdlEvent with hand-built events, so they
 * need no window or device, while the joystick test pumps SDL's real queue through SdlEvents. The
 * translation tests call the keycode functions directly. Since state builds up inside an Input,
 * the order of calls within a test matters.
 */
#include "engine/input/input.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/sdl_events.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// Keycode and scancode are separate so that a test can make them disagree, as a non-Latin layout
// does. A nonzero repeat marks the event as keyboard auto-repeat.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN,
                   Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat;
    return e;
}

// Coordinates are window pixels with y counted from the top, as SDL reports them.
SDL_Event mouseButtonEvent(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// A key of the save format's numbering as SDL delivers it.
void press(Input& input, int code) {
    // Works for keyboard codes only: a mouse code translates to keycode 0, so mouse buttons go
    // through mouseButtonEvent.
    input.handleSdlEvent(keyEvent(SDL_KEYDOWN, sdlKeycodeFromKeyCode(code)));
}
void release(Input& input, int code) {
    input.handleSdlEvent(keyEvent(SDL_KEYUP, sdlKeycodeFromKeyCode(code)));
}

// which tells controllers apart. Input's own controller constants are passed straight into SDL's
// button field, so the tests rely on both numbering the buttons alike.
SDL_Event controllerButton(bool down, int which, int button) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

SDL_Event controllerAxis(int which, SDL_GameControllerAxis axis, float value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = static_cast<Uint8>(axis);
    // Maps -1 to 1 onto SDL's signed 16-bit range; 0.5 becomes 16383. Values beyond 1 would not
    // fit.
    e.caxis.value = static_cast<Sint16>(value * 32767.0f);
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    // Any id other than SDL_MOUSE_TOUCHID makes this a real finger. Positions are fractions of the
    // window from 0 to 1, not pixels.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(InputKeys, EdgesAndHeldAcrossFrames) {
    Input input;
    input.beginFrame();
    press(input, key::R);
    EXPECT_TRUE(input.getKey(key::R));
    EXPECT_TRUE(input.getKeyDown(key::R));
    EXPECT_FALSE(input.getKeyUp(key::R));

    input.beginFrame();
    EXPECT_TRUE(input.getKey(key::R));
    EXPECT_FALSE(input.getKeyDown(key::R)) << "down lasts one frame";
    // This event is not flagged as a repeat, so the key's held state alone has to suppress a
    // second edge.
    press(input, key::R);
    EXPECT_FALSE(input.getKeyDown(key::R)) << "a held key makes no new edge";

    input.beginFrame();
    release(input, key::R);
    // The press is from an earlier frame, so the release takes effect at once and held and up
    // change together.
    EXPECT_FALSE(input.getKey(key::R));
    EXPECT_TRUE(input.getKeyUp(key::R));

    input.beginFrame();
    EXPECT_FALSE(input.getKeyUp(key::R));
    EXPECT_FALSE(input.anyKey());
}

TEST(InputKeys, ATapWithinOneFrameIsDownThisFrameAndUpTheNext) {
    Input input;
    input.beginFrame();
    press(input, key::ESCAPE);
    // Both events arrive before the game polls. Applied at once, the release would hide the press,
    // so it waits for the next frame.
    release(input, key::ESCAPE);
    EXPECT_TRUE(input.getKeyDown(key::ESCAPE));
    EXPECT_TRUE(input.getKey(key::ESCAPE)) << "held for the frame it was tapped in";
    EXPECT_FALSE(input.getKeyUp(key::ESCAPE));
    EXPECT_EQ(input.firstHeldKey(), key::ESCAPE) << "a key binding sees the tap";

    // No event is sent from here on: beginFrame itself turns the postponed release into the up
    // edge.
    input.beginFrame();
    EXPECT_FALSE(input.getKey(key::ESCAPE));
    EXPECT_TRUE(input.getKeyUp(key::ESCAPE));
    EXPECT_FALSE(input.getKeyDown(key::ESCAPE));

    input.beginFrame();
    EXPECT_FALSE(input.getKeyUp(key::ESCAPE));
}

TEST(InputKeys, AFloodOfEventsInOneFrameLosesNoKey) {
    Input input;
    input.beginFrame();
    // 5000 presses make 192 full rounds of the alphabet plus eight letters, so every letter is
    // pressed again after its own release within one frame.
    for (int i = 0; i < 5000; ++i) {
        press(input, key::A + i % 26);
        release(input, key::A + i % 26);
    }
    for (int code = key::A; code <= key::Z; ++code) {
        EXPECT_TRUE(input.getKeyDown(code)) << code;
    }
    input.beginFrame();
    // A single beginFrame has to carry out the postponed releases of all 26 letters.
    EXPECT_FALSE(input.anyKey());
}

TEST(InputKeys, FirstKeyIsTheLowestCode) {
    Input input;
    input.beginFrame();
    EXPECT_EQ(input.firstKeyDownThisFrame(), key::NONE);
    EXPECT_EQ(input.firstHeldKey(), key::NONE);
    press(input, key::LEFT);
    press(input, key::D);
    input.handleSdlEvent(mouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1));
    EXPECT_TRUE(input.anyKeyDown());
    // LEFT arrived first, but D has the lower code, and the mouse codes lie above the keyboard's.
    // Arrival order plays no part.
    EXPECT_EQ(input.firstKeyDownThisFrame(), key::D);
    input.beginFrame();
    press(input, key::RIGHT);
    EXPECT_EQ(input.firstKeyDownThisFrame(), key::RIGHT);
    // D was never released, so it is still the lowest held key although only RIGHT went down in
    // this frame.
    EXPECT_EQ(input.firstHeldKey(), key::D);
}

TEST(InputKeys, EveryKeyboardKeyOfTheNumberingComesBackFromSdl) {
    for (int code = 1; code < key::MOUSE_0; ++code) {
        const SDL_Keycode sym = sdlKeycodeFromKeyCode(code);
        // Codes with no SDL keycode give 0 and are passed over. For the others the way back must
        // hit the same code, which also means that no two codes share a keycode.
        if (sym != 0) {
            EXPECT_EQ(keyCodeFromSdlKeycode(sym), code) << code;
        }
    }
    EXPECT_EQ(sdlKeycodeFromKeyCode(key::RIGHT), SDLK_RIGHT);
    EXPECT_EQ(sdlKeycodeFromKeyCode(key::MOUSE_0), 0) << "a mouse button is no keyboard key";
    EXPECT_TRUE(isNamedKeyboardKey(key::LEFT));
    EXPECT_FALSE(isNamedKeyboardKey(299));
}

TEST(InputSdl, KeycodeTranslationTable) {
    struct Case {
        SDL_Keycode sdl;
        int expected;
    };
    // Letters fold to lower case ('A' gives 97) and Latin-1 characters such as 0xE9 keep their
    // value, while keys outside the numbering give 0. Keypad and arrow keys need entries of their
    // own because SDL orders them differently: its keypad 0 follows 9, here it comes first at 256.
    const Case cases[] = {
        {SDLK_a, 97},
        {SDLK_z, 122},
        {SDLK_r, 114},
        {'A', 97},
        {SDLK_0, 48},
        {SDLK_9, 57},
        {SDLK_ESCAPE, 27},
        {SDLK_SPACE, 32},
        {SDLK_RETURN, 13},
        {SDLK_BACKSPACE, 8},
        {SDLK_TAB, 9},
        {SDLK_DELETE, 127},
        {SDLK_MINUS, 45},
        {SDLK_SLASH, 47},
        {SDLK_PAUSE, 19},
        {SDLK_UP, 273},
        {SDLK_DOWN, 274},
        {SDLK_RIGHT, 275},
        {SDLK_LEFT, 276},
        {SDLK_INSERT, 277},
        {SDLK_HOME, 278},
        {SDLK_END, 279},
        {SDLK_PAGEUP, 280},
        {SDLK_PAGEDOWN, 281},
        {SDLK_F1, 282},
        {SDLK_F12, 293},
        {SDLK_F15, 296},
        {SDLK_KP_0, 256},
        {SDLK_KP_1, 257},
        {SDLK_KP_9, 265},
        {SDLK_KP_PERIOD, 266},
        {SDLK_KP_DIVIDE, 267},
        {SDLK_KP_ENTER, 271},
        {SDLK_KP_EQUALS, 272},
        {SDLK_NUMLOCKCLEAR, 300},
        {SDLK_CAPSLOCK, 301},
        {SDLK_SCROLLLOCK, 302},
        {SDLK_RSHIFT, 303},
        {SDLK_LSHIFT, 304},
        {SDLK_RCTRL, 305},
        {SDLK_LCTRL, 306},
        {SDLK_RALT, 307},
        {SDLK_LALT, 308},
        {SDLK_LGUI, 311},
        {SDLK_RGUI, 312},
        {SDLK_PRINTSCREEN, 316},
        {SDLK_MENU, 319},
        {0xE9, 0xE9},
        {SDLK_F16, 0},
        {SDLK_AUDIOPLAY, 0},
        {0x0416, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyCodeFromSdlKeycode(c.sdl), c.expected) << "SDL keycode " << c.sdl;
    }
}

// When the keycode translates to 0, the key's physical position decides instead, so bindings still
// work on layouts that produce other scripts.
TEST(InputSdl, ScancodeFallbackForKeysOutsideTheNumbering) {
    Input input;
    input.beginFrame();
    // A Cyrillic layout's "zhe" (U+0416) sits where ';' is on a US keyboard.
    input.handleSdlEvent(keyEvent(SDL_KEYDOWN, 0x0416, SDL_SCANCODE_SEMICOLON));
    EXPECT_TRUE(input.getKeyDown(';'));
    EXPECT_EQ(keyCodeFromSdlScancode(SDL_SCANCODE_Q), key::A + ('q' - 'a'));
    // SDL puts the scancode of 0 after that of 9, so one offset cannot cover all ten digits.
    EXPECT_EQ(keyCodeFromSdlScancode(SDL_SCANCODE_0), 48);
    EXPECT_EQ(keyCodeFromSdlScancode(SDL_SCANCODE_F3), 284);
    EXPECT_EQ(keyCodeFromSdlScancode(SDL_SCANCODE_KP_3), 259);
}

TEST(InputSdl, KeyEventsIgnoreRepeats) {
    Input input;
    input.beginFrame();
    input.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_LEFT));
    input.beginFrame();
    // The last argument marks auto-repeat. The key must stay held and gain no second down edge.
    input.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, 1));
    EXPECT_TRUE(input.getKey(key::LEFT));
    EXPECT_FALSE(input.getKeyDown(key::LEFT));
    input.handleSdlEvent(keyEvent(SDL_KEYUP, SDLK_LEFT));
    EXPECT_TRUE(input.getKeyUp(key::LEFT));
}

TEST(InputSdl, FocusLossReleasesHeldKeys) {
    Input input;
    input.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_RIGHT));
    // Moves the press into an earlier frame, so that what follows is a plain release rather than a
    // tap within one frame.
    input.beginFrame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key-up event is sent, so the focus loss alone has to release the key and give the up
    // edge.
    input.handleSdlEvent(e);
    EXPECT_FALSE(input.getKey(key::RIGHT));
    EXPECT_TRUE(input.getKeyUp(key::RIGHT));
}

TEST(InputPointer, SdlRowsAreCountedFromTheBottom) {
    Input input;
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 800;
    resize.window.data2 = 600;
    // Flipping y needs the window height, so the size has to be known before any pointer event.
    input.handleSdlEvent(resize);
    EXPECT_EQ(input.windowHeight(), 600);

    input.beginFrame();
    input.handleSdlEvent(mouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 0));
    // The flipped row is height - 1 - y: with 600 rows, 0 becomes 599, 599 becomes 0 and 299
    // becomes 300.
    EXPECT_EQ(input.pointerPosition(), glm::vec2(10.0f, 599.0f)) << "top row";
    EXPECT_TRUE(input.pointerDown());
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_TRUE(input.getKey(key::MOUSE_0));

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 400;
    motion.motion.y = 599;
    input.beginFrame();
    input.handleSdlEvent(motion);
    EXPECT_EQ(input.pointerPosition(), glm::vec2(400.0f, 0.0f)) << "bottom row";
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_FALSE(input.pointerDown());

    input.beginFrame();
    // A button event also moves the pointer; no motion event precedes this position.
    input.handleSdlEvent(mouseButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 400, 299));
    EXPECT_EQ(input.pointerPosition(), glm::vec2(400.0f, 300.0f));
    EXPECT_TRUE(input.pointerUp());
    EXPECT_FALSE(input.pointerHeld());

    input.handleSdlEvent(mouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1));
    // The right button is 1 here although SDL numbers it 3. It does not count as the pointer being
    // held, which follows the left button.
    EXPECT_TRUE(input.getMouseButtonDown(1));
    EXPECT_FALSE(input.pointerHeld());
}

TEST(InputPointer, ThereIsNoPointerUntilOneIsPlacedOrPressed) {
    Input moved;
    EXPECT_FALSE(moved.hasPointer());
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    moved.handleSdlEvent(motion);
    EXPECT_TRUE(moved.hasPointer());

    Input pressed;
    // A release with no press before it is enough, since the event carries a position.
    pressed.handleSdlEvent(mouseButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1));
    EXPECT_TRUE(pressed.hasPointer()) << "a button event says where the pointer is";
}

TEST(InputPointer, AClickWithinOneFrameIsHeldThisFrameAndReleasedTheNext) {
    Input input;
    input.beginFrame();
    input.handleSdlEvent(mouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10));
    input.handleSdlEvent(mouseButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10));
    EXPECT_TRUE(input.pointerDown());
    EXPECT_TRUE(input.pointerHeld());
    // As with keys, the release was put off and beginFrame delivers it.
    input.beginFrame();
    EXPECT_TRUE(input.pointerUp());
    EXPECT_FALSE(input.pointerHeld());
}

TEST(InputPointer, LeavingTheWindowTakesThePointerOffEverything) {
    Input input;
    input.handleSdlEvent(mouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10));
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    input.handleSdlEvent(leave);
    // The last position was inside the window, so it has to be replaced; a negative x lies left of
    // anything drawn within the window.
    EXPECT_LT(input.pointerPosition().x, 0.0f);
}

TEST(InputTouch, FingersBeginMoveAndEnd) {
    Input input;
    // Finger positions are fractions, so they become pixels only through this size.
    input.setWindowSize(1000, 500);
    input.beginFrame();
    input.handleSdlEvent(finger(SDL_FINGERDOWN, 7, 0.25f, 0.2f));
    input.handleSdlEvent(finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f));
    ASSERT_EQ(input.touches().size(), 2u);
    EXPECT_EQ(input.touches()[0].id, 7);
    // x is 0.25 * 1000 = 250, and y is counted from the bottom: (1 - 0.2) * 500 = 400.
    EXPECT_EQ(input.touches()[0].position, glm::vec2(250.0f, 400.0f));
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    EXPECT_NE(input.touches()[0].pointerId, input.touches()[1].pointerId);
    EXPECT_NE(input.touches()[0].pointerId, 0) << "pointer 0 is the mouse";

    input.beginFrame();
    // Without a new event the phase moves on from Began by itself, so a finger counts as new for
    // one frame.
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);
    input.handleSdlEvent(finger(SDL_FINGERMOTION, 7, 0.3f, 0.2f));
    input.handleSdlEvent(finger(SDL_FINGERUP, 8, 0.5f, 0.5f));
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    // An ended finger stays in the list for the rest of the frame so that readers can see it end.
    EXPECT_EQ(input.touches()[1].phase, TouchPhase::Ended);

    input.beginFrame();
    ASSERT_EQ(input.touches().size(), 1u) << "ended fingers leave at the next frame";
    EXPECT_EQ(input.touches()[0].position, glm::vec2(300.0f, 400.0f));

    SDL_Event fromMouse = finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f);
    // SDL can make up touches from mouse events and marks them with this id. Accepting them would
    // report one click as both mouse and finger.
    fromMouse.tfinger.touchId = SDL_MOUSE_TOUCHID;
    input.handleSdlEvent(fromMouse);
    EXPECT_EQ(input.touches().size(), 1u) << "touches made up from the mouse are dropped";
}

TEST(InputTouch, AFingerTapWithinOneFrameEndsAtTheNext) {
    Input input;
    input.beginFrame();
    input.handleSdlEvent(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    input.handleSdlEvent(finger(SDL_FINGERUP, 3, 0.5f, 0.5f));
    ASSERT_EQ(input.touches().size(), 1u);
    // The lift is held back so that Began can be seen for a whole frame; Ended follows in the next
    // frame, and the finger is gone in the one after.
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    input.beginFrame();
    ASSERT_EQ(input.touches().size(), 1u);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    input.beginFrame();
    EXPECT_TRUE(input.touches().empty());
}

TEST(InputVirtualButtons, HeldByScreenKeyOrController) {
    Input input;
    input.bindVirtualButton("R", key::RIGHT);
    input.bindVirtualButton("L", key::LEFT);
    EXPECT_EQ(input.boundKey("R"), key::RIGHT);
    EXPECT_EQ(input.boundKey("Nope"), key::NONE);
    input.beginFrame();
    EXPECT_FALSE(input.getVirtualButton("R"));
    EXPECT_FALSE(input.getVirtualButton("Nope"));

    input.setOnScreenButtonHeld("R", true);
    EXPECT_TRUE(input.getVirtualButton("R"));
    EXPECT_FALSE(input.getVirtualButton("L"));
    input.setOnScreenButtonHeld("R", false);
    // An on-screen press is kept until a physics step has seen it, so letting go is not enough by
    // itself.
    input.physicsStepDone();
    EXPECT_FALSE(input.getVirtualButton("R"));

    input.beginFrame();
    press(input, key::LEFT);
    EXPECT_TRUE(input.getVirtualButton("L"));
    EXPECT_FALSE(input.getVirtualButton("R"));
    input.bindVirtualButton("L", key::A);
    // LEFT is still physically down here, so the answer has to follow the current binding, not the
    // earlier press.
    EXPECT_FALSE(input.getVirtualButton("L")) << "rebinding drops the old key";
    input.beginFrame();
    release(input, key::LEFT);

    input.beginFrame();
    input.handleSdlEvent(controllerButton(true, 0, Input::CONTROLLER_RIGHT_SHOULDER));
    EXPECT_TRUE(input.getVirtualButton("R"));
    EXPECT_FALSE(input.getVirtualButton("L"));
    // A controller button also shows up as a key code, so code that reads keys sees it too.
    EXPECT_TRUE(input.getKey(key::CONTROLLER_BUTTON_0 + Input::CONTROLLER_RIGHT_SHOULDER));
    input.beginFrame();
    input.handleSdlEvent(controllerButton(false, 0, Input::CONTROLLER_RIGHT_SHOULDER));
    EXPECT_FALSE(input.getVirtualButton("R"));
}

TEST(InputVirtualButtons, ATriggerHoldsItsLegPastHalfWay) {
    Input input;
    struct Case {
        float value;
        bool held;
    };
    // The cases run in order on one Input: the threshold lies between 0.49 and 0.51, and the final
    // 0.1 checks that a trigger pulled fully before lets go again.
    for (const Case c : {Case{0.2f, false}, Case{0.49f, false}, Case{0.51f, true}, Case{1.0f, true},
                         Case{0.1f, false}}) {
        input.beginFrame();
        input.handleSdlEvent(controllerAxis(3, SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.value));
        // Polling one frame after the event shows that the trigger is a lasting state and not an
        // edge.
        input.beginFrame();
        EXPECT_EQ(input.getVirtualButton("L"), c.held) << c.value;
        EXPECT_FALSE(input.getVirtualButton("R"));
    }
}

TEST(InputVirtualButtons, AnUnpluggedControllerLetsGoAndAnotherStillHolds) {
    Input input;
    // Both controllers hold the same shoulder, while only number 4 pulls a trigger. State
    // therefore has to be kept per controller for the removals below to come out right.
    input.handleSdlEvent(controllerButton(true, 4, SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
    input.handleSdlEvent(controllerButton(true, 5, SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
    input.handleSdlEvent(controllerAxis(4, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f));
    input.beginFrame();
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 4;
    input.handleSdlEvent(removed);
    EXPECT_FALSE(input.getVirtualButton("R")) << "its trigger went with it";
    EXPECT_TRUE(input.getVirtualButton("L")) << "the second controller still holds it";
    removed.cdevice.which = 5;
    input.handleSdlEvent(removed);
    EXPECT_FALSE(input.getVirtualButton("L"));
}

TEST(InputVirtualButtons, AJoystickWithoutAStandardMappingIsIgnoredWithOneLogLine) {
    Log log;
    const auto recorder = log.addRecorder();
    SdlEvents events(&log);
    Input input;
    input.setLog(&log);
    // A stick of unknown kind: SDL knows no gamepad mapping for it.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 5, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Some SDL builds treat every virtual stick as a gamepad, which leaves no unmapped stick to
    // test; it is detached before skipping so that it does not linger.
    if (SDL_IsGameController(index)) {
        SDL_JoystickDetachVirtual(index);
        GTEST_SKIP() << "this SDL maps every virtual joystick";
    }
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    // Several frames are pumped to show that the log line is not repeated in each one.
    for (int frame = 0; frame < 3; ++frame) {
        input.beginFrame();
        events.pump(input);
        input.eventsDelivered();
    }
    // Presses the last of the stick's five buttons, which are counted from 0.
    SDL_JoystickSetVirtualButton(stick, 4, 1);
    input.beginFrame();
    events.pump(input);
    EXPECT_FALSE(input.getVirtualButton("L")) << "its buttons hold nothing";
    const auto lines = recorder->lines();
    // Counts matches instead of looking for one, because a second line would also be wrong.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const LogLine& l) {
                                return l.text.find("no standard mapping") != std::string::npos;
                            }),
              1);
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
}

TEST(InputVirtualButtons, APressBetweenTwoPhysicsStepsIsHeldForOneStep) {
    Input input;
    input.bindVirtualButton("R", key::RIGHT);
    // A frame too short for a physics step: pressed and released in it.
    input.beginFrame();
    // Both events fall in a frame in which no physicsStepDone is called, so the press has to
    // outlive the frame.
    press(input, key::RIGHT);
    release(input, key::RIGHT);
    input.eventsDelivered();
    // The next frame lets the key go before its step, yet the step sees the press once.
    input.beginFrame();
    input.eventsDelivered();
    // The two views differ on purpose: the key follows frames and is already up, while the virtual
    // button waits for its physics step.
    EXPECT_FALSE(input.getKey(key::RIGHT));
    EXPECT_TRUE(input.getVirtualButton("R"));
    // Ends the kept press; without this call the button would stay held for later steps.
    input.physicsStepDone();
    EXPECT_FALSE(input.getVirtualButton("R"));

    // An on-screen press the UI lets go of before the next step is seen by it too.
    input.setOnScreenButtonHeld("R", true);
    // The same rule without any frame change: press and release come back to back, and the step
    // still sees the button.
    input.setOnScreenButtonHeld("R", false);
    EXPECT_TRUE(input.getVirtualButton("R"));
    input.physicsStepDone();
    EXPECT_FALSE(input.getVirtualButton("R"));
}

TEST(InputNavigation, DpadAndStickMoveTheFocusOnce) {
    Input input;
    input.beginFrame();
    input.handleSdlEvent(controllerButton(true, 0, Input::CONTROLLER_DPAD_DOWN));
    // Down is -1, as y grows upwards in navigation.
    EXPECT_EQ(input.navigationThisFrame(), glm::ivec2(0, -1));
    input.beginFrame();
    EXPECT_EQ(input.navigationThisFrame(), glm::ivec2(0, 0)) << "held, it moves no further";
    // Pushing the stick sideways is a fresh move even though the D-pad button is still held from
    // the frame before.
    input.handleSdlEvent(controllerAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 0.9f));
    EXPECT_EQ(input.navigationThisFrame(), glm::ivec2(1, 0));
    input.beginFrame();
    // The value changes but the direction does not, so jitter on a pushed stick must not move the
    // focus again.
    input.handleSdlEvent(controllerAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 0.95f));
    EXPECT_EQ(input.navigationThisFrame(), glm::ivec2(0, 0)) << "still pushed the same way";
    // Centring x first leaves the vertical push as the only direction. SDL's -1 on this axis is
    // up, which navigation reports as +1.
    input.handleSdlEvent(controllerAxis(0, SDL_CONTROLLER_AXIS_LEFTX, 0.0f));
    input.handleSdlEvent(controllerAxis(0, SDL_CONTROLLER_AXIS_LEFTY, -1.0f));
    EXPECT_EQ(input.navigationThisFrame(), glm::ivec2(0, 1)) << "SDL's stick y grows downwards";
}

TEST(InputKeyNames, NamesShownInTheSettings) {
    EXPECT_EQ(keyName(key::NONE), "None");
    EXPECT_EQ(keyName(key::D), "D");
    EXPECT_EQ(keyName('5'), "5");
    EXPECT_EQ(keyName(key::SPACE), "Space");
    EXPECT_EQ(keyName(key::LEFT), "Left Arrow");
    EXPECT_EQ(keyName(key::RIGHT), "Right Arrow");
    EXPECT_EQ(keyName(key::KEYPAD_0 + 3), "Keypad 3");
    EXPECT_EQ(keyName(key::F1 + 6), "F7");
    EXPECT_EQ(keyName(key::MOUSE_0), "Mouse 0");
    // Names are UTF-8, so the single code 0xE9 becomes two bytes.
    EXPECT_EQ(keyName(0xE9), "\xC3\xA9");
    // A code without a name falls back to its number, so the settings still have text to show.
    EXPECT_EQ(keyName(299), "Key 299");
}

}  // namespace
}  // namespace engine
