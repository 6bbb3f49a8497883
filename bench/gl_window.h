#pragma once

#include <cstdlib>

#include <SDL2/SDL.h>

namespace bench {

/// What a benchmark draws into.
enum class WindowKind {
    Offscreen,  ///< SDL's offscreen driver (EGL, no X server), hidden
    Shown,      ///< a real window on the X display when there is one, else offscreen
};

/// An SDL window with an OpenGL 3.3 core context, double-buffered, swaps not waiting for the
/// display. `context` is null where none can be made.
struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    GlWindow(int width, int height, WindowKind kind) {
        if (kind == WindowKind::Offscreen || std::getenv("DISPLAY") == nullptr)
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        const Uint32 flags =
            SDL_WINDOW_OPENGL | (kind == WindowKind::Offscreen ? Uint32{SDL_WINDOW_HIDDEN} : 0u);
        window = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, flags);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (context)
            SDL_GL_SetSwapInterval(0);
    }
    ~GlWindow() {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    /// Shows the frame drawn and takes the window's events, as the game's loop does.
    void swap() {
        SDL_GL_SwapWindow(window);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }
};

}  // namespace bench
