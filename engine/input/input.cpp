/*
 * Turns SDL events, queued events and direct calls into input state that the game reads once per
 * frame. Keys, mouse buttons and controller buttons share one range of codes and pass through
 * setKeyState(), which records held state and edges together. beginFrame() has to run before a
 * frame's events are fed, because it wipes the edges, text and wheel. Touches are kept as a list
 * with phases, and virtual buttons are worked out from their sources at the moment they are read.
 */
#include "engine/input/input.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace engine {

// The header repeats these numbers so that it need not include SDL; a mismatch stops the build
// here.
static_assert(Input::CONTROLLER_LEFT_SHOULDER == SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
static_assert(Input::CONTROLLER_RIGHT_SHOULDER == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);

namespace {

bool validCode(int code) {
    return code >= 0 && code < key::CODE_COUNT;
}

// SDL numbers the middle button 2 and the right one 3, while here right is 1 and middle is 2, so
// those two swap. Further buttons just shift down by one. A result of -1 is ignored by
// setMouseButton().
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

}  // namespace

// Controllers opened through SDL, by joystick instance id; closed when unplugged or at exit.
struct Input::SdlControllers {
    std::map<int, SDL_GameController*> open;

    // Closing calls into SDL, so the Input must be destroyed before SDL's controller subsystem
    // shuts down.
    ~SdlControllers() {
        for (auto& [id, controller] : open) {
            SDL_GameControllerClose(controller);
        }
    }
};

Input::Input() : sdlControllers_(std::make_unique<SdlControllers>()) {
    bindVirtualButtonToController("R", ControllerSide::Right);
    bindVirtualButtonToController("L", ControllerSide::Left);
}

// Defined here, where SdlControllers is complete, because unique_ptr cannot delete an incomplete
// type.
Input::~Input() = default;

void Input::beginFrame() {
    down_.fill(false);
    up_.fill(false);
    scroll_ = glm::vec2(0.0f);
    text_.clear();
    // A lifted finger stays listed as Ended for the rest of its frame so that readers can see it,
    // and goes now.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    // A resting finger sends no events, so survivors start as Stationary and touchMove() marks
    // those that do move.
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
    }
    // Applied after the wipe above, so the edges these events make last for the whole new frame. A
    // moved-from vector has unspecified contents, hence the explicit clear().
    std::vector<InputEvent> queued = std::move(queued_);
    queued_.clear();
    for (const InputEvent& event : queued) {
        apply(event);
    }
}

void Input::enqueue(InputEvent event) {
    queued_.push_back(std::move(event));
}

void Input::apply(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::KeyDown:
            pressKey(event.code);
            break;
        case InputEvent::Kind::KeyUp:
            releaseKey(event.code);
            break;
        case InputEvent::Kind::Pointer:
            // The position is taken as it is, already counted from the bottom-left, unlike the SDL
            // path, which flips it.
            setPointer(event.position, event.held);
            break;
        case InputEvent::Kind::HoldVirtual:
            holdVirtual(event.text);
            break;
        case InputEvent::Kind::ReleaseVirtual:
            releaseVirtual(event.text);
            break;
        case InputEvent::Kind::Text:
            typeText(event.text);
            break;
    }
}

void Input::handleSdlEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Without this, a key still held down after releaseAll() would come back as a new
            // press through its repeats.
            if (event.key.repeat != 0) {
                break;
            }
            // The key's meaning in the keyboard layout is tried first; its physical place is the
            // fallback when that has no code.
            int code = keyCodeFromSdlKeycode(event.key.keysym.sym);
            if (code == key::NONE) {
                code = keyCodeFromSdlScancode(event.key.keysym.scancode);
            }
            if (event.type == SDL_KEYDOWN) {
                pressKey(code);
            } else {
                releaseKey(code);
            }
            break;
        }
        case SDL_TEXTINPUT:
            typeText(event.text.text);
            break;
        case SDL_MOUSEMOTION:
            setPointerPosition(fromWindowTopLeft(static_cast<float>(event.motion.x),
                                                 static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The position is updated before the button, so a press is read at the place of the
            // click even if no motion event came first.
            setPointerPosition(fromWindowTopLeft(static_cast<float>(event.button.x),
                                                 static_cast<float>(event.button.y)));
            setMouseButton(mouseButtonIndex(event.button.button),
                           event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL: {
            // Flipped wheels report both axes with the opposite sign; -1 turns them back, so a
            // flipped y of -1 is added as 1.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            addScroll(
                glm::vec2(static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)) *
                flip);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touches SDL makes up from the mouse would count the mouse twice.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) {
                break;
            }
            // SDL gives fingers as fractions of the window from the top-left. In a 1280 x 720
            // window, (0.25, 0.25) becomes (320, 540).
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
        case SDL_CONTROLLERAXISMOTION: {
            // Scales the axis to 0..1 and cuts negative values to 0: a raw 16384 gives about 0.5,
            // which is past TRIGGER_HELD_THRESHOLD.
            const float value = std::max(0.0f, static_cast<float>(event.caxis.value) / 32767.0f);
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
                setControllerTrigger(event.caxis.which, ControllerSide::Left, value);
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
                setControllerTrigger(event.caxis.which, ControllerSide::Right, value);
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            handleControllerDevice(event);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                setWindowSize(event.window.data1, event.window.data2);
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                releaseAll();
            }
            break;
        default:
            break;
    }
}

void Input::handleControllerDevice(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // For this event `which` is the device index, for all others the instance id.
        if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            // SDL counts opens of the same device, so when the id is already listed, the extra
            // open is given back and the first handle stays in use.
            if (!sdlControllers_->open.emplace(id, controller).second) {
                SDL_GameControllerClose(controller);
            }
        }
        return;
    }
    const int id = event.cdevice.which;
    if (auto it = sdlControllers_->open.find(id); it != sdlControllers_->open.end()) {
        SDL_GameControllerClose(it->second);
        sdlControllers_->open.erase(it);
    }
    // Runs even if no SDL handle was found, so that button state kept under this id is released
    // too.
    removeController(id);
}

void Input::setKeyState(int code, bool held) {
    // The one gate for edges: setting a state that already holds does nothing. A press and release
    // within one frame leave held_ false but both down_ and up_ true.
    if (!validCode(code) || held_[code] == held) {
        return;
    }
    held_[code] = held;
    (held ? down_ : up_)[code] = true;
}

void Input::pressKey(int code) {
    setKeyState(code, true);
}

void Input::releaseKey(int code) {
    setKeyState(code, false);
}

// Goes through setKeyState(), so each held code gets an up edge this frame. Touches and the
// on-screen and automation flags of virtual buttons are left alone.
void Input::releaseAll() {
    for (int code = 0; code < key::CODE_COUNT; ++code) {
        setKeyState(code, false);
    }
    // The stored button states must go too, or the next refreshControllerButton() could find an
    // old one and press the code again. Triggers read as released until their next axis event.
    controllers_.clear();
}

void Input::setWindowSize(int width, int height) {
    // A window of at least one pixel keeps the row flip in fromWindowTopLeft() from starting below
    // 0.
    windowWidth_ = std::max(width, 1);
    windowHeight_ = std::max(height, 1);
}

// In a window 720 high, y = 0 becomes 719 and y = 719 becomes 0.
glm::vec2 Input::fromWindowTopLeft(float x, float y) const {
    // SDL counts pixel rows from the top; row 0 is the window's highest row.
    return {x, static_cast<float>(windowHeight_ - 1) - y};
}

void Input::setPointer(glm::vec2 position, bool primaryHeld) {
    setPointerPosition(position);
    setMouseButton(0, primaryHeld);
}

void Input::setPointerPosition(glm::vec2 position) {
    pointer_ = position;
    pointerSeen_ = true;
}

void Input::setMouseButton(int button, bool held) {
    if (button >= 0 && button < key::MOUSE_BUTTON_COUNT) {
        // A press proves there is a pointer even if no position was given; a release alone does
        // not.
        pointerSeen_ = pointerSeen_ || held;
        setKeyState(key::MOUSE_0 + button, held);
    }
}

void Input::addScroll(glm::vec2 delta) {
    // Several wheel events in one frame add up; beginFrame() sets the sum back to zero.
    scroll_ += delta;
}

// Keeps at most one entry per finger id, which touchMove() and touchUp() rely on to change a
// single touch.
void Input::touchDown(std::int64_t id, glm::vec2 position) {
    // A finger id seen again before its end was delivered starts over.
    std::erase_if(touches_, [id](const Touch& t) { return t.id == id; });
    touches_.push_back(Touch{id, position, TouchPhase::Began});
}

void Input::touchMove(std::int64_t id, glm::vec2 position) {
    for (Touch& t : touches_) {
        if (t.id == id && t.phase != TouchPhase::Ended) {
            t.position = position;
            // A new touch stays Began for its whole first frame, though its position follows the
            // finger, so readers do not miss the start.
            if (t.phase != TouchPhase::Began) {
                t.phase = TouchPhase::Moved;
            }
        }
    }
}

// An unknown id is ignored. A tap that starts and ends within one frame is listed once, as Ended.
void Input::touchUp(std::int64_t id, glm::vec2 position) {
    for (Touch& t : touches_) {
        if (t.id == id) {
            t.position = position;
            t.phase = TouchPhase::Ended;
        }
    }
}

// All controllers share one code per button, held while any of them holds it. If two hold button 0
// and one lets go, there is no up edge until the other does. The caller has checked the range of
// `button`.
void Input::refreshControllerButton(int button) {
    const bool any =
        std::any_of(controllers_.begin(), controllers_.end(),
                    [button](const auto& entry) { return entry.second.buttons[button]; });
    setKeyState(key::CONTROLLER_BUTTON_0 + button, any);
}

void Input::setControllerButton(int controller, int button, bool held) {
    if (button < 0 || button >= key::CONTROLLER_BUTTON_COUNT) {
        return;
    }
    // An id not seen before gets a fresh entry, so headless runs can feed a controller that SDL
    // never opened.
    controllers_[controller].buttons[button] = held;
    refreshControllerButton(button);
}

// Triggers have no key code and so make no edges; the value is only looked at by
// controllerSideHeld().
void Input::setControllerTrigger(int controller, ControllerSide side, float value) {
    Controller& c = controllers_[controller];
    (side == ControllerSide::Left ? c.leftTrigger : c.rightTrigger) = value;
}

void Input::removeController(int controller) {
    // The entry is erased before the refresh so that it no longer counts; buttons that no other
    // controller holds then get their up edge.
    if (controllers_.erase(controller) == 0) {
        return;
    }
    for (int button = 0; button < key::CONTROLLER_BUTTON_COUNT; ++button) {
        refreshControllerButton(button);
    }
}

void Input::typeText(std::string_view utf8) {
    text_ += utf8;
}

// Creates the button on first use, so holding and binding may come in either order. Looking it up
// first means a std::string is built only for a new name.
Input::VirtualButton& Input::virtualButton(std::string_view name) {
    auto it = virtualButtons_.find(name);
    if (it == virtualButtons_.end()) {
        it = virtualButtons_.emplace(std::string(name), VirtualButton{}).first;
    }
    return it->second;
}

void Input::holdVirtual(std::string_view name) {
    // Kept apart from onScreen, so automation letting go does not release a button the UI still
    // holds, and the other way round.
    virtualButton(name).automation = true;
}

void Input::releaseVirtual(std::string_view name) {
    virtualButton(name).automation = false;
}

void Input::setOnScreenButtonHeld(std::string_view name, bool held) {
    virtualButton(name).onScreen = held;
}

void Input::bindVirtualButton(std::string_view name, int keyCode) {
    // A code out of range unbinds the key, just as key::NONE does.
    virtualButton(name).keyCode = validCode(keyCode) ? keyCode : key::NONE;
}

void Input::bindVirtualButtonToController(std::string_view name, ControllerSide side) {
    VirtualButton& button = virtualButton(name);
    button.hasSide = true;
    button.side = side;
}

bool Input::getKey(int code) const {
    return validCode(code) && held_[code];
}

bool Input::getKeyDown(int code) const {
    return validCode(code) && down_[code];
}

bool Input::getKeyUp(int code) const {
    return validCode(code) && up_[code];
}

bool Input::anyKey() const {
    return firstHeldKey() != key::NONE;
}

bool Input::anyKeyDown() const {
    return firstKeyDownThisFrame() != key::NONE;
}

int Input::firstKeyDownThisFrame() const {
    // Index 0 is left out of the search. Mouse and controller buttons lie in the same array, so
    // anyKeyDown() reports a click as well.
    const auto it = std::find(down_.begin() + 1, down_.end(), true);
    return it == down_.end() ? key::NONE : static_cast<int>(it - down_.begin());
}

int Input::firstHeldKey() const {
    const auto it = std::find(held_.begin() + 1, held_.end(), true);
    return it == held_.end() ? key::NONE : static_cast<int>(it - held_.begin());
}

bool Input::getMouseButton(int button) const {
    // The range check keeps a bad index from reading a neighbouring code: -1 would otherwise give
    // the one just before MOUSE_0.
    return button >= 0 && button < key::MOUSE_BUTTON_COUNT && getKey(key::MOUSE_0 + button);
}

bool Input::getMouseButtonDown(int button) const {
    return button >= 0 && button < key::MOUSE_BUTTON_COUNT && getKeyDown(key::MOUSE_0 + button);
}

bool Input::getMouseButtonUp(int button) const {
    return button >= 0 && button < key::MOUSE_BUTTON_COUNT && getKeyUp(key::MOUSE_0 + button);
}

bool Input::controllerSideHeld(ControllerSide side) const {
    const int shoulder =
        side == ControllerSide::Left ? CONTROLLER_LEFT_SHOULDER : CONTROLLER_RIGHT_SHOULDER;
    // On each controller, either the shoulder or the trigger is enough: a trigger at 0.35 counts
    // as held, one at 0.34 does not.
    return std::any_of(controllers_.begin(), controllers_.end(), [&](const auto& entry) {
        const Controller& c = entry.second;
        const float trigger = side == ControllerSide::Left ? c.leftTrigger : c.rightTrigger;
        return c.buttons[shoulder] || trigger >= TRIGGER_HELD_THRESHOLD;
    });
}

bool Input::getVirtualButton(std::string_view name) const {
    // Uses find() rather than virtualButton(), so that reading an unknown name does not create it.
    const auto it = virtualButtons_.find(name);
    if (it == virtualButtons_.end()) {
        return false;
    }
    const VirtualButton& b = it->second;
    // Worked out afresh on each call from four independent sources, with no edges recorded. The
    // check for key::NONE keeps a button without a key from following that code's slot.
    return b.onScreen || b.automation || (b.keyCode != key::NONE && getKey(b.keyCode)) ||
           (b.hasSide && controllerSideHeld(b.side));
}

}  // namespace engine
