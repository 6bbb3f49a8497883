#pragma once

#include <SDL2/SDL.h>

#include <glm/vec2.hpp>

#include "engine/input/input.h"
#include "engine/input/key_code.h"

namespace sdl_test {

/// SDL events as a person's devices produce them, for tests that feed an engine::Input of
/// their own (a session's input takes them from SDL's queue: use its InputInjector).
inline SDL_Event keyEvent(int code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = engine::sdlKeycodeFromKeyCode(code);
    return e;
}

/// The pointer at `bottomLeft` (pixels from the window's bottom left, as the UI counts).
inline SDL_Event pointerMotion(const engine::Input& input, glm::vec2 bottomLeft) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Sint32>(bottomLeft.x);
    e.motion.y = static_cast<Sint32>(static_cast<float>(input.windowHeight() - 1) - bottomLeft.y);
    return e;
}

/// SDL's pixel (origin top left) of a UI pixel (origin bottom left) in a window `height` tall.
inline glm::vec2 sdlPixel(glm::vec2 bottomLeft, int height) {
    return {bottomLeft.x, static_cast<float>(height - 1) - bottomLeft.y};
}

}  // namespace sdl_test
