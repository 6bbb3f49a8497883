#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/automation/automation_host.h"
#include "engine/automation/automation_script.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/sdl_events.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/ui_event_system.h"

namespace engine {
class AudioSystem;
class AutomationRunner;
class PhysicsWorld;
}  // namespace engine

namespace game {

class ComplianceService;
class GlobalController;

/// What a run of the game is started with.
struct SessionOptions {
    /// Folder of the store file and the log (must exist and be writable: ensureDataDir).
    std::filesystem::path dataDir;
    /// Window size the UI is laid out for (the headless run pretends to have this window).
    glm::vec2 windowSize{1280.0f, 720.0f};
    /// Seed of the game's random numbers.
    std::uint32_t seed = 5489u;
    /// An automation script to run from the first frame (parsed before anything is opened).
    std::optional<engine::AutomationScript> script;
    /// Extra log output kept in memory (tests read it); the log goes to stderr and log.txt.
    bool recordLog = false;
    /// Every log line on stderr too, not only warnings and errors.
    bool verboseLog = false;
    /// The game as a player starts it: the consent scene first, the game scene once agreed.
    /// Off, the game scene is built and started at once (the game scene's own tests).
    bool consentScene = false;
    /// The leaderboard service's address, handed to the game scene when it is built ("": the
    /// stored one).
    std::string leaderboardUrl;
    /// Sound on the default device (the windowed game); otherwise silence that accounts for
    /// every sound (headless runs, tests). No device: silent, logged once.
    bool sound = false;
    /// The crowd in the stands. Races without screens leave it out: nobody sees it, and its
    /// several hundred figures would slow every simulated race by about a third.
    bool crowd = true;
    /// Folder of the sound files (empty: the game's data folder's "sounds").
    std::filesystem::path soundDir;
    /// The log goes to neither (a game raced inside the leaderboard service, run after run:
    /// its lines would only swell the service's log and a file nobody reads).
    bool quietLog = false;
    /// The game takes the devices' events through SDL's queue. Without (a game raced inside
    /// the leaderboard service, several at once): no SDL at all, so a gamepad plugged into
    /// the machine or a signal can reach no race.
    bool deviceInput = true;
};

/// One run of the game: the log, the preference store, input, the engine world with the game
/// scene built in it, the UI event system and an optional automation script, wired into the
/// frame loop. The windowed game, the headless game and the tests all run through it.
class GameSession : public engine::AutomationHost {
  public:
    /// Opens the store (a damaged one is moved aside) and builds the scene. Throws
    /// engine::PreferenceStoreError when the store cannot be opened or written.
    explicit GameSession(const SessionOptions& options);
    ~GameSession() override;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// One frame of `dt` seconds: input edges, physics steps, updates, routines, UI events,
    /// and the store's commit at its end.
    void runFrame(float dt);
    /// One frame of exactly `ns` nanoseconds (a recorded frame raced again).
    void runFrameNs(std::int64_t ns);

    /// Takes the script's screenshots (the windowed game hands its renderer's); without one,
    /// as headless, a screenshot fails.
    void setScreenshotTaker(std::function<bool(const std::filesystem::path&)> taker) {
        screenshotTaker_ = std::move(taker);
    }
    /// Draws and reads the frame for the script's readability checks (the windowed game hands
    /// its renderer's); without one, as headless, they are skipped.
    using PictureTaker = std::function<bool(std::vector<std::uint8_t>&, int&, int&)>;
    void setPictureTaker(PictureTaker taker) { pictureTaker_ = std::move(taker); }
    /// The window is now this many pixels: input, UI hit testing and every canvas follow.
    void setWindowSize(glm::vec2 pixels);

    /// A script, the quit button, the window's close button or a signal asked to stop.
    bool quitRequested() const { return quit_; }
    /// 0, or 1 when the automation script failed.
    int exitCode() const;
    /// The automation script's failure message ("" when none).
    std::string scriptFailure() const;

    engine::World& world() { return world_; }
    engine::Input& input() { return input_; }
    engine::PreferenceStore& prefs() { return prefs_; }
    engine::Log& log() { return log_; }
    engine::AudioSystem& audio() { return *audio_; }
    /// Lines logged so far (only with recordLog).
    const engine::LogRecorder* logRecorder() const { return recorder_.get(); }
    GlobalController& gc();
    /// True once the game scene is built (at once, or while the consent scene's notice shows).
    bool gameSceneLoaded() const;

    // AutomationHost
    /// The screen shown, once the transition to it is over ("" while one runs).
    std::string currentScreen() override;
    int raceStatus() override;
    bool screenshot(const std::filesystem::path& file) override;
    bool picture(std::vector<std::uint8_t>& topDownRgba, int& width, int& height) override;
    void quit() override { quit_ = true; }

  private:
    /// Starts the script on the first frame; after it, notes a finished script or a quit.
    void beforeFrame();
    void afterFrame();
    /// Takes the frame's SDL events into input, after last frame's edges are cleared.
    void pumpEvents();
    /// Hands the frame's pointers, typing and gamepad menu controls to the UI, before any
    /// update runs.
    void feedUi();
    /// Builds the game scene; `start` false keeps its objects inactive until
    /// activateGameScene (the consent scene's notice shows meanwhile).
    void loadGameScene(bool start);
    /// The consent scene, or the game scene at once when the run has no consent scene.
    void buildFirstScene();
    /// Clear data: moves the store aside and starts again as on a first start.
    void restartFromFirstRun();
    /// Lets the game scene start and takes the consent scene down.
    void activateGameScene();

    engine::Log log_;
    std::shared_ptr<engine::LogRecorder> recorder_;
    engine::PreferenceStore prefs_;
    engine::Input input_;
    /// None without device input.
    std::optional<engine::SdlEvents> sdlEvents_;
    // Made once the world's clocks exist; outlives the scene's sources.
    std::unique_ptr<engine::AudioSystem> audio_;
    engine::World world_;
    std::unique_ptr<engine::PhysicsWorld> physics_;
    engine::UiEventSystem uiEvents_;
    engine::Ref<GlobalController> gc_;
    glm::vec2 windowSize_;
    bool consentScene_ = false;
    bool crowd_ = true;
    bool restartPending_ = false;
    std::string leaderboardUrl_;
    std::shared_ptr<ComplianceService> compliance_;
    std::vector<engine::Ref<engine::GameObject>> consentRoots_;
    std::vector<engine::Ref<engine::GameObject>> waitingRoots_;
    std::unique_ptr<engine::AutomationRunner> script_;
    std::function<bool(const std::filesystem::path&)> screenshotTaker_;
    PictureTaker pictureTaker_;
    bool quit_ = false;
};

}  // namespace game
