/*
 * Translates keys between SDL2's numbering and the engine's own, and gives codes a display name.
 * The forward direction is written out: SDL key codes and scancodes have separate tests for
 * printable keys but share one switch for the rest. The reverse direction has no table; it tries
 * candidates through the forward functions until one yields the wanted code, so a key added to the
 * shared switch is found in reverse too. Nothing here keeps state, and key::NONE stands for a key
 * without a counterpart.
 */
#include "engine/input/key_code.h"

#include <SDL2/SDL.h>

#include <array>
#include <string_view>

namespace engine {
namespace {

// SDL2 numbers the non-printable keys as scancode | (1 << 30); the 1.2 numbering packs them
// into 256..322.
int nonPrintableKeyCode(SDL_Keycode k) {
    // The keypad digits and most function keys are returned as offsets, so their codes must be
    // consecutive in the numbering, as keyName also assumes.
    switch (k) {
        case SDLK_CLEAR:
            return key::CLEAR;
        case SDLK_PAUSE:
            return key::PAUSE;
        case SDLK_KP_0:
            return key::KEYPAD_0;
        case SDLK_KP_1:
            return key::KEYPAD_0 + 1;
        case SDLK_KP_2:
            return key::KEYPAD_0 + 2;
        case SDLK_KP_3:
            return key::KEYPAD_0 + 3;
        case SDLK_KP_4:
            return key::KEYPAD_0 + 4;
        case SDLK_KP_5:
            return key::KEYPAD_0 + 5;
        case SDLK_KP_6:
            return key::KEYPAD_0 + 6;
        case SDLK_KP_7:
            return key::KEYPAD_0 + 7;
        case SDLK_KP_8:
            return key::KEYPAD_0 + 8;
        case SDLK_KP_9:
            return key::KEYPAD_0 + 9;
        case SDLK_KP_PERIOD:
            return key::KEYPAD_PERIOD;
        case SDLK_KP_DIVIDE:
            return key::KEYPAD_DIVIDE;
        case SDLK_KP_MULTIPLY:
            return key::KEYPAD_MULTIPLY;
        case SDLK_KP_MINUS:
            return key::KEYPAD_MINUS;
        case SDLK_KP_PLUS:
            return key::KEYPAD_PLUS;
        case SDLK_KP_ENTER:
            return key::KEYPAD_ENTER;
        case SDLK_KP_EQUALS:
            return key::KEYPAD_EQUALS;
        case SDLK_UP:
            return key::UP;
        case SDLK_DOWN:
            return key::DOWN;
        case SDLK_RIGHT:
            return key::RIGHT;
        case SDLK_LEFT:
            return key::LEFT;
        case SDLK_INSERT:
            return key::INSERT;
        case SDLK_HOME:
            return key::HOME;
        case SDLK_END:
            return key::END;
        case SDLK_PAGEUP:
            return key::PAGE_UP;
        case SDLK_PAGEDOWN:
            return key::PAGE_DOWN;
        case SDLK_F1:
            return key::F1;
        case SDLK_F2:
            return key::F1 + 1;
        case SDLK_F3:
            return key::F1 + 2;
        case SDLK_F4:
            return key::F1 + 3;
        case SDLK_F5:
            return key::F1 + 4;
        case SDLK_F6:
            return key::F1 + 5;
        case SDLK_F7:
            return key::F1 + 6;
        case SDLK_F8:
            return key::F1 + 7;
        case SDLK_F9:
            return key::F1 + 8;
        case SDLK_F10:
            return key::F1 + 9;
        case SDLK_F11:
            return key::F1 + 10;
        case SDLK_F12:
            return key::F1 + 11;
        case SDLK_F13:
            return key::F1 + 12;
        case SDLK_F14:
            return key::F1 + 13;
        case SDLK_F15:
            return key::F15;
        case SDLK_NUMLOCKCLEAR:
            return key::NUM_LOCK;
        case SDLK_CAPSLOCK:
            return key::CAPS_LOCK;
        case SDLK_SCROLLLOCK:
            return key::SCROLL_LOCK;
        case SDLK_RSHIFT:
            return key::RIGHT_SHIFT;
        case SDLK_LSHIFT:
            return key::LEFT_SHIFT;
        case SDLK_RCTRL:
            return key::RIGHT_CONTROL;
        case SDLK_LCTRL:
            return key::LEFT_CONTROL;
        case SDLK_RALT:
            return key::RIGHT_ALT;
        case SDLK_LALT:
            return key::LEFT_ALT;
        case SDLK_LGUI:
            return key::LEFT_SUPER;
        case SDLK_RGUI:
            return key::RIGHT_SUPER;
        case SDLK_MODE:
            return key::ALT_GR;
        case SDLK_HELP:
            return key::HELP;
        case SDLK_PRINTSCREEN:
            return key::PRINT;
        case SDLK_SYSREQ:
            return key::SYS_REQ;
        // Two SDL keys share key::MENU. The reverse searches go up through the scancodes, so they
        // answer with the application key, whose scancode is the lower.
        case SDLK_APPLICATION:
            return key::MENU;
        case SDLK_MENU:
            return key::MENU;
        case SDLK_POWER:
            return key::POWER;
        case SDLK_CURRENCYUNIT:
            return key::EURO;
        case SDLK_UNDO:
            return key::UNDO;
        // F16 and up, media keys and masked letter scancodes end here; callers read key::NONE as
        // no match.
        default:
            return key::NONE;
    }
}

// Printable keys by their position on a US keyboard, for layouts whose key codes fall
// outside the numbering.
int printableScancodeKeyCode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
        return key::A + (s - SDL_SCANCODE_A);
    }
    // Zero has a case of its own below because SDL follows the keyboard row and puts it after 9.
    // SDL_SCANCODE_3 gives ALPHA_0 + 1 + 2, the code of the digit 3.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) {
        return key::ALPHA_0 + 1 + (s - SDL_SCANCODE_1);
    }
    switch (s) {
        case SDL_SCANCODE_0:
            return key::ALPHA_0;
        case SDL_SCANCODE_RETURN:
            return key::RETURN;
        case SDL_SCANCODE_ESCAPE:
            return key::ESCAPE;
        case SDL_SCANCODE_BACKSPACE:
            return key::BACKSPACE;
        case SDL_SCANCODE_TAB:
            return key::TAB;
        case SDL_SCANCODE_SPACE:
            return key::SPACE;
        case SDL_SCANCODE_MINUS:
            return '-';
        case SDL_SCANCODE_EQUALS:
            return '=';
        case SDL_SCANCODE_LEFTBRACKET:
            return '[';
        case SDL_SCANCODE_RIGHTBRACKET:
            return ']';
        case SDL_SCANCODE_BACKSLASH:
            return '\\';
        case SDL_SCANCODE_NONUSHASH:
            return '#';
        case SDL_SCANCODE_SEMICOLON:
            return ';';
        case SDL_SCANCODE_APOSTROPHE:
            return '\'';
        case SDL_SCANCODE_GRAVE:
            return '`';
        case SDL_SCANCODE_COMMA:
            return ',';
        case SDL_SCANCODE_PERIOD:
            return '.';
        case SDL_SCANCODE_SLASH:
            return '/';
        case SDL_SCANCODE_NONUSBACKSLASH:
            return '<';
        case SDL_SCANCODE_DELETE:
            return key::DELETE;
        default:
            return key::NONE;
    }
}

struct NamedKey {
    int code;
    std::string_view name;
};

// Only codes that keyName's range tests do not cover need an entry. LEFT_META, RIGHT_META, COMPOSE
// and BREAK are named though no SDL key maps to them above.
constexpr std::array NAMED_KEYS = {
    NamedKey{key::BACKSPACE, "Backspace"},
    NamedKey{key::TAB, "Tab"},
    NamedKey{key::CLEAR, "Clear"},
    NamedKey{key::RETURN, "Return"},
    NamedKey{key::PAUSE, "Pause"},
    NamedKey{key::ESCAPE, "Escape"},
    NamedKey{key::SPACE, "Space"},
    NamedKey{key::DELETE, "Delete"},
    NamedKey{key::KEYPAD_PERIOD, "Keypad ."},
    NamedKey{key::KEYPAD_DIVIDE, "Keypad /"},
    NamedKey{key::KEYPAD_MULTIPLY, "Keypad *"},
    NamedKey{key::KEYPAD_MINUS, "Keypad -"},
    NamedKey{key::KEYPAD_PLUS, "Keypad +"},
    NamedKey{key::KEYPAD_ENTER, "Keypad Enter"},
    NamedKey{key::KEYPAD_EQUALS, "Keypad ="},
    NamedKey{key::UP, "Up Arrow"},
    NamedKey{key::DOWN, "Down Arrow"},
    NamedKey{key::RIGHT, "Right Arrow"},
    NamedKey{key::LEFT, "Left Arrow"},
    NamedKey{key::INSERT, "Insert"},
    NamedKey{key::HOME, "Home"},
    NamedKey{key::END, "End"},
    NamedKey{key::PAGE_UP, "Page Up"},
    NamedKey{key::PAGE_DOWN, "Page Down"},
    NamedKey{key::NUM_LOCK, "Num Lock"},
    NamedKey{key::CAPS_LOCK, "Caps Lock"},
    NamedKey{key::SCROLL_LOCK, "Scroll Lock"},
    NamedKey{key::RIGHT_SHIFT, "Right Shift"},
    NamedKey{key::LEFT_SHIFT, "Left Shift"},
    NamedKey{key::RIGHT_CONTROL, "Right Ctrl"},
    NamedKey{key::LEFT_CONTROL, "Left Ctrl"},
    NamedKey{key::RIGHT_ALT, "Right Alt"},
    NamedKey{key::LEFT_ALT, "Left Alt"},
    NamedKey{key::RIGHT_META, "Right Meta"},
    NamedKey{key::LEFT_META, "Left Meta"},
    NamedKey{key::LEFT_SUPER, "Left Super"},
    NamedKey{key::RIGHT_SUPER, "Right Super"},
    NamedKey{key::ALT_GR, "Alt Gr"},
    NamedKey{key::COMPOSE, "Compose"},
    NamedKey{key::HELP, "Help"},
    NamedKey{key::PRINT, "Print"},
    NamedKey{key::SYS_REQ, "SysReq"},
    NamedKey{key::BREAK, "Break"},
    NamedKey{key::MENU, "Menu"},
    NamedKey{key::POWER, "Power"},
    NamedKey{key::EURO, "Euro"},
    NamedKey{key::UNDO, "Undo"},
};

}  // namespace

int keyCodeFromSdlKeycode(std::int32_t sdlKeycode) {
    const SDL_Keycode k = sdlKeycode;
    // Folds capitals onto the letter codes; otherwise 'A' would pass the ASCII test below and keep
    // its value of 65.
    if (k >= 'A' && k <= 'Z') {
        return k - 'A' + key::A;
    }
    // Control keys, printable ASCII and Latin-1 keep their value in both numberings.
    if (k == key::BACKSPACE || k == key::TAB || k == key::RETURN || k == key::ESCAPE ||
        (k >= key::SPACE && k <= key::DELETE) || (k >= key::WORLD_0 && k <= 255)) {
        return k;
    }
    // Values between DELETE and WORLD_0 come here as well and give key::NONE, since the switch
    // holds only SDL's masked codes.
    return nonPrintableKeyCode(k);
}

int keyCodeFromSdlScancode(int sdlScancode) {
    const auto s = static_cast<SDL_Scancode>(sdlScancode);
    if (const int code = printableScancodeKeyCode(s); code != key::NONE) {
        return code;
    }
    // The mask turns a scancode into the key code SDL gives non-printable keys: SDL_SCANCODE_UP is
    // 82, and 82 | (1 << 30) is SDLK_UP, so the shared switch returns key::UP. A masked printable
    // key would match nothing there, hence the position table above.
    return nonPrintableKeyCode(SDL_SCANCODE_TO_KEYCODE(s));
}

std::string keyName(int code) {
    if (code == key::NONE) {
        return "None";
    }
    // Tested ahead of the ASCII range, which would show the letter in lower case.
    if (code >= key::A && code <= key::Z) {
        return std::string(1, static_cast<char>(code - key::A + 'A'));
    }
    // The strict bounds leave Space and Delete, which have no visible character, to the name
    // table.
    if (code > key::SPACE && code < key::DELETE) {
        return std::string(1, static_cast<char>(code));
    }
    // Latin-1 codes equal their Unicode code points and take two bytes. For "é", 233: 0xC0 | 3 is
    // 0xC3 and 0x80 | 0x29 is 0xA9.
    if (code >= key::WORLD_0 && code <= 255) {
        // The Latin-1 character itself, in UTF-8.
        return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
    }
    if (code >= key::KEYPAD_0 && code < key::KEYPAD_0 + 10) {
        return "Keypad " + std::to_string(code - key::KEYPAD_0);
    }
    // Function keys count from 1: F1 + 4 gives "F5". Mouse and controller buttons below keep their
    // zero-based number.
    if (code >= key::F1 && code <= key::F15) {
        return "F" + std::to_string(code - key::F1 + 1);
    }
    if (code >= key::MOUSE_0 && code < key::MOUSE_0 + key::MOUSE_BUTTON_COUNT) {
        return "Mouse " + std::to_string(code - key::MOUSE_0);
    }
    if (code >= key::CONTROLLER_BUTTON_0 &&
        code < key::CONTROLLER_BUTTON_0 + key::CONTROLLER_BUTTON_COUNT) {
        return "Button " + std::to_string(code - key::CONTROLLER_BUTTON_0);
    }
    for (const NamedKey& named : NAMED_KEYS) {
        if (named.code == code) {
            return std::string(named.name);
        }
    }
    // isNamedKeyboardKey recognises this fallback by its prefix, so the two must change together.
    return "Key " + std::to_string(code);
}

int sdlScancodeFromKeyCode(int code) {
    // Unmapped scancodes translate to key::NONE, so without this guard a search for key::NONE
    // would return the first of them as a match. Codes from MOUSE_0 up are not keyboard keys.
    if (code <= key::NONE || code >= key::MOUSE_0) {
        return SDL_SCANCODE_UNKNOWN;
    }
    // Goes up through the scancodes and returns the lowest that fits. The answer is a position on
    // a US keyboard, whatever layout is active.
    for (int s = SDL_SCANCODE_A; s < SDL_NUM_SCANCODES; ++s) {
        if (keyCodeFromSdlScancode(s) == code) {
            return s;
        }
    }
    return SDL_SCANCODE_UNKNOWN;
}

std::int32_t sdlKeycodeFromKeyCode(int code) {
    if (code <= key::NONE || code >= key::MOUSE_0) {
        return 0;
    }
    // Printable keys keep their value in both numberings.
    if (keyCodeFromSdlKeycode(code) == code) {
        return code;
    }
    // Reached by codes that are no SDL key code themselves, such as key::UP: each scancode is
    // masked into a candidate and translated back. A capital's 65 also gets here, since the
    // forward function folds it to key::A, and it finds nothing, so the result is 0.
    for (int s = SDL_SCANCODE_A; s < SDL_NUM_SCANCODES; ++s) {
        const SDL_Keycode k = SDL_SCANCODE_TO_KEYCODE(s);
        if (keyCodeFromSdlKeycode(k) == code) {
            return k;
        }
    }
    return 0;
}

bool isNamedKeyboardKey(int code) {
    // The trailing space in the prefix matters: "Keypad 3" also begins with "Key" but is a real
    // name. Mouse buttons have names too, and drop out because they have no SDL key code.
    return sdlKeycodeFromKeyCode(code) != 0 && !keyName(code).starts_with("Key ");
}

}  // namespace engine
