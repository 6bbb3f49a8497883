// The game: in a window, or headless at a fixed frame time for scripted runs.
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include <charconv>
#include <string_view>

#include <SDL2/SDL.h>
#include <CLI/CLI.hpp>
#include <glm/vec2.hpp>

#include "app/common/number_flags.h"
#include "engine/audio/audio_system.h"
#include "engine/automation/automation_script.h"
#include "engine/prefs/data_dir.h"
#include "engine/render/renderer.h"
#include "engine/time/frame_pacer.h"
#include "engine/time/frame_stats.h"
#include "game/camera/camera_controller.h"
#include "game/online/play_fab_manager.h"
#include "game/scene/game_session.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"

namespace {

/// A headless frame shorter than a tenth of a millisecond or longer than a second is a typo.
constexpr double MIN_FRAME_DT = 1e-4;
constexpr double MAX_FRAME_DT = 1.0;
/// About six months of frames at 60 per second.
constexpr long MAX_FRAMES = 1'000'000'000;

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
    bool noFrameCap = false;
    glm::ivec2 size{0, 0};  ///< --size: a window of this size, whatever the display settings say
    bool verbose = false;
};

/// Largest window side --size takes: beyond any display, and within what GL surfaces allow.
constexpr int MAX_WINDOW_SIDE = 16384;

/// "WxH" in pixels, each side from 1 to MAX_WINDOW_SIDE; nullopt for anything else.
std::optional<glm::ivec2> parseSize(const std::string& text) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    const auto side = [](std::string_view digits) -> std::optional<int> {
        int value = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error != std::errc{} || end != digits.data() + digits.size() || value < 1 ||
            value > MAX_WINDOW_SIDE)
            return std::nullopt;
        return value;
    };
    const auto w = side(std::string_view(text).substr(0, x));
    const auto h = side(std::string_view(text).substr(x + 1));
    if (!w || !h)
        return std::nullopt;
    return glm::ivec2{*w, *h};
}

/// Headless: the same scene at a fixed frame time, until the frame count or the script ends.
int runHeadless(game::GameSession& session, const Options& o) {
    for (long frame = 0; o.frames < 0 || frame < o.frames; ++frame) {
        session.runFrame(o.frameDt);
        if (session.quitRequested())
            break;
    }
    if (session.exitCode() != 0) {
        std::fprintf(stderr, "sprint: script failed: %s\n", session.scriptFailure().c_str());
    }
    return session.exitCode();
}

/// The window and its OpenGL context; closed in reverse order of opening.
struct GameWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~GameWindow() {
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
    glm::ivec2 size() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {w, h};
    }
    glm::ivec2 drawableSize() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {w, h};
    }
};

/// Swaps wait for the display's refresh when `vsync` and the display offers it (adaptive first,
/// so a late frame tears rather than waiting a whole refresh).
void setSwapInterval(bool vsync) {
    if (!vsync) {
        SDL_GL_SetSwapInterval(0);
    } else if (SDL_GL_SetSwapInterval(-1) != 0) {
        SDL_GL_SetSwapInterval(1);
    }
}

/// The refresh rate of the window's display, 60 when the display does not say.
int displayRefreshRate(SDL_Window* window) {
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return engine::FramePacer::DEFAULT_RATE;
}

/// Puts the display settings the game asked for on the window (`--windowed` keeps a window).
void applyViewSettings(const GameWindow& w, const game::CameraController::ViewSettings& v,
                       bool forceWindow, bool keepSize, bool noFrameCap) {
    setSwapInterval(!noFrameCap && v.vSyncCount > 0);
    if (v.fullScreen && !forceWindow) {
        // Desktop full screen: the screen's current resolution without a mode switch.
        SDL_SetWindowFullscreen(w.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(w.window, 0);
    if (!keepSize && v.width > 0 && v.height > 0)
        SDL_SetWindowSize(w.window, v.width, v.height);
}

/// Where the picture is taken from while the scene has no camera: the stadium from above
/// the back straight's outside.
constexpr glm::vec3 DEFAULT_EYE{-150.0f, 60.0f, 20.0f};
constexpr glm::vec3 DEFAULT_TARGET{0.0f, 0.0f, 100.0f};

/// In a window: real frame times, SDL input, the scene drawn after every frame's updates,
/// until the window closes or the frame count or the script ends.
int runWindowed(game::GameSession& session, const Options& o) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "sprint: cannot open a window: %s\n", SDL_GetError());
        return 2;
    }
    GameWindow w;
    // The offscreen driver has no screen, and its surface keeps the size it was made with.
    const bool sized = o.size.x > 0;
    const bool forceWindow =
        o.windowed || sized || std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen";
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The window opens as the stored display mode says, so the GL surface is made at its
    // final size (software GL without a window manager keeps a surface's first size).
    const bool fullScreen =
        !forceWindow && session.prefs().getString(game::PrefKeys::DISPLAY_MODE) !=
                            game::CameraController::DISPLAY_WINDOWED;
    glm::ivec2 size{game::CameraController::WINDOWED_WIDTH,
                    game::CameraController::WINDOWED_HEIGHT};
    SDL_DisplayMode desktop;
    if (fullScreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        size = {desktop.w, desktop.h};
    if (sized)
        size = o.size;
    w.window =
        SDL_CreateWindow("sprint", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE |
                             (fullScreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : 0u));
    w.context = w.window ? SDL_GL_CreateContext(w.window) : nullptr;
    if (!w.context) {
        std::fprintf(stderr, "sprint: cannot open a window: %s\n", SDL_GetError());
        return 2;
    }
    setSwapInterval(!o.noFrameCap);

    std::unique_ptr<engine::Renderer> renderer;
    try {
        renderer = std::make_unique<engine::Renderer>(session.world().scene, w.drawableSize());
    } catch (const engine::RenderError& e) {
        std::fprintf(stderr, "sprint: cannot draw: %s\n", e.what());
        return 2;
    }
    renderer->setDefaultView(DEFAULT_EYE, DEFAULT_TARGET);
    session.setWindowSize(w.size());
    session.setScreenshotTaker([&renderer](const std::filesystem::path& file) {
        const bool saved = renderer->screenshot(file);
        if (!saved)
            std::fprintf(stderr, "sprint: %s\n", renderer->lastError().c_str());
        return saved;
    });
    session.setPictureTaker(
        [&renderer, &w](std::vector<std::uint8_t>& pixels, int& width, int& height) {
            renderer->render();
            pixels = renderer->readPixels();
            const glm::ivec2 drawable = w.drawableSize();
            width = drawable.x;
            height = drawable.y;
            return !pixels.empty();
        });
    // Drawn after the late updates, before end-of-frame routines (which may keep the picture).
    const engine::FrameLoop::HookId drawHook = session.world().loop.addHook(
        engine::FrameHook::Render, [&renderer] { renderer->render(); });

    engine::FramePacer pacer(o.noFrameCap ? 0 : displayRefreshRate(w.window));
    engine::FrameStats frameStats;
    glm::ivec2 laidOutFor = w.size();
    std::optional<game::CameraController::ViewSettings> applied;
    int exitCode = 0;
    for (long frame = 0; !session.quitRequested() && (o.frames < 0 || frame < o.frames); ++frame) {
        // The window's size is read each frame: SDL's resize events go to the game's input.
        if (w.size() != laidOutFor) {
            laidOutFor = w.size();
            renderer->setFramebufferSize(w.drawableSize());
            session.setWindowSize(laidOutFor);
        }
        const float frameTime = pacer.frameTime();
        frameStats.add(session.currentScreen(), frameTime);
        session.runFrame(frameTime);

        const bool lastFrame = session.quitRequested() || (o.frames >= 0 && frame + 1 >= o.frames);
        if (lastFrame && !o.screenshot.empty() && !renderer->saveFramebuffer(o.screenshot)) {
            std::fprintf(stderr, "sprint: %s\n", renderer->lastError().c_str());
            exitCode = 2;
        }
        SDL_GL_SwapWindow(w.window);
        pacer.waitForNextFrame();

        engine::Ref<game::CameraController> camera;
        if (session.gameSceneLoaded())
            camera = session.gc().cameraController;
        if (camera && camera->viewSettingsRequested && applied != camera->viewSettings) {
            applied = camera->viewSettings;
            applyViewSettings(w, *applied, forceWindow, sized, o.noFrameCap);
        }
    }
    for (const std::string& line : frameStats.summary())
        session.log().info("frame times on the {}", line);
    session.world().loop.removeHook(drawHook);
    session.setScreenshotTaker(nullptr);
    session.setPictureTaker(nullptr);
    return session.exitCode() != 0 ? session.exitCode() : exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"sprint: a track-sprint game"};
    app.add_flag("--windowed", o.windowed, "play in a window instead of full screen");
    app.add_flag("--headless", o.headless, "run without window, renderer or sound");
    app.add_option("--data-dir", o.dataDir, "folder of the saves and the log");
    app.add_option("--leaderboard", o.leaderboard, "address of the leaderboard service");
    app.add_option("--frame-dt", o.frameDt, "headless frame time in seconds")
        ->check(app::finiteIn(MIN_FRAME_DT, MAX_FRAME_DT));
    app.add_option("--frames", o.frames, "stop after this many frames")
        ->check(app::integerIn(0, MAX_FRAMES));
    app.add_option("--script", o.script, "automation script to run")->check(CLI::ExistingFile);
    app.add_option("--screenshot", o.screenshot, "save the last frame as a PNG");
    app.add_flag("--no-frame-cap", o.noFrameCap,
                 "draw as fast as possible, without vsync or frame cap (for measurements)");
    app.add_option("--seed", o.seed, "seed of the game's random numbers (default: random)")
        ->check(app::integerIn(0, UINT32_MAX));
    app.add_flag("--verbose", o.verbose, "print every log line, not only warnings and errors");
    std::string size;
    app.add_option("--size", size, "window size in pixels, WxH (implies --windowed)");
    if (auto exit = app::parseCommandLine(app, argc, argv, "sprint"))
        return *exit;
    if (!size.empty()) {
        const auto parsed = parseSize(size);
        if (!parsed) {
            std::fprintf(stderr,
                         "sprint: --size wants WxH in pixels, such as 1280x720, not \"%s\"\n",
                         size.c_str());
            return 2;
        }
        o.size = *parsed;
    }
    if (o.headless && o.frames < 0 && o.script.empty()) {
        std::fprintf(stderr, "sprint: --headless needs --frames N or --script FILE to end\n");
        return 2;
    }

    game::SessionOptions options;
    options.seed = o.seed != 0 ? o.seed : std::random_device{}();
    options.verboseLog = o.verbose;
    if (o.size.x > 0)
        options.windowSize = glm::vec2(o.size);
    options.sound = !o.headless;
    try {
        // A script that does not parse runs nothing and touches no save.
        if (!o.script.empty())
            options.script = engine::AutomationScript::load(o.script);
        options.dataDir =
            o.dataDir.empty() ? engine::defaultDataDir() : std::filesystem::path(o.dataDir);
        engine::ensureDataDir(options.dataDir);
        // The start-up sign-in goes to this address once the game scene is built.
        options.leaderboardUrl = o.leaderboard;
        options.consentScene = true;
        game::GameSession session(options);
        return o.headless ? runHeadless(session, o) : runWindowed(session, o);
    } catch (const std::exception& e) {
        // A data folder that cannot be written, a store that cannot be opened, a bad script.
        std::fprintf(stderr, "sprint: %s\n", e.what());
    }
    return 2;
}
