/*
 * Feeds an Input by hand and checks what it reports, with no window opened here. State enters by
 * two routes: direct calls such as pressKey, touchDown and setControllerButton, and SDL_Event
 * values built in the tests and passed to handleSdlEvent. beginFrame is the frame boundary: it
 * ends the one-frame down and up edges, drops finished touches and applies queued events, while
 * held state carries over. The order of beginFrame and the input calls therefore decides which
 * edges a test sees. Translation and naming of key codes are free functions, tested without
 * frames.
 */
#include "engine/input/input.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

namespace engine {
namespace {

// With the default scancode the event says nothing about the key's position, so translation has to
// rest on the keycode. A non-zero repeat marks keyboard auto-repeat.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN,
                   Uint8 repeat = 0) {
    // SDL_Event is a union, so zeroing it first keeps the fields not set below from holding stray
    // values.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat;
    return e;
}

// x and y are SDL window coordinates, with row 0 at the top; Input turns the rows round when it
// handles the event.
SDL_Event mouseButtonEvent(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST(InputKeys, EdgesAndHeldAcrossFrames) {
    Input input;
    input.beginFrame();
    input.pressKey(key::R);
    EXPECT_TRUE(input.getKey(key::R));
    EXPECT_TRUE(input.getKeyDown(key::R));
    EXPECT_FALSE(input.getKeyUp(key::R));

    // A new frame clears the down edge but not the held state.
    input.beginFrame();
    EXPECT_TRUE(input.getKey(key::R));
    EXPECT_FALSE(input.getKeyDown(key::R)) << "down lasts one frame";
    // Down needs a change from up to down, so pressing again without a release in between must not
    // raise it.
    input.pressKey(key::R);
    EXPECT_FALSE(input.getKeyDown(key::R)) << "a held key makes no new edge";

    input.beginFrame();
    input.releaseKey(key::R);
    EXPECT_FALSE(input.getKey(key::R));
    EXPECT_TRUE(input.getKeyUp(key::R));

    input.beginFrame();
    EXPECT_FALSE(input.getKeyUp(key::R));
    EXPECT_FALSE(input.anyKey());
}

// Down and up edges are kept apart from the held state. Comparing only the held state at two frame
// starts would find the key up both times and lose the tap.
TEST(InputKeys, TapWithinOneFrameStillGoesDownAndUp) {
    Input input;
    input.beginFrame();
    input.pressKey(key::ESCAPE);
    input.releaseKey(key::ESCAPE);
    EXPECT_TRUE(input.getKeyDown(key::ESCAPE));
    EXPECT_TRUE(input.getKeyUp(key::ESCAPE));
    EXPECT_FALSE(input.getKey(key::ESCAPE));
}

// Valid codes end just below CODE_COUNT, so -1 and CODE_COUNT are the nearest misses on either
// side. Both the setters and the queries must check the range, since either could index outside
// the key storage.
TEST(InputKeys, OutOfRangeCodesAreIgnored) {
    Input input;
    input.pressKey(-1);
    input.pressKey(key::CODE_COUNT);
    input.pressKey(100000);
    EXPECT_FALSE(input.anyKey());
    EXPECT_FALSE(input.getKey(-1));
    EXPECT_FALSE(input.getKeyDown(key::CODE_COUNT));
}

TEST(InputKeys, FirstKeyIsTheLowestCode) {
    Input input;
    input.beginFrame();
    EXPECT_EQ(input.firstKeyDownThisFrame(), key::NONE);
    EXPECT_EQ(input.firstHeldKey(), key::NONE);
    // Pressed out of code order: LEFT (276) goes down before D, yet D is returned, so the answer
    // follows the code and not the time of the press.
    input.pressKey(key::LEFT);
    input.pressKey(key::D);
    input.pressKey(key::MOUSE_0);
    EXPECT_TRUE(input.anyKeyDown());
    EXPECT_EQ(input.firstKeyDownThisFrame(), key::D);
    // The three keys stay held but lose their edges. Only RIGHT is new in this frame, so the two
    // queries now give different keys.
    input.beginFrame();
    input.pressKey(key::RIGHT);
    EXPECT_EQ(input.firstKeyDownThisFrame(), key::RIGHT);
    EXPECT_EQ(input.firstHeldKey(), key::D);
}

// enqueue changes nothing until the next beginFrame. That call must clear the old edges before it
// applies the queue; the other way round, it would wipe the edge it had just made.
TEST(InputKeys, QueuedEventsArriveAtTheNextFrame) {
    Input input;
    input.beginFrame();
    input.enqueue(InputEvent::keyDown(key::R));
    input.enqueue(InputEvent::holdVirtual("R"));
    EXPECT_FALSE(input.getKey(key::R));
    EXPECT_FALSE(input.getVirtualButton("R"));
    input.beginFrame();
    EXPECT_TRUE(input.getKeyDown(key::R)) << "the edge survives the frame start it is applied in";
    EXPECT_TRUE(input.getVirtualButton("R"));
    input.enqueue(InputEvent::keyUp(key::R));
    input.beginFrame();
    EXPECT_TRUE(input.getKeyUp(key::R));
}

TEST(InputSdl, KeycodeTranslationTable) {
    struct Case {
        SDL_Keycode sdl;
        int expected;
    };
    // Letters, digits and control keys keep their ASCII value, and 'A' folds to 97 like 'a'. Keys
    // outside ASCII get codes from 256 up, as with keypad 0 at 256 and F1 at 282. 0xE9 fits in one
    // byte and passes unchanged, while F16, AUDIOPLAY and U+0416 have no code and give 0.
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
        // EXPECT lets the loop go on after a mismatch, so the printed keycode is what identifies
        // the failing row.
        EXPECT_EQ(keyCodeFromSdlKeycode(c.sdl), c.expected) << "SDL keycode " << c.sdl;
    }
}

// The keycode 0x0416 translates to 0, as in the table above, so handleSdlEvent has to turn to the
// scancode, which names the physical key whatever the layout.
TEST(InputSdl, ScancodeFallbackForKeysOutsideTheNumbering) {
    Input input;
    input.beginFrame();
    // A Cyrillic layout's "zhe" (U+0416) sits where ';' is on a US keyboard.
    input.handleSdlEvent(keyEvent(SDL_KEYDOWN, 0x0416, SDL_SCANCODE_SEMICOLON));
    EXPECT_TRUE(input.getKeyDown(';'));
    // 'q' - 'a' is 16, so the expected code is 97 + 16 = 113.
    EXPECT_EQ(keyCodeFromSdlScancode(SDL_SCANCODE_Q), key::A + ('q' - 'a'));
    // SDL numbers the 0 key after 9, not before 1, so a plain offset from the 1 key would give the
    // wrong digit.
    EXPECT_EQ(keyCodeFromSdlScancode(SDL_SCANCODE_0), 48);
    // F3 is two after F1, 282 + 2 = 284; keypad 3 is likewise 256 + 3 = 259.
    EXPECT_EQ(keyCodeFromSdlScancode(SDL_SCANCODE_F3), 284);
    EXPECT_EQ(keyCodeFromSdlScancode(SDL_SCANCODE_KP_3), 259);
}

TEST(InputSdl, KeyEventsIgnoreRepeats) {
    Input input;
    input.beginFrame();
    input.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_LEFT));
    // Without this new frame the edge of the first press would still be set and would hide whether
    // the repeat made one.
    input.beginFrame();
    input.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, 1));
    EXPECT_TRUE(input.getKey(key::LEFT));
    EXPECT_FALSE(input.getKeyDown(key::LEFT));
    input.handleSdlEvent(keyEvent(SDL_KEYUP, SDLK_LEFT));
    EXPECT_TRUE(input.getKeyUp(key::LEFT));
}

// Losing focus acts as a release of the held key: it goes up with a normal up edge, so code
// waiting for getKeyUp still gets it.
TEST(InputSdl, FocusLossReleasesHeldKeys) {
    Input input;
    input.handleSdlEvent(keyEvent(SDL_KEYDOWN, SDLK_RIGHT));
    input.beginFrame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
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
    // The window height must be known before any mouse event, because the flipped row is height -
    // 1 - y: row 0 becomes 599, row 599 becomes 0 and row 299 becomes 300.
    input.handleSdlEvent(resize);
    EXPECT_EQ(input.windowHeight(), 600);

    input.beginFrame();
    input.handleSdlEvent(mouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 0));
    EXPECT_EQ(input.pointerPosition(), glm::vec2(10.0f, 599.0f)) << "top row";
    EXPECT_TRUE(input.pointerDown());
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_TRUE(input.getKey(key::MOUSE_0));

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 400;
    motion.motion.y = 599;
    input.beginFrame();
    // Motion moves the pointer and leaves the button alone, so it stays held while the down edge
    // ends with the frame.
    input.handleSdlEvent(motion);
    EXPECT_EQ(input.pointerPosition(), glm::vec2(400.0f, 0.0f)) << "bottom row";
    EXPECT_TRUE(input.pointerHeld());
    EXPECT_FALSE(input.pointerDown());

    input.beginFrame();
    input.handleSdlEvent(mouseButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 400, 299));
    EXPECT_EQ(input.pointerPosition(), glm::vec2(400.0f, 300.0f));
    EXPECT_TRUE(input.pointerUp());
    EXPECT_FALSE(input.pointerHeld());

    // SDL calls the right button 3, while Input counts it as 1. It does not touch the pointer's
    // held state, which follows the left button.
    input.handleSdlEvent(mouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1));
    EXPECT_TRUE(input.getMouseButtonDown(1));
    EXPECT_FALSE(input.pointerHeld());
}

// hasPointer tells a pointer at the origin from no pointer at all. Setting a position or pressing
// a button creates one.
TEST(InputPointer, ThereIsNoPointerUntilOneIsPlacedOrPressed) {
    Input moved;
    EXPECT_FALSE(moved.hasPointer());
    moved.setPointerPosition({3.0f, 4.0f});
    EXPECT_TRUE(moved.hasPointer());

    Input pressed;
    pressed.setMouseButton(0, false);
    EXPECT_FALSE(pressed.hasPointer()) << "a release alone places nothing";
    pressed.setMouseButton(0, true);
    EXPECT_TRUE(pressed.hasPointer());
}

TEST(InputPointer, HeadlessPointerIsAlreadyBottomLeft) {
    Input input;
    input.beginFrame();
    // setPointer takes rows counted from the bottom already, so y stays 50 and no window size is
    // needed.
    input.setPointer({100.0f, 50.0f}, true);
    EXPECT_EQ(input.pointerPosition(), glm::vec2(100.0f, 50.0f));
    EXPECT_TRUE(input.pointerDown());
}

TEST(InputTouch, FingersBeginMoveAndEnd) {
    Input input;
    // SDL gives finger positions as fractions of the window, so the size is needed to get pixels:
    // x is 0.25 * 1000 = 250, and y is 500 - 0.2 * 500 = 400 from the bottom.
    input.setWindowSize(1000, 500);
    input.beginFrame();
    SDL_Event down{};
    down.type = SDL_FINGERDOWN;
    down.tfinger.touchId = 1;
    down.tfinger.fingerId = 7;
    down.tfinger.x = 0.25f;
    down.tfinger.y = 0.2f;
    input.handleSdlEvent(down);
    // touchDown takes pixels from the bottom left, with no scaling. The second finger goes after
    // the first, so indices follow the order of arrival here.
    input.touchDown(8, {5.0f, 5.0f});
    ASSERT_EQ(input.touches().size(), 2u);
    EXPECT_EQ(input.touches()[0].id, 7);
    EXPECT_EQ(input.touches()[0].position, glm::vec2(250.0f, 400.0f));
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);

    input.beginFrame();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);
    input.touchMove(7, {300.0f, 400.0f});
    // A lifted finger stays in the list as Ended until the next beginFrame, giving callers one
    // frame in which to see it go.
    input.touchUp(8, {6.0f, 6.0f});
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(input.touches()[1].phase, TouchPhase::Ended);

    input.beginFrame();
    ASSERT_EQ(input.touches().size(), 1u) << "ended fingers leave at the next frame";
    EXPECT_EQ(input.touches()[0].position, glm::vec2(300.0f, 400.0f));

    // SDL can make touch events out of mouse input and marks them with SDL_MOUSE_TOUCHID.
    // Accepting them would count one click both as pointer and as finger.
    SDL_Event fromMouse = down;
    fromMouse.tfinger.touchId = SDL_MOUSE_TOUCHID;
    fromMouse.tfinger.fingerId = 9;
    input.handleSdlEvent(fromMouse);
    EXPECT_EQ(input.touches().size(), 1u) << "touches made up from the mouse are dropped";
}

// A virtual button is held while at least one of its sources holds it: the screen button, the
// bound key, a controller or holdVirtual. Each source is let go before the next is tried, so none
// can stand in for another.
TEST(InputVirtualButtons, HeldByScreenKeyOrController) {
    Input input;
    input.bindVirtualButton("R", key::RIGHT);
    input.bindVirtualButton("L", key::LEFT);
    input.beginFrame();
    EXPECT_FALSE(input.getVirtualButton("R"));
    // An unbound name reads as not held and is no error.
    EXPECT_FALSE(input.getVirtualButton("Nope"));

    input.setOnScreenButtonHeld("R", true);
    EXPECT_TRUE(input.getVirtualButton("R"));
    EXPECT_FALSE(input.getVirtualButton("L"));
    input.setOnScreenButtonHeld("R", false);
    EXPECT_FALSE(input.getVirtualButton("R"));

    input.pressKey(key::LEFT);
    EXPECT_TRUE(input.getVirtualButton("L"));
    EXPECT_FALSE(input.getVirtualButton("R"));
    // LEFT is still down here, so a false result can only mean that the old binding is gone.
    input.bindVirtualButton("L", key::A);
    EXPECT_FALSE(input.getVirtualButton("L")) << "rebinding drops the old key";
    input.releaseKey(key::LEFT);

    // The right shoulder drives "R" with no binding made for it, and the same press also shows up
    // as an ordinary key code.
    input.setControllerButton(0, Input::CONTROLLER_RIGHT_SHOULDER, true);
    EXPECT_TRUE(input.getVirtualButton("R"));
    EXPECT_FALSE(input.getVirtualButton("L"));
    EXPECT_TRUE(input.getKey(key::CONTROLLER_BUTTON_0 + Input::CONTROLLER_RIGHT_SHOULDER));
    input.setControllerButton(0, Input::CONTROLLER_RIGHT_SHOULDER, false);

    // A trigger is analogue and counts as held only past a threshold, which lies between 0.2 and
    // 0.9.
    input.setControllerTrigger(3, ControllerSide::Left, 0.2f);
    EXPECT_FALSE(input.getVirtualButton("L")) << "a light touch on the trigger";
    input.setControllerTrigger(3, ControllerSide::Left, 0.9f);
    EXPECT_TRUE(input.getVirtualButton("L"));
    // Removing a controller must drop what it held, since no release will come from it afterwards.
    input.removeController(3);
    EXPECT_FALSE(input.getVirtualButton("L"));

    input.holdVirtual("L");
    EXPECT_TRUE(input.getVirtualButton("L"));
    input.releaseVirtual("L");
    EXPECT_FALSE(input.getVirtualButton("L"));
}

TEST(InputVirtualButtons, ControllersOverSdlEvents) {
    Input input;
    SDL_Event press{};
    press.type = SDL_CONTROLLERBUTTONDOWN;
    press.cbutton.which = 4;
    press.cbutton.button = SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    input.handleSdlEvent(press);
    EXPECT_TRUE(input.getVirtualButton("L"));

    // Button state is kept per controller, so the release from 4 leaves the hold of 5 in place.
    SDL_Event other = press;
    other.cbutton.which = 5;
    input.handleSdlEvent(other);
    SDL_Event release = press;
    release.type = SDL_CONTROLLERBUTTONUP;
    input.handleSdlEvent(release);
    EXPECT_TRUE(input.getVirtualButton("L")) << "the second controller still holds it";

    SDL_Event trigger{};
    trigger.type = SDL_CONTROLLERAXISMOTION;
    trigger.caxis.which = 4;
    trigger.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // The SDL axis tops out at 32767, so 30000 is about 0.92 of full travel.
    trigger.caxis.value = 30000;
    input.handleSdlEvent(trigger);
    EXPECT_TRUE(input.getVirtualButton("R"));
}

TEST(InputKeyNames, NamesShownInTheSettings) {
    EXPECT_EQ(keyName(key::NONE), "None");
    EXPECT_EQ(keyName(key::D), "D");
    EXPECT_EQ(keyName('5'), "5");
    EXPECT_EQ(keyName(key::SPACE), "Space");
    EXPECT_EQ(keyName(key::LEFT), "Left Arrow");
    EXPECT_EQ(keyName(key::RIGHT), "Right Arrow");
    EXPECT_EQ(keyName(key::KEYPAD_0 + 3), "Keypad 3");
    // F keys count from 1, so F1 + 6 is F7, while keypad names count from 0.
    EXPECT_EQ(keyName(key::F1 + 6), "F7");
    EXPECT_EQ(keyName(key::MOUSE_0), "Mouse 0");
    // Names are UTF-8, so the one-byte code 0xE9 becomes the two bytes C3 A9.
    EXPECT_EQ(keyName(0xE9), "\xC3\xA9");
    // A code without a name of its own falls back to its number.
    EXPECT_EQ(keyName(299), "Key 299");
}

}  // namespace
}  // namespace engine
