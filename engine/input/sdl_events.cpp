/*
 * The constructor's result decides both later steps: pump reads the queue only after a successful
 * opening, and the destructor closes only what was opened.
 */
#include "engine/input/sdl_events.h"

#include <SDL2/SDL.h>

#include "engine/input/input.h"
#include "engine/log/log.h"

namespace engine {
namespace {

constexpr Uint32 SUBSYSTEMS = SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;

}  // namespace

SdlEvents::SdlEvents(Log* log) {
    open_ = SDL_InitSubSystem(SUBSYSTEMS) == 0;
    if (!open_ && log != nullptr) {
        log->warn("input: SDL's events did not open ({}); the game gets no input", SDL_GetError());
    }
}

SdlEvents::~SdlEvents() {
    if (open_) {
        SDL_QuitSubSystem(SUBSYSTEMS);
    }
}

bool SdlEvents::pump(Input& input) {
    if (!open_) {
        return false;
    }
    bool quit = false;
    SDL_Event event;
    // A quit event does not end the loop: the rest of the queue is still drained and reaches the
    // input.
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            quit = true;
        }
        input.handleSdlEvent(event);
    }
    return quit;
}

}  // namespace engine
