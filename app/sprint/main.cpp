// The game: in a window, or headless at a fixed frame time for scripted runs.
#include <chrono>
#include <cstdio>
#include <exception>
#include <random>
#include <string>

#include <CLI/CLI.hpp>
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "engine/automation/automation_script.h"
#include "engine/prefs/data_dir.h"
#include "game/scene/game_session.h"

namespace {

struct Options {
    bool windowed = false;
    bool headless = false;
    std::string dataDir;
    std::string leaderboard;
    float frameDt = 1.0f / 60.0f;
    long frames = -1;
    std::string script;
    std::string screenshot;
    std::uint32_t seed = 0;
};

/// Headless: the same scene at a fixed frame time, until the frame count or the script ends.
int runHeadless(game::GameSession& session, const Options& o) {
    for (long frame = 0; o.frames < 0 || frame < o.frames; ++frame) {
        session.runFrame(o.frameDt);
        if (session.quitRequested()) break;
    }
    if (session.exitCode() != 0) {
        std::fprintf(stderr, "sprint: script failed: %s\n", session.scriptFailure().c_str());
    }
    return session.exitCode();
}

/// In a window: real frame times, SDL input, until the window closes.
int runWindowed(game::GameSession& session, const Options& o) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "sprint: cannot open a window: %s\n", SDL_GetError());
        return 2;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    const Uint32 flags = SDL_WINDOW_OPENGL | (o.windowed ? 0u : Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
    SDL_Window* window = SDL_CreateWindow("sprint", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          1280, 720, flags);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "sprint: cannot open a window: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 2;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    session.input().setWindowSize(width, height);

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long frame = 0;
    session.setEventPump([&session](engine::Input& input) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) session.quit();
            input.handleSdlEvent(event);
        }
    });
    while (!session.quitRequested() && (o.frames < 0 || frame < o.frames)) {
        const auto now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        session.runFrame(dt);
        glViewport(0, 0, width, height);
        glClearColor(0.45f, 0.65f, 0.9f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        ++frame;
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return session.exitCode();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"sprint: a track-sprint game"};
    app.add_flag("--windowed", o.windowed, "play in a window instead of full screen");
    app.add_flag("--headless", o.headless, "run without window, renderer or sound");
    app.add_option("--data-dir", o.dataDir, "folder of the saves and the log");
    app.add_option("--leaderboard", o.leaderboard, "address of the leaderboard service");
    app.add_option("--frame-dt", o.frameDt, "headless frame time in seconds")->check(CLI::PositiveNumber);
    app.add_option("--frames", o.frames, "stop after this many frames")->check(CLI::NonNegativeNumber);
    app.add_option("--script", o.script, "automation script to run")->check(CLI::ExistingFile);
    app.add_option("--screenshot", o.screenshot, "save the last frame as a PNG");
    app.add_option("--seed", o.seed, "seed of the game's random numbers (default: random)");
    CLI11_PARSE(app, argc, argv);
    if (o.headless && o.frames < 0 && o.script.empty()) {
        std::fprintf(stderr, "sprint: --headless needs --frames N or --script FILE to end\n");
        return 2;
    }

    game::SessionOptions options;
    options.seed = o.seed != 0 ? o.seed : std::random_device{}();
    try {
        // A script that does not parse runs nothing and touches no save.
        if (!o.script.empty()) options.script = engine::AutomationScript::load(o.script);
        options.dataDir = o.dataDir.empty() ? engine::defaultDataDir() : std::filesystem::path(o.dataDir);
        engine::ensureDataDir(options.dataDir);
        game::GameSession session(options);
        return o.headless ? runHeadless(session, o) : runWindowed(session, o);
    } catch (const std::exception& e) {
        // A data folder that cannot be written, a store that cannot be opened, a bad script.
        std::fprintf(stderr, "sprint: %s\n", e.what());
    }
    return 2;
}
