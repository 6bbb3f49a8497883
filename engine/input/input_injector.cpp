/*
 * Turns calls that describe a person's actions into SDL input. Keys, mouse, fingers and text are
 * built as SDL events and pass through one helper into SDL's queue, while gamepads are virtual
 * joysticks whose state is set and which SDL itself turns into events. The open joysticks are the
 * only state, kept under the caller's name until they are unplugged or the injector is destroyed.
 * A failure ends the call with its error text, and whatever was queued before it stays queued.
 */
#include "engine/input/input_injector.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/input/key_code.h"

namespace engine {
namespace {

// Stamps the event and queues it. SDL gives 0 for an event that a filter dropped, and that counts
// as success here: only a negative result yields an error text.
std::optional<std::string> push(SDL_Event& event) {
    event.common.timestamp = SDL_GetTicks();
    if (SDL_PushEvent(&event) < 0) {
        return std::string("SDL's event queue took no event: ") + SDL_GetError();
    }
    return std::nullopt;
}

// The first byte of the UTF-8 character that holds `at` (a continuation byte starts none).
std::size_t characterStart(std::string_view utf8, std::size_t at) {
    while (at > 0 && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) {
        --at;
    }
    return at;
}

// The device index SDL gives the joystick `js` now (indices move as devices come and go).
int deviceIndexOf(SDL_Joystick* js) {
    // The instance id stays with a device while it is attached, so it finds the index again; `js`
    // must still be open.
    const SDL_JoystickID id = SDL_JoystickInstanceID(js);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            return i;
        }
    }
    return -1;
}

struct StickDirection {
    std::string_view name;
    SDL_GameControllerAxis axis;
    Sint16 value;
};

// SDL's vertical stick axis grows downwards, so up is the negative end. Both directions of an axis
// write the same value, so releasing either one centres that axis.
constexpr StickDirection STICK_DIRECTIONS[] = {
    {"leftstick-up", SDL_CONTROLLER_AXIS_LEFTY, -32768},
    {"leftstick-down", SDL_CONTROLLER_AXIS_LEFTY, 32767},
    {"leftstick-left", SDL_CONTROLLER_AXIS_LEFTX, -32768},
    {"leftstick-right", SDL_CONTROLLER_AXIS_LEFTX, 32767},
};

}  // namespace

InputInjector::~InputInjector() {
    for (auto& [name, js] : pads_) {
        // Looked up before the close, which ends the use of `js`, and anew for each pad, because a
        // detach can shift the indices of the others.
        const int index = deviceIndexOf(js);
        SDL_JoystickClose(js);
        if (index >= 0) {
            SDL_JoystickDetachVirtual(index);
        }
    }
}

std::optional<std::string> InputInjector::key(int code, bool down) {
    const SDL_Keycode sym = sdlKeycodeFromKeyCode(code);
    if (sym == 0) {
        return "key code " + std::to_string(code) + " is no keyboard key";
    }
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    // May be SDL_SCANCODE_UNKNOWN without an error: '!' is a valid key code, but no key position
    // yields it.
    event.key.keysym.scancode = static_cast<SDL_Scancode>(sdlScancodeFromKeyCode(code));
    return push(event);
}

std::optional<std::string> InputInjector::pointerMove(glm::vec2 pixel) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<Sint32>(pixel.x);
    event.motion.y = static_cast<Sint32>(pixel.y);
    return push(event);
}

std::optional<std::string> InputInjector::pointerButton(glm::vec2 pixel, bool down) {
    if (auto error = pointerMove(pixel)) {
        return error;
    }
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = static_cast<Sint32>(pixel.x);
    event.button.y = static_cast<Sint32>(pixel.y);
    return push(event);
}

std::optional<std::string> InputInjector::finger(long finger, glm::vec2 normalised, bool down,
                                                 bool up) {
    SDL_Event event{};
    // `down` wins over `up`; with neither set the finger moves.
    event.type = down ? SDL_FINGERDOWN : up ? SDL_FINGERUP : SDL_FINGERMOTION;
    // Any touch device but SDL's stand-in for the mouse.
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = finger;
    event.tfinger.x = normalised.x;
    event.tfinger.y = normalised.y;
    event.tfinger.pressure = up ? 0.0f : 1.0f;
    return push(event);
}

std::optional<std::string> InputInjector::text(std::string_view utf8) {
    // SDL's text event holds a little under 32 bytes; long texts come as several.
    constexpr std::size_t MAX_BYTES = sizeof(SDL_TextInputEvent::text) - 1;
    while (!utf8.empty()) {
        std::size_t n = std::min(utf8.size(), MAX_BYTES);
        // Thirty ASCII bytes and a two-byte "é" make 32: a cut at 31 would fall inside the "é", so
        // it moves back to 30 and the "é" goes in the next event.
        if (n < utf8.size()) {
            n = characterStart(utf8, n);
        }
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The event starts zeroed and n is at most one less than the array's size, so the text
        // stays null-terminated.
        std::memcpy(event.text.text, utf8.data(), n);
        if (auto error = push(event)) {
            return error;
        }
        utf8.remove_prefix(n);
    }
    return std::nullopt;
}

std::optional<std::string> InputInjector::connectPad(const std::string& pad) {
    if (pads_.contains(pad)) {
        return "the gamepad \"" + pad + "\" is already plugged in";
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // As many axes and buttons as SDL's controller enums have, so padControl can use an enum value
    // directly as the joystick's axis or button number.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = pad.c_str();
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        return std::string("SDL attached no gamepad: ") + SDL_GetError();
    }
    SDL_Joystick* js = SDL_JoystickOpen(index);
    if (js == nullptr) {
        // Without this the pad would stay attached with no entry in pads_ to remove it by.
        SDL_JoystickDetachVirtual(index);
        return std::string("SDL opened no gamepad: ") + SDL_GetError();
    }
    pads_.emplace(pad, js);
    return std::nullopt;
}

std::optional<std::string> InputInjector::disconnectPad(const std::string& pad) {
    const auto it = pads_.find(pad);
    if (it == pads_.end()) {
        return "no gamepad \"" + pad + "\" is plugged in";
    }
    const int index = deviceIndexOf(it->second);
    SDL_JoystickClose(it->second);
    // Forgotten before the detach is tried, so the name is free again even when that fails.
    pads_.erase(it);
    if (index < 0 || SDL_JoystickDetachVirtual(index) < 0) {
        return std::string("SDL did not unplug the gamepad: ") + SDL_GetError();
    }
    return std::nullopt;
}

std::optional<std::string> InputInjector::padControl(const std::string& pad,
                                                     std::string_view control, bool down) {
    // A pad plugged in here stays plugged in even if the control's name is then refused.
    if (!pads_.contains(pad)) {
        if (auto error = connectPad(pad)) {
            return error;
        }
    }
    SDL_Joystick* js = pads_.at(pad);
    const std::string name(control);
    int result = -1;
    if (const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        button != SDL_CONTROLLER_BUTTON_INVALID) {
        result = SDL_JoystickSetVirtualButton(js, button, down ? SDL_PRESSED : SDL_RELEASED);
    } else if (const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
               axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        result = SDL_JoystickSetVirtualAxis(js, axis, down ? 32767 : 0);
    } else {
        const auto* stick =
            std::find_if(std::begin(STICK_DIRECTIONS), std::end(STICK_DIRECTIONS),
                         [&](const StickDirection& d) { return d.name == control; });
        // Plain axis names such as "leftx" also end here: they are axes, but neither triggers nor
        // stick directions.
        if (stick == std::end(STICK_DIRECTIONS)) {
            return "\"" + name + "\" is no gamepad button, trigger or stick direction";
        }
        result = SDL_JoystickSetVirtualAxis(js, stick->axis, down ? stick->value : 0);
    }
    if (result < 0) {
        return std::string("SDL did not move the gamepad's control: ") + SDL_GetError();
    }
    return std::nullopt;
}

}  // namespace engine
