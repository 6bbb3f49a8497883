#pragma once

#include <cstdlib>
#include <string>

#include <SDL2/SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine::testing {

/// An SDL window with an OpenGL 3.3 core context for renderer tests. Unless the caller
/// chose a video driver, SDL's "offscreen" driver is used, which renders through EGL with
/// no X server. `ok()` is false (with `error()`) where no context can be made.
class GlContext {
  public:
    GlContext(int width, int height) {
#if defined(__SANITIZE_ADDRESS__)
        // The GL driver keeps a few allocations from its start-up for the life of the process.
        __lsan::ScopedDisabler driverStartUp;
#endif
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error_ = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow("render test", 0, 0, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
        if (!context_)
            error_ = SDL_GetError();
    }
    ~GlContext() {
        if (context_)
            SDL_GL_DeleteContext(context_);
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool ok() const {
        return context_ != nullptr;
    }
    const std::string& error() const {
        return error_;
    }

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string error_;
};

/// Runs `draw` (a first frame) with leak checking off: the GL driver keeps a few bytes of its
/// code generator from the first frame for the life of the process.
template <class Draw>
void driverWarmUp(Draw&& draw) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverFirstFrame;
#endif
    draw();
}

}  // namespace engine::testing
