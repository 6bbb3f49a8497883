#include "game/sim/race_sim.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/particle_system.h"
#include "engine/text/number_text.h"
#include "engine/time/frame_loop.h"
#include "engine/time/time.h"
#include "engine/ui/selectable.h"
#include "game/camera/big_screen_camera_controller.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_rig_animator.h"
#include "game/locomotion/bot_ai.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/locomotion/timer_controller.h"
#include "game/race/countdown_controller.h"
#include "game/race/race_manager.h"
#include "game/race/run_analysis.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_store.h"
#include "game/scene/game_session.h"
#include "game/scene/racer_factory.h"
#include "game/shell/global_controller.h"
#include "game/shell/task_manager.h"

namespace game {

namespace {

constexpr std::string_view PLAYER_BACK_END = "Player (Back End)";
constexpr std::string_view GHOST_BACK_END = "Ghost (Back End)";
/// The store key a rerun's racer is loaded from (the session's store is the sim's own).
constexpr std::string_view RERUN_ID = "rerun";

/// A value as the stored record keeps it (7 significant digits).
float asRecorded(float v) {
    return engine::parseFloat(engine::formatFloat(v)).value_or(v);
}
/// Race ticks per second of the race clock.
constexpr float TICKS_PER_SECOND = 100.0f;
/// A finish is never counted this early (the 400m starts on the finish line).
constexpr int EARLIEST_FINISH_TICK = 300;
/// Frames the sim waits for the game to set a race up before it gives up.
constexpr int SETUP_FRAME_LIMIT = 60 * 60;
/// Frames of the game's own start-up before the first race.
constexpr int STARTUP_FRAMES = 120;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// A fresh folder under the system's temporary folder.
std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sprint-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("sprint-sim: cannot make a temporary data folder");
    }
    return pattern;
}

PlayerAttributes::PersonalBests noBestTimes() {
    return std::make_shared<std::array<float, RACE_EVENT_COUNT>>(
        std::array<float, RACE_EVENT_COUNT>{-1.0f, -1.0f, -1.0f, -1.0f});
}

std::string roleOfTag(std::string_view tag) {
    if (tag.starts_with("Player"))
        return "player";
    if (tag.starts_with("Ghost"))
        return "ghost";
    return "bot";
}

/// One field racer as the sim watches it.
struct Tracked {
    engine::Ref<engine::GameObject> object;
    engine::Ref<PlayerAttributes> att;
    engine::Ref<PlayerAnimationV2> anim;
    bool finished = false;
    RaceSimRacer out;
};

}  // namespace

struct RaceSim::Impl {
    RaceSimOptions options;
    std::filesystem::path tempDir;
    std::unique_ptr<GameSession> session;
    engine::FrameLoop::HookId hook = 0;

    // ---- the race being run ----
    bool watching = false;
    bool live = true;
    /// Components disabled for the race (stillTheScreen).
    std::vector<engine::Ref<engine::Component>> stilled;
    std::vector<Tracked> field;
    std::vector<engine::Ref<engine::GameObject>> fieldObjects;
    int finishersSeen = 0;
    engine::Ref<Bot_AI> playerRhythm;
    /// The leg controls of the run being raced again, tick by tick (none: the policy drives).
    std::optional<PathsForEventRecord> recorded;
    /// The frames of the run being raced again, the next one to run, the one the player
    /// finished in, and whether they ran out before the race was over.
    const RunFrames* replayFrames = nullptr;
    std::size_t nextFrame = 0;
    int finishFrame = -1;
    bool framesOut = false;
    struct RerunStart {
        int marksDone = 0;
        int setTicks = 0;
        bool went = false;
        bool missed = false;
    } rerunStart;

    // ---- what the next race inherits ----
    std::uint32_t nextSeed = 0;
    engine::Ref<engine::GameObject> lastPlayerField;
    float lastPlayerTime = -1.0f;
    int racesRun = 0;

    explicit Impl(RaceSimOptions o) : options(std::move(o)), nextSeed(options.seed) {
        if (options.bots < 0 || options.bots > RaceManager::MAX_RACERS - 1) {
            throw std::invalid_argument(
                fmt::format("bots must be 0 to {}", RaceManager::MAX_RACERS - 1));
        }
        if (!isRaceEvent(options.raceEvent)) {
            throw std::invalid_argument("unknown race event");
        }
        std::filesystem::path dataDir = options.dataDir;
        if (dataDir.empty()) {
            tempDir = makeTempDir();
            dataDir = tempDir;
        }
        SessionOptions sessionOptions;
        sessionOptions.dataDir = dataDir;
        sessionOptions.seed = options.seed;
        sessionOptions.crowd = options.drawn;
        sessionOptions.quietLog = options.quietLog;
        sessionOptions.deviceInput = options.deviceInput;
        session = std::make_unique<GameSession>(sessionOptions);
        if (!session->gc().raceManager) {
            throw std::runtime_error("the game scene has no race manager");
        }
        // The game's start-up (its first frames) ends on the empty screen, cancelling any
        // race set-up begun before it: let it settle first.
        for (int k = 0; k < STARTUP_FRAMES; ++k) {
            session->runFrame(options.frameDt);
        }
        // The sim races as a returning user: the first-race tips would hold the countdown
        // until someone closes them.
        gc().hasFirstRace = true;
        gc().hasFirstRace_400m = true;
        hook = session->world().loop.addHook(engine::FrameHook::PhysicsStep,
                                             [this] { afterPhysicsStep(); });
    }

    ~Impl() {
        if (session) {
            session->world().loop.removeHook(hook);
        }
        session.reset();
        if (!tempDir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(tempDir, ignored);
        }
    }

    GlobalController& gc() { return session->gc(); }
    RaceManager& rm() {
        if (!gc().raceManager) {
            throw std::runtime_error("the game scene has no race manager");
        }
        return *gc().raceManager;
    }

    // ---- back-end racers ----

    engine::Ref<engine::GameObject> makePlayer() {
        RacerFactory& factory = gc().racerStore().factory();
        auto racer = factory.makeInactiveRacer(rm().RacersBackEndParent);
        racer->setTag(std::string(PLAYER_BACK_END));
        auto att = racer->getComponent<PlayerAttributes>();
        att->setInfo(PlayerAttributes::RANDOM);
        att->setStats(PlayerAttributes::DEFAULT);
        att->setAnimations(PlayerAttributes::RANDOM);
        att->pathLength = 0;
        att->setPaths(PlayerAttributes::DEFAULT_PATH_LENGTH);
        att->finishTime = -1.0f;
        att->personalBests = noBestTimes();
        return racer;
    }

    /// The last race's player, saved and loaded back through the racer store as the game
    /// saves and loads a ghost; null (logged by the store) when it did not finish or load.
    engine::Ref<engine::GameObject> ghostOfLastPlayer() {
        if (!lastPlayerField || lastPlayerTime < 0.0f) {
            return {};
        }
        auto att = lastPlayerField->getComponent<PlayerAttributes>();
        if (!att) {
            return {};
        }
        const std::string id = att->id;
        RacerStore& store = gc().racerStore();
        if (!store.saveRacer(lastPlayerField, options.raceEvent, {}, false, false)) {
            return {};
        }
        auto ghost = store.loadRacer(id, options.raceEvent, GHOST_BACK_END, false, false);
        if (!ghost) {
            return {};
        }
        ghost->setActive(false);
        ghost->setParent(rm().RacersBackEndParent, false);
        return ghost;
    }

    // ---- running a race through the game ----

    /// Starts a race of `viewMode` with the game's own start, then runs frames until it is
    /// over. Returns the racers as watched.
    std::vector<RaceSimRacer> runThroughGame(int viewMode, bool newLanes, int& ticks) {
        live = viewMode == RaceManager::VIEW_MODE_LIVE;
        gc().selectedRaceEvent = options.raceEvent;
        if (live) {
            gc().startRaceAsLive(newLanes);
        } else {
            gc().startRace(options.raceEvent, viewMode, newLanes);
        }
        const float dt = options.frameDt;
        int frames = 0;
        while (!watching) {
            runOneFrame(dt);
            if (rm().raceStatus == RaceManager::STATUS_MARKS && !gc().racers.empty()) {
                startWatching();
            } else if (++frames > SETUP_FRAME_LIMIT) {
                throw std::runtime_error(fmt::format(
                    "the game did not set the race up (race status {}, {} tasks queued, {} "
                    "field racers, screen \"{}\")",
                    rm().raceStatus, gc().taskManager ? gc().taskManager->tasks.size() : 0,
                    gc().racers.size(), session->currentScreen()));
            }
        }
        const int tickLimit = static_cast<int>(options.timeLimit * TICKS_PER_SECOND);
        // The start procedure takes a few seconds before the first tick; allow it generously.
        const int frameLimit = static_cast<int>((options.timeLimit + 60.0f) / std::max(dt, 1e-4f));
        for (frames = 0; frames < frameLimit && !framesOut; ++frames) {
            runOneFrame(dt);
            if (rm().raceStatus == RaceManager::STATUS_MARKS && gc().racers != fieldObjects) {
                // A false start restarts the race with new field racers in the same lanes.
                startWatching();
            }
            if (rm().raceStatus >= RaceManager::STATUS_GO && raceOver(tickLimit)) {
                break;
            }
            if (recorded && rerunStart.missed) {
                break;
            }
        }
        watching = false;
        wakeTheScreen();
        ticks = rm().raceTick;
        releaseLegs();
        std::vector<RaceSimRacer> out;
        for (const Tracked& t : field) {
            out.push_back(withRecordedRun(t, ticks));
        }
        return out;
    }

    /// What the racer's recorded run shows: its 10 m splits and its reaction to the gun.
    RaceSimRacer withRecordedRun(const Tracked& t, int ticks) const {
        RaceSimRacer r = t.out;
        if (!t.object || !t.att) {
            return r;
        }
        const PlayerAttributes& a = *t.att;
        // A ghost's recording is its stored run, as long as it is; a live racer's ends here.
        const int length = r.finishTime ? a.pathLength : std::max(ticks, a.pathLength);
        const RunAnalysis run =
            RunAnalysis::ofRacer(a, options.raceEvent, length, r.finishTime.value_or(-1.0f));
        r.splits10m = run.splits();
        r.reactionTime = run.reactionTime();
        return r;
    }

    /// One frame of the loop: `dt`, or when a run is raced again in its own frames, one
    /// physics step a frame until the gun (the frame loop keeps owing what it owed at the
    /// run's gun) and the run's frames after it.
    void runOneFrame(float dt) {
        if (!replayFrames) {
            session->runFrame(dt);
        } else if (!rerunStart.went) {
            // (The race status still holds the last race's until the set-up.)
            session->runFrameNs(engine::Time::FIXED_STEP_NS);
        } else if (nextFrame < replayFrames->frameNs.size()) {
            session->runFrameNs(replayFrames->frameNs[nextFrame++]);
        } else {
            framesOut = true;
        }
    }

    /// The back-end racer of the live race with racer ID `id`.
    engine::Ref<PlayerAttributes> backEndAttributes(const std::string& id) {
        for (const auto& racer : gc().racers_backEnd) {
            auto att =
                racer ? racer->getComponent<PlayerAttributes>() : engine::Ref<PlayerAttributes>();
            if (att && att->id == id)
                return att;
        }
        return {};
    }

    // ---- what only a screen would show ----

    /// Disables the enabled components of type T for the race, to be enabled again after it.
    template <class T>
    void still() {
        for (const engine::Ref<T>& c : session->world().scene.findComponents<T>()) {
            if (c->enabled()) {
                c->setEnabled(false);
                stilled.push_back(c);
            }
        }
    }

    /// Nothing draws a headless race: its particle effects, the cameras easing after the
    /// racers and the buttons' colour fades would only cost time. None of them moves a racer
    /// or draws on the game's random numbers, so the race never notices.
    void stillTheScreen() {
        still<engine::ParticleSystem>();
        still<CameraController>();
        still<BigScreenCameraController>();
        still<CameraRigAnimator>();
        still<engine::Selectable>();
    }

    void wakeTheScreen() {
        for (const engine::Ref<engine::Component>& c : stilled) {
            if (c) {
                c->setEnabled(true);
            }
        }
        stilled.clear();
    }

    void startWatching() {
        if (!options.drawn) {
            stillTheScreen();
        }
        field.clear();
        fieldObjects = gc().racers;
        finishersSeen = 0;
        playerRhythm = {};
        for (const auto& racer : fieldObjects) {
            Tracked t;
            t.object = racer;
            t.att = racer->getComponent<PlayerAttributes>();
            t.anim = racer->getComponent<PlayerAnimationV2>();
            t.out.role = roleOfTag(racer->tag());
            t.out.lane = t.att ? t.att->lane : 0;
            if (t.out.role == "ghost" && t.att && t.att->personalBests) {
                t.out.savedTime =
                    (*t.att->personalBests)[static_cast<std::size_t>(options.raceEvent)];
            }
            if (live && racer->tag() == "Bot" && options.difficulty && t.att) {
                if (auto bot = racer->getComponent<Bot_AI>()) {
                    // The race fitted the bot to its own difficulty; fitting scales the stats,
                    // so they go back to the back-end racer's before the sim's difficulty.
                    if (auto source = backEndAttributes(t.att->id)) {
                        t.att->copyAttributesFromOther(*source, "stats");
                    }
                    bot->init(*options.difficulty);
                    if (t.anim)
                        t.anim->init(options.raceEvent);
                }
            }
            if (live && racer->tag() == "Player" && options.policy == PlayerPolicy::Rhythm) {
                playerRhythm = racer->getComponent<Bot_AI>();
                if (playerRhythm) {
                    playerRhythm->raceManager = gc().raceManager;
                    playerRhythm->initPhases(1.0f);
                }
            }
            field.push_back(std::move(t));
        }
        watching = true;
        releaseLegs();
    }

    bool raceOver(int tickLimit) {
        const int tick = rm().raceTick;
        if (tick >= tickLimit) {
            return true;
        }
        const float raceSeconds = static_cast<float>(tick) / TICKS_PER_SECOND;
        return std::all_of(field.begin(), field.end(), [&](const Tracked& t) {
            const bool gone = !t.object || !t.anim;
            const bool neverStarted = t.anim && t.anim->mode == PlayerAnimationV2::Set &&
                                      raceSeconds > options.noStartLimit;
            return t.finished || gone || neverStarted;
        });
    }

    // ---- every physics step (after the race's own drive and the world step) ----

    void afterPhysicsStep() {
        if (!watching) {
            return;
        }
        RaceManager& race = rm();
        if (recorded && race.raceStatus < RaceManager::STATUS_GO) {
            driveStart(race);
        }
        const int tick = race.raceTick;
        if (race.raceStatus >= RaceManager::STATUS_GO) {
            measure(race, tick);
        }
        if (live) {
            drivePlayer(race, tick);
        }
    }

    void measure(RaceManager& race, int tick) {
        const bool someoneFinished = race.racersFinished > finishersSeen;
        finishersSeen = race.racersFinished;
        for (Tracked& t : field) {
            if (t.finished || !t.object || !t.anim) {
                continue;
            }
            PlayerAnimationV2& anim = *t.anim;
            // A finisher starts its fade-out routine at the line (the only routine a runner
            // runs that late), and the player is also flagged.
            if (someoneFinished && tick > EARLIEST_FINISH_TICK &&
                (anim.finished || anim.routineCount() > 0)) {
                t.finished = true;
                t.out.finishTick = tick;
                const bool raceTimed =
                    live && t.out.role == "player" && t.att && t.att->finishTime >= 0.0f;
                t.out.finishTime =
                    raceTimed ? t.att->finishTime : static_cast<float>(tick) / TICKS_PER_SECOND;
                if (live && t.out.role == "player") {
                    lastPlayerField = t.object;
                    lastPlayerTime = *t.out.finishTime;
                    finishFrame = static_cast<int>(nextFrame) - 1;
                }
                continue;
            }
            t.out.topSpeed = std::max(t.out.topSpeed, anim.speedHoriz);
            t.out.minEnergy = std::min(t.out.minEnergy, anim.energy);
        }
    }

    /// The player's thumbs for the next physics step, on the two on-screen leg controls.
    void drivePlayer(RaceManager& race, int tick) {
        bool right = false;
        bool left = false;
        const int status = race.raceStatus;
        if (recorded) {
            // Tick t's controls are read in the step that follows; before the start nothing
            // is held, as a live run that kept its start held nothing then.
            if (status >= RaceManager::STATUS_GO && tick < recorded->pathLength) {
                const auto at = static_cast<std::size_t>(tick);
                right = recorded->rightInputPath[at] == 1;
                left = recorded->leftInputPath[at] == 1;
            }
        } else if (status > RaceManager::STATUS_MARKS) {
            switch (options.policy) {
                case PlayerPolicy::Rhythm:
                    if (playerRhythm && race.playerAtt) {
                        playerRhythm->runAI(tick);
                        const PlayerAttributes& a = *race.playerAtt;
                        const auto at = static_cast<std::size_t>(tick);
                        if (a.rightInputPath && at < a.rightInputPath->size()) {
                            right = (*a.rightInputPath)[at] == 1;
                            left = (*a.leftInputPath)[at] == 1;
                        }
                    }
                    break;
                case PlayerPolicy::Both:
                    right = left =
                        status >= RaceManager::STATUS_GO &&
                        static_cast<float>(tick) / TICKS_PER_SECOND >= options.bothReaction;
                    break;
                case PlayerPolicy::None:
                    break;
            }
        }
        setLegs(right, left);
    }

    void setLegs(bool right, bool left) {
        engine::Input& input = session->input();
        // The simulated player's thumbs on the on-screen leg controls.
        input.setOnScreenButtonHeld("R", right);
        input.setOnScreenButtonHeld("L", left);
    }

    void releaseLegs() { setLegs(false, false); }

    // ---- one race, its replay, and the hand-over to the next ----

    RaceSimRace run(bool reported) {
        RaceSimRace race;
        race.seed = nextSeed++;
        const auto start = Clock::now();
        session->world().random.seed(race.seed);

        engine::Ref<engine::GameObject> ghost;
        if (options.ghostOfLast) {
            ghost = ghostOfLastPlayer();
        }
        clearRacers();
        lastPlayerField = {};
        lastPlayerTime = -1.0f;

        gc().racers_backEnd.push_back(makePlayer());
        for (int k = 0; k < options.bots; ++k) {
            gc().racers_backEnd.push_back(gc().getRandomBot());
        }
        if (ghost) {
            gc().racers_backEnd.push_back(ghost);
        }
        race.racers = runThroughGame(RaceManager::VIEW_MODE_LIVE, true, race.ticks);
        race.simSeconds = static_cast<float>(race.ticks) / TICKS_PER_SECOND;
        race.wallMs = msSince(start);

        if (options.replay && reported) {
            const auto replayStart = Clock::now();
            race.replay = replay(race.racers);
            race.replayWallMs = msSince(replayStart);
        }
        // What the race queued (saves of the player's run, the camera modes) runs now, while
        // its racers still exist, as the screen transition after a race would.
        gc().doTasks();
        ++racesRun;
        return race;
    }

    /// The replay set-up of the game (every finisher saved, loaded back as a ghost in its
    /// lane), then the replay itself; racers reported with the roles they had live.
    std::vector<RaceSimRacer> replay(const std::vector<RaceSimRacer>& liveRacers) {
        // The live field racers go when the replay is set up: only whether the player
        // finished, and its time, carry over.
        const bool playerFinished = static_cast<bool>(lastPlayerField);
        const float keptTime = lastPlayerTime;
        gc().setupReplay();
        int ticks = 0;
        std::vector<RaceSimRacer> out = runThroughGame(RaceManager::VIEW_MODE_REPLAY, false, ticks);
        for (RaceSimRacer& r : out) {
            const auto same = std::find_if(liveRacers.begin(), liveRacers.end(),
                                           [&](const RaceSimRacer& l) { return l.lane == r.lane; });
            if (same != liveRacers.end()) {
                r.role = same->role;
                r.savedTime = same->finishTime.value_or(-1.0f);
            }
        }
        // The replay's field racers replaced the live ones; the live player's run lives on in
        // the replay's ghost of it.
        lastPlayerField = {};
        lastPlayerTime = keptTime;
        const int lane = playerLane(liveRacers);
        for (const Tracked& t : field) {
            if (playerFinished && t.out.lane == lane) {
                lastPlayerField = t.object;
            }
        }
        return out;
    }

    static int playerLane(const std::vector<RaceSimRacer>& racers) {
        for (const RaceSimRacer& r : racers) {
            if (r.role == "player")
                return r.lane;
        }
        return -1;
    }

    RaceSimRerun rerun(int raceEvent, const RacerData& data, int lane, const RunFrames& frames) {
        if (!isRaceEvent(raceEvent)) {
            throw std::invalid_argument("unknown race event");
        }
        if (lane < 1 || lane > RaceManager::MAX_RACERS) {
            throw std::invalid_argument(
                fmt::format("lane {} is not one of 1 to {}", lane, RaceManager::MAX_RACERS));
        }
        auto paths = PathsForEventRecord::decode(data.paths);
        if (!paths) {
            throw std::invalid_argument(paths.error());
        }
        if (paths->pathLength == 0) {
            throw std::invalid_argument("the recording holds no ticks");
        }
        if (frames.empty()) {
            throw std::invalid_argument("the run holds no frames");
        }
        const auto start = Clock::now();
        options.raceEvent = raceEvent;
        RaceSimRerun out;
        rerunFrom(data, paths.value(), lane, frames, out);
        out.wallMs = msSince(start);
        return out;
    }

    /// The rerun itself; false when the racer did not stand at the gun as its recording
    /// starts.
    bool rerunFrom(const RacerData& data, const PathsForEventRecord& paths, int lane,
                   const RunFrames& frames, RaceSimRerun& out) {
        session->world().random.seed(options.seed);
        clearRacers();
        lastPlayerField = {};
        lastPlayerTime = -1.0f;

        const std::string id(RERUN_ID);
        const std::string pathsAt = RacerStore::pathsKey(id, options.raceEvent);
        engine::PreferenceStore& prefs = session->prefs();
        prefs.setString(id, data.record);
        prefs.setString(pathsAt, data.paths);
        auto racer =
            gc().racerStore().loadRacer(id, options.raceEvent, PLAYER_BACK_END, false, false);
        prefs.deleteKey(id);
        prefs.deleteKey(pathsAt);
        if (!racer) {
            throw std::invalid_argument("the racer data does not load as a racer");
        }
        racer->setActive(false);
        racer->setParent(rm().RacersBackEndParent, false);
        racer->getComponent<PlayerAttributes>()->lane = lane;
        gc().racers_backEnd.push_back(racer);

        // The loop owes the physics steps what it owed at the run's gun, and keeps owing it
        // through the start (a step a frame), so the run's frames fall on the same steps.
        const std::int64_t step = engine::Time::FIXED_STEP_NS;
        const std::int64_t owed = session->world().loop.accumulatorNs();
        const std::int64_t sync = ((frames.startAccumulatorNs - owed) % step + step) % step;
        if (sync > 0) {
            session->runFrameNs(sync);
        }
        recorded = paths;
        replayFrames = &frames;
        nextFrame = 0;
        finishFrame = -1;
        framesOut = false;
        rerunStart = RerunStart{};
        int ticks = 0;
        std::vector<RaceSimRacer> racers;
        try {
            racers = runThroughGame(RaceManager::VIEW_MODE_LIVE, false, ticks);
        } catch (...) {
            recorded.reset();
            replayFrames = nullptr;
            throw;
        }
        recorded.reset();
        replayFrames = nullptr;
        if (finishFrame >= 0) {
            out.raceClock = clockAtFrame(frames, static_cast<std::size_t>(finishFrame));
        }
        const bool started = rerunStart.went && !rerunStart.missed;
        out.marksTicks = rerunStart.marksDone;
        out.setTicks = rerunStart.setTicks;
        out.startMatched = started;
        if (started && !racers.empty()) {
            out.racer = racers.front();
            const Tracked* player = field.empty() ? nullptr : &field.front();
            if (player && player->att) {
                PlayerAttributes& ran = *player->att;
                if (!out.racer.finishTime) {
                    ran.pathLength = std::min(ticks, static_cast<int>(ran.velMagPath->size()));
                }
                if (auto run = PathsForEventRecord::fromAttributes(ran)) {
                    out.run = std::move(run.value());
                }
            }
        }
        // The race's own saves and sends of the player's run go the way a finished race's
        // tasks go, so nothing is left queued for the next run.
        gc().doTasks();
        return started;
    }

    /// The race clock a run in `frames` reads in frame `finish`: every frame the clock
    /// counted before it, added up as the race adds them.
    static float clockAtFrame(const RunFrames& frames, std::size_t finish) {
        float clock = 0.0f;
        if (frames.startFrameNs >= 0) {
            clock += engine::Time::toSeconds(frames.startFrameNs);
        }
        for (std::size_t i = 0; i < finish && i < frames.frameNs.size(); ++i) {
            clock += engine::Time::toSeconds(frames.frameNs[i]);
        }
        return RaceManager::clockReading(clock);
    }

    /// A rerun's start: the game's countdown is held off, and the marks and the set last the
    /// physics steps they lasted in the run (its frames fell so); at the gun the racer must
    /// stand as the recording's first tick has it.
    void driveStart(RaceManager& race) {
        if (gc().countdownController) {
            gc().countdownController->cancelCountdown();
        }
        // Counted as the race counts them, so the steps are the run's whatever this sim saw.
        rerunStart.marksDone = race.marksSteps();
        rerunStart.setTicks = race.setSteps();
        if (race.raceStatus == RaceManager::STATUS_MARKS) {
            if (race.marksSteps() >= replayFrames->marksTicks) {
                race.raceStatus = RaceManager::STATUS_SET;
            }
        } else if (race.raceStatus == RaceManager::STATUS_SET) {
            if (race.setSteps() >= replayFrames->setTicks) {
                rerunStart.went = true;
                rerunStart.missed = !standsAsRecorded();
                if (!rerunStart.missed) {
                    gc().goRaceScreen();
                }
            }
        }
    }

    /// The racer's state as the recording's first tick would hold it.
    bool standsAsRecorded() const {
        if (field.empty() || !field.front().anim || !recorded) {
            return false;
        }
        const PlayerAnimationV2& runner = *field.front().anim;
        const glm::vec3 v = runner.rb ? runner.rb->velocity() : glm::vec3(0.0f);
        const glm::vec3 p = runner.object().transform().position();
        const auto same = [](float raced, float kept) { return asRecorded(raced) == kept; };
        return same(std::sqrt(v.x * v.x + 0.0f + v.z * v.z), recorded->velMagPath[0]) &&
               same(v.y, recorded->velPathY[0]) && same(p.y, recorded->posPathY[0]) &&
               same(p.z, recorded->posPathZ[0]);
    }

    void clearRacers() {
        GlobalController& g = gc();
        g.clearListAndObjects(g.racers);
        g.clearListAndObjects(g.racers_backEnd);
        g.clearListAndObjects(g.racers_backEnd_replay);
        field.clear();
        fieldObjects.clear();
    }
};

RaceSim::RaceSim(RaceSimOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

RaceSim::~RaceSim() = default;

RaceSimRace RaceSim::runRace() {
    if (impl_->options.ghostOfLast && impl_->racesRun == 0) {
        // The lead-in race whose player the first reported race has as its ghost.
        impl_->run(false);
        --impl_->nextSeed;
    }
    return impl_->run(true);
}

std::vector<RaceSimRace> RaceSim::runMany(int races) {
    std::vector<RaceSimRace> out;
    for (int k = 0; k < races; ++k) {
        out.push_back(runRace());
    }
    return out;
}

RaceSimRerun RaceSim::rerun(int raceEvent, const RacerData& data, int lane,
                            const RunFrames& frames) {
    return impl_->rerun(raceEvent, data, lane, frames);
}

engine::World& RaceSim::world() {
    return impl_->session->world();
}

GlobalController& RaceSim::gc() {
    return impl_->gc();
}

const std::vector<engine::Ref<engine::GameObject>>& RaceSim::fieldRacers() const {
    return impl_->fieldObjects;
}

// ---- output ----

namespace {

/// Three decimals are all the figures mean (a tick is 0.01 s, the race clock a millisecond).
double rounded(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

nlohmann::json racersJson(const std::vector<RaceSimRacer>& racers) {
    nlohmann::json list = nlohmann::json::array();
    for (const RaceSimRacer& r : racers) {
        nlohmann::json j;
        j["role"] = r.role;
        j["lane"] = r.lane;
        j["finish_time"] =
            r.finishTime ? nlohmann::json(rounded(*r.finishTime)) : nlohmann::json(nullptr);
        j["top_speed"] = rounded(r.topSpeed);
        j["min_energy"] = rounded(r.minEnergy);
        nlohmann::json splits = nlohmann::json::array();
        for (const float s : r.splits10m)
            splits.push_back(rounded(s));
        j["splits_10m"] = std::move(splits);
        j["reaction_time"] =
            r.reactionTime ? nlohmann::json(rounded(*r.reactionTime)) : nlohmann::json(nullptr);
        list.push_back(std::move(j));
    }
    return list;
}

std::string racerLine(const RaceSimRacer& r) {
    const std::string time = r.finishTime ? fmt::format("{:.2f} s", *r.finishTime) : "DNF";
    const std::string saved =
        r.savedTime >= 0.0f ? fmt::format("  (saved {:.2f} s)", r.savedTime) : "";
    return fmt::format(
        "  {:<6} lane {}  finish {:>8}  top speed {:5.2f}  lowest energy {:5.1f}{}\n", r.role,
        r.lane, time, r.topSpeed, r.minEnergy, saved);
}

}  // namespace

std::string raceSimJson(int raceEvent, const std::vector<RaceSimRace>& races) {
    nlohmann::json root;
    root["event"] = std::string(eventName(raceEvent));
    nlohmann::json list = nlohmann::json::array();
    for (const RaceSimRace& race : races) {
        nlohmann::json j;
        j["seed"] = race.seed;
        j["wall_ms"] = rounded(race.wallMs);
        j["sim_s"] = rounded(race.simSeconds);
        j["racers"] = racersJson(race.racers);
        if (!race.replay.empty()) {
            j["replay"] = racersJson(race.replay);
        }
        list.push_back(std::move(j));
    }
    root["races"] = std::move(list);
    return root.dump();
}

std::string raceSimText(int raceEvent, const std::vector<RaceSimRace>& races) {
    std::string out;
    for (const RaceSimRace& race : races) {
        out += fmt::format("{} seed {}: {:.2f} s raced in {:.1f} ms wall\n", eventName(raceEvent),
                           race.seed, race.simSeconds, race.wallMs);
        for (const RaceSimRacer& r : race.racers) {
            out += racerLine(r);
        }
        if (!race.replay.empty()) {
            out += fmt::format(" replay ({:.1f} ms wall):\n", race.replayWallMs);
            for (const RaceSimRacer& r : race.replay) {
                out += racerLine(r);
            }
        }
    }
    return out;
}

}  // namespace game
