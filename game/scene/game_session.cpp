/*
 * Holds everything one run of the game needs and drives it frame by frame. The constructor
 * connects input, saves, log, audio and physics to the world's services and loop hooks, then
 * builds the first scene: the game itself, or the consent scene. After consent, one callback
 * builds the game with its roots switched off and a second switches them on and removes the
 * consent roots. Callbacks ask for a quit or a restart through flags, and a restart is carried out
 * between frames.
 */
#include "game/scene/game_session.h"

#include <chrono>
#include <span>
#include <system_error>

#include "engine/audio/audio_system.h"
#include "engine/automation/automation_runner.h"
#include "engine/core/data_paths.h"
#include "engine/input/key_code.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_event.h"
#include "game/consent/compliance_service.h"
#include "game/consent/consent_controller.h"
#include "game/online/play_fab_manager.h"
#include "game/race/race_manager.h"
#include "game/scene/consent_scene_builder.h"
#include "game/scene/game_scene_builder.h"
#include "game/scene/service_ui_builder.h"
#include "game/shell/global_controller.h"

namespace game {

GameSession::GameSession(const SessionOptions& options)
    : log_(options.quietLog ? engine::Log()
                            : engine::Log::standard(options.dataDir, options.verboseLog)),
      recorder_(options.recordLog ? log_.addRecorder() : nullptr),
      prefs_(options.dataDir / engine::PreferenceStore::FILE_NAME, &log_),
      world_(options.seed),
      uiEvents_(world_.scene) {
    windowSize_ = options.windowSize;
    leaderboardUrl_ = options.leaderboardUrl;
    if (options.deviceInput)
        sdlEvents_.emplace(&log_);
    world_.services.input = &input_;
    world_.services.prefs = &prefs_;
    world_.services.log = &log_;
    input_.setLog(&log_);
    input_.setWindowSize(static_cast<int>(options.windowSize.x),
                         static_cast<int>(options.windowSize.y));
    uiEvents_.setWindowSize(options.windowSize);

    // Without sound there is still an audio system, a silent one, so the lines below and the scene
    // can use it the same way.
    audio_ = options.sound ? engine::AudioSystem::withDevice(world_.time, &log_)
                           : engine::AudioSystem::silent(world_.time, &log_);
    audio_->setClipFolder(options.soundDir.empty() ? engine::gameDataDir() / "sounds"
                                                   : options.soundDir);
    audio_->attachTo(world_.loop);
    world_.services.audio = audio_.get();

    physics_ = std::make_unique<engine::PhysicsWorld>(world_.scene);
    // Attached before the session's own PhysicsStep hook is added, because that hook has to run
    // after the world's step.
    physics_->attachTo(world_.loop);
    world_.loop.addHook(engine::FrameHook::BeginFrame, [this] { pumpEvents(); });
    // After the world's step: the legs it read are let go of if they were released.
    world_.loop.addHook(engine::FrameHook::PhysicsStep, [this] { input_.physicsStepDone(); });
    world_.loop.addHook(engine::FrameHook::BeforeUpdate, [this] { feedUi(); });
    // A crash loses at most the frame being played, never the file.
    world_.loop.addHook(engine::FrameHook::EndOfFrame, [this] { prefs_.commit(); });

    consentScene_ = options.consentScene;
    crowd_ = options.crowd;
    // Starts with empty hooks; buildFirstScene supplies the exit hook only when the consent scene
    // is shown.
    compliance_ = std::make_shared<ComplianceService>(&log_, ComplianceService::Hooks{});
    buildFirstScene();

    if (options.script) {
        script_ =
            std::make_unique<engine::AutomationRunner>(*options.script, world_.scene, *this, &log_);
        world_.services.automation = script_.get();
    }
}

GameSession::~GameSession() {
    // Everything in the scene goes before the physics world its colliders are part of.
    script_.reset();
    // The roots are destroyed first and flushed next, so their components are really gone when
    // physics_ is reset.
    for (const auto& root : world_.scene.roots())
        world_.scene.destroy(root);
    world_.scene.flushDestroyed();
    physics_.reset();
    // The online worker is joined with the scene; the last frame's changes go in now.
    prefs_.commit();
    log_.info("the game ended, its saves committed");
    log_.flush();
}

void GameSession::buildFirstScene() {
    if (!consentScene_) {
        loadGameScene(true);
        return;
    }
    ComplianceService::Hooks hooks;
    hooks.exitApplication = [this] { quit_ = true; };
    compliance_->setHooks(std::move(hooks));
    auto consent = ConsentSceneBuilder(world_.scene, windowSize_).build(compliance_);
    // The two steps are separate so the game can be built while the consent scene is still up.
    // Loading must come before activating, which wakes only what loading put in waitingRoots_.
    consent.controller->loadGameScene = [this] { loadGameScene(false); };
    consent.controller->activateGameScene = [this] { activateGameScene(); };
    consentRoots_ = std::move(consent.roots);
}

void GameSession::restartFromFirstRun() {
    // Cleared first, so a failed move is not tried again after every frame.
    restartPending_ = false;
    prefs_.commit();
    const std::filesystem::path file = prefs_.file();
    const std::string aside =
        file.string() + ".cleared-" +
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count());
    // Committed above and closed here before the rename, so the moved file holds the last changes
    // and is no longer open.
    prefs_.close();
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        // Nothing is lost: the game goes on with its data.
        log_.error("cannot move the store {} aside: {}", file.string(), ec.message());
        // The store was closed for the move, so it is opened again on the same file. Assigning
        // into prefs_ keeps the pointer in the world's services valid.
        prefs_ = engine::PreferenceStore(file, &log_);
        return;
    }
    // The journal files belong to the moved store.
    for (const char* suffix : {"-wal", "-shm"}) {
        // SQLite finds these files by the store's name plus a suffix, so they take the new name
        // too: a store moved to X.cleared-1700000000 gets X.cleared-1700000000-wal.
        const std::filesystem::path part = file.string() + suffix;
        if (std::filesystem::exists(part, ec))
            std::filesystem::rename(part, aside + suffix, ec);
    }
    prefs_ = engine::PreferenceStore(file, &log_);
    log_.info("the game's data was moved to {}; starting as on a first start", aside);

    for (const auto& root : world_.scene.roots())
        world_.scene.destroy(root);
    world_.scene.flushDestroyed();
    // With a consent scene the new game is not built at once, so the old handle must go:
    // gameSceneLoaded() then answers false until loading is done.
    gc_ = {};
    consentRoots_.clear();
    waitingRoots_.clear();
    buildFirstScene();
    setWindowSize(windowSize_);
}

void GameSession::loadGameScene(bool start) {
    // Marks where the game's roots begin. With 3 consent roots present, the loop below starts at
    // index 3 and leaves those alone.
    const std::size_t before = world_.scene.roots().size();
    gc_ = GameSceneBuilder(world_.scene, windowSize_, crowd_).build();
    // The callback only raises a flag, because the UI that calls it belongs to the scene a restart
    // destroys.
    ServiceUiBuilder(world_.scene, gc_).build(compliance_, [this] { restartPending_ = true; });
    if (!leaderboardUrl_.empty() && gc_->playFabManager)
        gc_->playFabManager->setServiceUrl(leaderboardUrl_);
    if (start)
        return;
    const auto roots = world_.scene.roots();
    for (std::size_t i = before; i < roots.size(); ++i) {
        // Roots the builder left inactive, such as the Overhead Camera, are not recorded, so
        // activateGameScene does not switch them on by mistake.
        if (roots[i]->activeSelf()) {
            roots[i]->setActive(false);
            waitingRoots_.push_back(roots[i]);
        }
    }
}

// Both lists are emptied, so a second call does nothing.
void GameSession::activateGameScene() {
    for (const auto& root : waitingRoots_)
        if (root)
            root->setActive(true);
    waitingRoots_.clear();
    for (const auto& root : consentRoots_)
        if (root)
            world_.scene.destroy(root);
    consentRoots_.clear();
}

void GameSession::pumpEvents() {
    // The input frame is opened and closed even without device input; only the SDL pump in between
    // is optional.
    input_.beginFrame();
    if (sdlEvents_ && sdlEvents_->pump(input_)) {
        log_.info("quit asked for (window closed or signal)");
        quit_ = true;
    }
    input_.eventsDelivered();
}

void GameSession::feedUi() {
    uiEvents_.processInput(input_);
}

void GameSession::runFrame(float dt) {
    beforeFrame();
    world_.runFrame(dt);
    afterFrame();
}

void GameSession::runFrameNs(std::int64_t ns) {
    beforeFrame();
    world_.loop.runFrameNs(ns);
    afterFrame();
}

void GameSession::beforeFrame() {
    // The script starts on the first frame, after the scene's start-up has run.
    if (script_ && !script_->running() && !script_->finished() && world_.time.frameCount() > 0) {
        script_->start();
    }
}

void GameSession::afterFrame() {
    // Between frames, so no update runs on a scene being taken down.
    if (restartPending_)
        restartFromFirstRun();
    // The end of the script ends the session as well. gc_ may be empty here while consent is
    // pending.
    if ((script_ && script_->finished()) || (gc_ && gc_->quitRequested))
        quit_ = true;
}

// Call only when gameSceneLoaded() is true: before the game scene is built there is no object to
// refer to.
GlobalController& GameSession::gc() {
    return *gc_;
}

// True as soon as the scene is built, even while its roots still wait for consent.
bool GameSession::gameSceneLoaded() const {
    return static_cast<bool>(gc_);
}

int GameSession::exitCode() const {
    return script_ ? script_->exitCode() : 0;
}

std::string GameSession::scriptFailure() const {
    return script_ ? script_->failureMessage() : "";
}

std::string GameSession::currentScreen() {
    // A screen counts as shown once its transition is over: a script that waits for it can
    // click its buttons at once.
    return gc_ && gc_->allowInput ? gc_->currentScreen() : std::string();
}

int GameSession::raceStatus() {
    return gc_ && gc_->raceManager ? gc_->raceManager->raceStatus : 0;
}

bool GameSession::screenshot(const std::filesystem::path& file) {
    // Headless runs have no renderer to take a picture with.
    return screenshotTaker_ ? screenshotTaker_(file) : false;
}

// Without a picture taker it returns false and leaves the outputs untouched.
bool GameSession::picture(std::vector<std::uint8_t>& topDownRgba, int& width, int& height) {
    return pictureTaker_ ? pictureTaker_(topDownRgba, width, height) : false;
}

void GameSession::setWindowSize(glm::vec2 pixels) {
    // Kept for scenes built later, after consent or a restart, so they are laid out for the
    // current size. Input, UI events and canvases must all get the same size for pointer positions
    // to match what is drawn.
    windowSize_ = pixels;
    input_.setWindowSize(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
    uiEvents_.setWindowSize(pixels);
    for (const engine::Ref<engine::Canvas>& canvas :
         world_.scene.findComponents<engine::Canvas>(true))
        canvas->setWindowSize(pixels);
}

}  // namespace game
