#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// Key codes in the SDL 1.2 key-symbol numbering, the numbering bound keys are saved in.
/// Printable keys are their (lower-case) ASCII value. Codes from 323 on, past the keyboard's
/// last, number the mouse buttons and the game-controller buttons, so a binding can name them.
namespace key {
inline constexpr int NONE = 0;
inline constexpr int BACKSPACE = 8;
inline constexpr int TAB = 9;
inline constexpr int CLEAR = 12;
inline constexpr int RETURN = 13;
inline constexpr int PAUSE = 19;
inline constexpr int ESCAPE = 27;
inline constexpr int SPACE = 32;
inline constexpr int ALPHA_0 = 48;  ///< '0'; '1'..'9' follow
inline constexpr int A = 97;        ///< 'a'; 'b'..'z' follow up to 122
inline constexpr int C = 99;
inline constexpr int D = 100;
inline constexpr int R = 114;
inline constexpr int Z = 122;
inline constexpr int DELETE = 127;
inline constexpr int WORLD_0 = 160;   ///< Latin-1 characters 160..255 keep their value
inline constexpr int KEYPAD_0 = 256;  ///< keypad digits 256..265
inline constexpr int KEYPAD_PERIOD = 266;
inline constexpr int KEYPAD_DIVIDE = 267;
inline constexpr int KEYPAD_MULTIPLY = 268;
inline constexpr int KEYPAD_MINUS = 269;
inline constexpr int KEYPAD_PLUS = 270;
inline constexpr int KEYPAD_ENTER = 271;
inline constexpr int KEYPAD_EQUALS = 272;
inline constexpr int UP = 273;
inline constexpr int DOWN = 274;
inline constexpr int RIGHT = 275;
inline constexpr int LEFT = 276;
inline constexpr int INSERT = 277;
inline constexpr int HOME = 278;
inline constexpr int END = 279;
inline constexpr int PAGE_UP = 280;
inline constexpr int PAGE_DOWN = 281;
inline constexpr int F1 = 282;  ///< F1..F15 are 282..296
inline constexpr int F15 = 296;
inline constexpr int NUM_LOCK = 300;
inline constexpr int CAPS_LOCK = 301;
inline constexpr int SCROLL_LOCK = 302;
inline constexpr int RIGHT_SHIFT = 303;
inline constexpr int LEFT_SHIFT = 304;
inline constexpr int RIGHT_CONTROL = 305;
inline constexpr int LEFT_CONTROL = 306;
inline constexpr int RIGHT_ALT = 307;
inline constexpr int LEFT_ALT = 308;
inline constexpr int RIGHT_META = 309;
inline constexpr int LEFT_META = 310;
inline constexpr int LEFT_SUPER = 311;
inline constexpr int RIGHT_SUPER = 312;
inline constexpr int ALT_GR = 313;
inline constexpr int COMPOSE = 314;
inline constexpr int HELP = 315;
inline constexpr int PRINT = 316;
inline constexpr int SYS_REQ = 317;
inline constexpr int BREAK = 318;
inline constexpr int MENU = 319;
inline constexpr int POWER = 320;
inline constexpr int EURO = 321;
inline constexpr int UNDO = 322;
inline constexpr int MOUSE_0 = 323;  ///< primary mouse button; 323..329 are mouse buttons 0..6
inline constexpr int MOUSE_BUTTON_COUNT = 7;
inline constexpr int CONTROLLER_BUTTON_0 = 330;  ///< controller buttons 0..19 are 330..349
inline constexpr int CONTROLLER_BUTTON_COUNT = 20;
inline constexpr int CODE_COUNT = 350;  ///< every valid code is in [0, CODE_COUNT)
}  // namespace key

/// The key code of an SDL2 key code (SDL_Keycode), or key::NONE when the numbering has no
/// such key. Upper-case letters fold to lower case.
int keyCodeFromSdlKeycode(std::int32_t sdlKeycode);

/// The key code of an SDL2 physical key (SDL_Scancode), by its position on a US keyboard;
/// key::NONE when unknown. Used when the layout's key code has no counterpart (e.g. Cyrillic).
int keyCodeFromSdlScancode(int sdlScancode);

/// The SDL2 key code (SDL_Keycode) a keyboard key of the numbering comes as, or 0 when
/// `code` is no keyboard key (mouse and controller codes, gaps of the numbering).
std::int32_t sdlKeycodeFromKeyCode(int code);

/// The SDL2 physical key (SDL_Scancode) of `code` on a US keyboard, 0 when it has none.
int sdlScancodeFromKeyCode(int code);

/// Whether `code` is a keyboard key that has a name of its own (not "Key N").
bool isNamedKeyboardKey(int code);

/// The name the settings window shows for a key code: "A", "5", "Space", "Left Arrow",
/// "Keypad 3", "F7", "Mouse 0", "Button 4"...; "None" for 0, "Key N" for a code with no name.
std::string keyName(int code);

}  // namespace engine
