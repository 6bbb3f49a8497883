/*
 * Turns SDL events, or direct calls to the same setters, into input state that game code polls:
 * keys, pointer, touches, controllers and named virtual buttons. Keyboard keys, mouse buttons and
 * controller buttons share one array of switches, so they follow the same press and release rules;
 * the two analog triggers have switches of their own. A frame starts with beginFrame, which clears
 * the one-frame values, then takes its events, then calls eventsDelivered. That call latches
 * virtual buttons until physicsStepDone, so a short press is not lost between physics steps.
 * Positions are in window pixels with y growing upwards.
 */
#include "engine/input/input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"

namespace engine {

// Button numbers from SDL events are used as they come, with no translation, so the build must
// fail if these constants ever differ from SDL's.
static_assert(Input::CONTROLLER_LEFT_SHOULDER == SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
static_assert(Input::CONTROLLER_RIGHT_SHOULDER == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
static_assert(Input::CONTROLLER_A == SDL_CONTROLLER_BUTTON_A);
static_assert(Input::CONTROLLER_B == SDL_CONTROLLER_BUTTON_B);
static_assert(Input::CONTROLLER_DPAD_UP == SDL_CONTROLLER_BUTTON_DPAD_UP);
static_assert(Input::CONTROLLER_DPAD_DOWN == SDL_CONTROLLER_BUTTON_DPAD_DOWN);
static_assert(Input::CONTROLLER_DPAD_LEFT == SDL_CONTROLLER_BUTTON_DPAD_LEFT);
static_assert(Input::CONTROLLER_DPAD_RIGHT == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

namespace {

bool validCode(int code) {
    return code >= 0 && code < key::CODE_COUNT;
}

// SDL numbers the middle button 2 and the right one 3, while the key codes count left, right,
// middle, so those two swap. Further buttons keep their order less one: SDL button 6 gives 5 if
// there are that many codes. Anything beyond, and 0, gives -1, which setMouseButton ignores.
int mouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return sdlButton <= key::MOUSE_BUTTON_COUNT ? sdlButton - 1 : -1;
    }
}

int sideIndex(ControllerSide side) {
    return side == ControllerSide::Left ? 0 : 1;
}

// Where a stick pushed to `stick` points, along its stronger axis; y up.
glm::ivec2 stickDirection(glm::vec2 stick) {
    const float ax = std::abs(stick.x);
    const float ay = std::abs(stick.y);
    if (std::max(ax, ay) < Input::STICK_NAVIGATION_THRESHOLD) {
        return {0, 0};
    }
    // A tie goes to the horizontal axis, so a stick at (-0.9, 0.9) that passes the threshold gives
    // (-1, 0) and not a diagonal.
    if (ax >= ay) {
        return {stick.x > 0.0f ? 1 : -1, 0};
    }
    return {0, stick.y > 0.0f ? 1 : -1};
}

}  // namespace

// Controllers opened through SDL, by joystick instance id; closed when unplugged or at exit.
struct Input::SdlControllers {
    std::map<int, SDL_GameController*> open;

    ~SdlControllers() {
        for (auto& [id, controller] : open) {
            SDL_GameControllerClose(controller);
        }
    }
};

// Takes the wanted state and derives the edges from it, so repeating the current state sets no
// second edge. A release in the same frame as the press is put off: held and down stay true for
// this frame, and beginFrame turns it into held false and up true in the next.
void Input::Switch::set(bool on) {
    if (on) {
        // A new press before the put-off release has happened cancels it: press, release, press
        // within one frame reads as one press that is still held.
        releasePending = false;
        if (!held) {
            held = true;
            down = true;
        }
        return;
    }
    if (!held) {
        return;
    }
    if (down) {
        // Released in the frame it went down: the press is seen this frame, the release next.
        releasePending = true;
        return;
    }
    held = false;
    up = true;
}

// Must run before the frame's events are fed in, since it wipes the edges they set. A put-off
// release lands after the wipe, so its up edge lasts the whole new frame.
void Input::Switch::beginFrame() {
    down = false;
    up = false;
    if (releasePending) {
        releasePending = false;
        held = false;
        up = true;
    }
}

Input::Input() : sdlControllers_(std::make_unique<SdlControllers>()) {
    // These default bindings let "R" and "L" answer to the shoulder or trigger of their side
    // before anyone binds a key to them.
    bindVirtualButtonToController("R", ControllerSide::Right);
    bindVirtualButtonToController("L", ControllerSide::Left);
}

// Defined here because the unique_ptr needs the full SdlControllers type to delete it, and that
// type is complete only in this file.
Input::~Input() = default;

// ---- frame protocol ------------------------------------------------------------------------

void Input::beginFrame() {
    for (Switch& s : keys_) {
        s.beginFrame();
    }
    for (Switch& s : triggers_) {
        s.beginFrame();
    }
    scroll_ = glm::vec2(0.0f);
    text_.clear();
    navigation_ = {0, 0};
    // Touches that ended have been visible for a frame and go now. This must come before the loop
    // below, which would turn some of them back to Stationary; and a touch the loop sets to Ended
    // must survive until the next beginFrame to be seen.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : touches_) {
        t.phase = t.endPending ? TouchPhase::Ended : TouchPhase::Stationary;
    }
}

// Call after the frame's events. The latch only gathers presses and never clears here, so a press
// made in a frame without a physics step is still there for a later one. A key tapped within one
// frame counts too, since its switch stays held until the next beginFrame.
void Input::eventsDelivered() {
    for (auto& [name, button] : virtualButtons_) {
        button.latched = button.latched || virtualHeldNow(button);
    }
}

// Drops the latch once a step has had its chance to see it; a further step in the same frame then
// reads only what is still held.
void Input::physicsStepDone() {
    for (auto& [name, button] : virtualButtons_) {
        button.latched = false;
    }
}

// ---- SDL events ----------------------------------------------------------------------------

void Input::handleSdlEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            handleKey(event);
            break;
        case SDL_TEXTINPUT:
            text_ += event.text.text;
            break;
        case SDL_MOUSEMOTION:
            setPointerPosition(fromWindowTopLeft(static_cast<float>(event.motion.x),
                                                 static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The pointer moves first, so the click is read at the place where it happened even if
            // no motion event came before it.
            setPointerPosition(fromWindowTopLeft(static_cast<float>(event.button.x),
                                                 static_cast<float>(event.button.y)));
            setMouseButton(mouseButtonIndex(event.button.button),
                           event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL: {
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            scroll_ +=
                glm::vec2(static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)) *
                flip;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touches SDL makes up from the mouse would count the mouse twice.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) {
                break;
            }
            // SDL gives finger positions as fractions of the window from its top left corner. In a
            // window 800 high, a finger at y 0.25 lies at 0.75 * 800 = 600 from the bottom.
            const glm::vec2 position(event.tfinger.x * static_cast<float>(windowWidth_),
                                     (1.0f - event.tfinger.y) * static_cast<float>(windowHeight_));
            if (event.type == SDL_FINGERDOWN) {
                touchDown(event.tfinger.fingerId, position);
            } else if (event.type == SDL_FINGERMOTION) {
                touchMove(event.tfinger.fingerId, position);
            } else {
                touchUp(event.tfinger.fingerId, position);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            setControllerButton(event.cbutton.which, event.cbutton.button,
                                event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // SDL axis values run from -32768 to 32767, so the positive end gives exactly 1 and
            // the negative end falls slightly below -1.
            setControllerAxis(event.caxis.which, event.caxis.axis,
                              static_cast<float>(event.caxis.value) / 32767.0f);
            break;
        case SDL_JOYDEVICEADDED:
            handleJoystickAdded(event.jdevice.which);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            handleControllerDevice(event);
            break;
        case SDL_WINDOWEVENT:
            handleWindow(event);
            break;
        default:
            break;
    }
}

void Input::handleKey(const SDL_Event& event) {
    // Auto-repeat is dropped because after releaseAll a key still held down would otherwise be
    // pressed anew by its next repeat.
    if (event.key.repeat != 0) {
        return;
    }
    // The keycode follows the keyboard layout and is tried first; the scancode, which names the
    // physical key, is the fallback when the keycode has no code here.
    int code = keyCodeFromSdlKeycode(event.key.keysym.sym);
    if (code == key::NONE) {
        code = keyCodeFromSdlScancode(event.key.keysym.scancode);
    }
    setKeyState(code, event.type == SDL_KEYDOWN);
}

void Input::handleWindow(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            setWindowSize(event.window.data1, event.window.data2);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Key-up events go elsewhere while the window has no focus, so without this a key let
            // go in the meantime would stay held.
            releaseAll();
            break;
        case SDL_WINDOWEVENT_LEAVE:
            // A pointer outside the window is over nothing, so it lets go of what it held.
            setPointerPosition({-1.0f, -1.0f});
            break;
        default:
            break;
    }
}

void Input::handleJoystickAdded(int deviceIndex) {
    // Controllers with a standard mapping come again as a controller device; others cannot
    // name their shoulders, so they play no part.
    if (!SDL_IsGameController(deviceIndex) && log_ != nullptr) {
        const char* name = SDL_JoystickNameForIndex(deviceIndex);
        log_->warn("input: the gamepad \"{}\" has no standard mapping and is ignored",
                   name != nullptr ? name : "?");
    }
}

void Input::handleControllerDevice(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // For this event `which` is the device index, for all others the instance id.
        if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            // SDL counts opens of the same device. If this id is already in the map, the extra
            // open is closed at once, so the map owns exactly one per controller and closes it
            // once.
            if (!sdlControllers_->open.emplace(id, controller).second) {
                SDL_GameControllerClose(controller);
            }
            // Keeps the state of an id that is already known, so a repeated event does not forget
            // its held buttons.
            controllers_.try_emplace(id);
        }
        return;
    }
    const int id = event.cdevice.which;
    if (auto it = sdlControllers_->open.find(id); it != sdlControllers_->open.end()) {
        SDL_GameControllerClose(it->second);
        sdlControllers_->open.erase(it);
    }
    removeController(id);
}

// ---- state ---------------------------------------------------------------------------------

void Input::setKeyState(int code, bool held) {
    if (validCode(code)) {
        keys_[static_cast<std::size_t>(code)].set(held);
    }
}

// Lets go of keys, triggers and touches under the usual edge rules: what was pressed this very
// frame stays visible until the next beginFrame.
void Input::releaseAll() {
    for (Switch& s : keys_) {
        s.set(false);
    }
    for (Touch& t : touches_) {
        if (t.phase == TouchPhase::Began) {
            t.endPending = true;
        } else {
            t.phase = TouchPhase::Ended;
        }
    }
    // Clearing comes before refreshTriggers, which then finds no controller holding a trigger and
    // releases both. The SDL handles stay open, and the next button or axis event of a controller
    // creates its entry again.
    controllers_.clear();
    refreshTriggers();
}

void Input::setWindowSize(int width, int height) {
    // At least 1 by 1, so a zero size cannot turn the pixel arithmetic negative: with height 600,
    // SDL row 0 maps to 599 and row 599 to 0.
    windowWidth_ = std::max(width, 1);
    windowHeight_ = std::max(height, 1);
}

glm::vec2 Input::fromWindowTopLeft(float x, float y) const {
    // SDL counts pixel rows from the top; row 0 is the window's highest row.
    return {x, static_cast<float>(windowHeight_ - 1) - y};
}

void Input::setPointerPosition(glm::vec2 position) {
    pointer_ = position;
    pointerSeen_ = true;
}

void Input::setMouseButton(int button, bool held) {
    if (button >= 0 && button < key::MOUSE_BUTTON_COUNT) {
        // A press shows that there is a pointer; a release alone does not.
        pointerSeen_ = pointerSeen_ || held;
        setKeyState(key::MOUSE_0 + button, held);
    }
}

void Input::touchDown(std::int64_t id, glm::vec2 position) {
    // A finger id seen again before its end was delivered starts over.
    std::erase_if(touches_, [id](const Touch& t) { return t.id == id; });
    // Each touch gets a fresh pointer id, so a finger id that SDL uses again can still be told
    // from the earlier touch.
    touches_.push_back(Touch{id, position, TouchPhase::Began, nextTouchPointerId_++, false});
}

void Input::touchMove(std::int64_t id, glm::vec2 position) {
    for (Touch& t : touches_) {
        if (t.id == id && t.phase != TouchPhase::Ended) {
            t.position = position;
            // A touch that began this frame keeps Began even if it also moved, so its start is not
            // hidden; only the position changes.
            if (t.phase != TouchPhase::Began) {
                t.phase = TouchPhase::Moved;
            }
        }
    }
}

void Input::touchUp(std::int64_t id, glm::vec2 position) {
    for (Touch& t : touches_) {
        if (t.id != id) {
            continue;
        }
        t.position = position;
        // A tap that starts and ends within one frame shows Began now and Ended in the next;
        // otherwise Ended shows at once.
        if (t.phase == TouchPhase::Began) {
            t.endPending = true;
        } else {
            t.phase = TouchPhase::Ended;
        }
    }
}

// The button counts as held while at least one controller holds it, so letting go on one pad does
// not release it for another. The index is not checked here; callers keep it in range.
void Input::refreshControllerButton(int button) {
    const bool any =
        std::any_of(controllers_.begin(), controllers_.end(),
                    [button](const auto& entry) { return entry.second.buttons[button]; });
    setKeyState(key::CONTROLLER_BUTTON_0 + button, any);
}

void Input::refreshTriggers() {
    for (ControllerSide side : {ControllerSide::Left, ControllerSide::Right}) {
        const bool any =
            std::any_of(controllers_.begin(), controllers_.end(), [side](const auto& entry) {
                const Controller& c = entry.second;
                const float t = side == ControllerSide::Left ? c.leftTrigger : c.rightTrigger;
                return t >= TRIGGER_HELD_THRESHOLD;
            });
        triggers_[static_cast<std::size_t>(sideIndex(side))].set(any);
    }
}

// Works for a controller id not seen before, whose entry is created on the spot. The state is
// stored before the refresh, which reads it back together with the other controllers'.
void Input::setControllerButton(int controller, int button, bool held) {
    if (button < 0 || button >= key::CONTROLLER_BUTTON_COUNT) {
        return;
    }
    controllers_[controller].buttons[static_cast<std::size_t>(button)] = held;
    refreshControllerButton(button);
    if (!held) {
        return;
    }
    // Each press of the pad gives one navigation step, which beginFrame clears; with several in
    // one frame the last one wins.
    switch (button) {
        case CONTROLLER_DPAD_UP:
            navigation_ = {0, 1};
            break;
        case CONTROLLER_DPAD_DOWN:
            navigation_ = {0, -1};
            break;
        case CONTROLLER_DPAD_LEFT:
            navigation_ = {-1, 0};
            break;
        case CONTROLLER_DPAD_RIGHT:
            navigation_ = {1, 0};
            break;
        default:
            break;
    }
}

void Input::setControllerAxis(int controller, int axis, float value) {
    Controller& c = controllers_[controller];
    switch (axis) {
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            c.leftTrigger = std::max(0.0f, value);
            refreshTriggers();
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            c.rightTrigger = std::max(0.0f, value);
            refreshTriggers();
            break;
        case SDL_CONTROLLER_AXIS_LEFTX:
        case SDL_CONTROLLER_AXIS_LEFTY: {
            // SDL's stick y grows downwards; the menus count up as positive.
            (axis == SDL_CONTROLLER_AXIS_LEFTX ? c.stick.x : c.stick.y) =
                axis == SDL_CONTROLLER_AXIS_LEFTX ? value : -value;
            const glm::ivec2 direction = stickDirection(c.stick);
            // One step for each new direction, not for each event: a stick pushed right and held
            // gives (1, 0) once. It steps again after returning below the threshold, or on
            // swinging over to another direction.
            if (direction != c.stickDirection && direction != glm::ivec2(0)) {
                navigation_ = direction;
            }
            c.stickDirection = direction;
            break;
        }
        default:
            break;
    }
}

void Input::removeController(int controller) {
    if (controllers_.erase(controller) == 0) {
        return;
    }
    // With its entry gone, each button is worked out again from the remaining controllers, so
    // whatever only this one held is released.
    for (int button = 0; button < key::CONTROLLER_BUTTON_COUNT; ++button) {
        refreshControllerButton(button);
    }
    refreshTriggers();
}

// ---- virtual buttons -----------------------------------------------------------------------

Input::VirtualButton& Input::virtualButton(std::string_view name) {
    auto it = virtualButtons_.find(name);
    if (it == virtualButtons_.end()) {
        it = virtualButtons_.emplace(std::string(name), VirtualButton{}).first;
    }
    return it->second;
}

void Input::setOnScreenButtonHeld(std::string_view name, bool held) {
    VirtualButton& button = virtualButton(name);
    button.onScreen = held;
    // Latched here as well, because the button may be let go again before eventsDelivered looks at
    // it.
    button.latched = button.latched || held;
}

// Replaces the button's key; an invalid code unbinds it. The controller side and the on-screen
// state are left alone.
void Input::bindVirtualButton(std::string_view name, int keyCode) {
    virtualButton(name).keyCode = validCode(keyCode) ? keyCode : key::NONE;
}

int Input::boundKey(std::string_view name) const {
    const auto it = virtualButtons_.find(name);
    return it == virtualButtons_.end() ? key::NONE : it->second.keyCode;
}

void Input::bindVirtualButtonToController(std::string_view name, ControllerSide side) {
    VirtualButton& button = virtualButton(name);
    button.hasSide = true;
    button.side = side;
}

// The sources are joined by "or", so letting go of one does not release the button while another
// still holds it.
bool Input::virtualHeldNow(const VirtualButton& b) const {
    return b.onScreen || (b.keyCode != key::NONE && getKey(b.keyCode)) ||
           (b.hasSide && controllerSideHeld(b.side));
}

bool Input::getVirtualButton(std::string_view name) const {
    const auto it = virtualButtons_.find(name);
    return it != virtualButtons_.end() && (it->second.latched || virtualHeldNow(it->second));
}

// ---- reading -------------------------------------------------------------------------------

bool Input::getKey(int code) const {
    return validCode(code) && keys_[static_cast<std::size_t>(code)].held;
}

bool Input::getKeyDown(int code) const {
    return validCode(code) && keys_[static_cast<std::size_t>(code)].down;
}

bool Input::getKeyUp(int code) const {
    return validCode(code) && keys_[static_cast<std::size_t>(code)].up;
}

bool Input::anyKey() const {
    return firstHeldKey() != key::NONE;
}

bool Input::anyKeyDown() const {
    return firstKeyDownThisFrame() != key::NONE;
}

// Returns the lowest code among those pressed, not the earliest press. Mouse and controller
// buttons can turn up here because they share the array; the analog triggers cannot, so anyKeyDown
// does not notice them. The scan starts at 1, so code 0 is not reported.
int Input::firstKeyDownThisFrame() const {
    for (int code = 1; code < key::CODE_COUNT; ++code) {
        if (getKeyDown(code)) {
            return code;
        }
    }
    return key::NONE;
}

int Input::firstHeldKey() const {
    for (int code = 1; code < key::CODE_COUNT; ++code) {
        if (getKey(code)) {
            return code;
        }
    }
    return key::NONE;
}

bool Input::getMouseButton(int button) const {
    return button >= 0 && button < key::MOUSE_BUTTON_COUNT && getKey(key::MOUSE_0 + button);
}

bool Input::getMouseButtonDown(int button) const {
    return button >= 0 && button < key::MOUSE_BUTTON_COUNT && getKeyDown(key::MOUSE_0 + button);
}

bool Input::getMouseButtonUp(int button) const {
    return button >= 0 && button < key::MOUSE_BUTTON_COUNT && getKeyUp(key::MOUSE_0 + button);
}

// Shoulder button and trigger are interchangeable for a side, and they may belong to different
// controllers.
bool Input::controllerSideHeld(ControllerSide side) const {
    const int shoulder =
        side == ControllerSide::Left ? CONTROLLER_LEFT_SHOULDER : CONTROLLER_RIGHT_SHOULDER;
    return getKey(key::CONTROLLER_BUTTON_0 + shoulder) ||
           triggers_[static_cast<std::size_t>(sideIndex(side))].held;
}

}  // namespace engine
