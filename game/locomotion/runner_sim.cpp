/*
 * Runs whole sprint races without display or player and returns measured outcomes for each racer.
 * Construction builds the stadium, field and physics, then leaves the race waiting on its marks.
 * From there each frame moves the status from marks to set to go, while each physics step first
 * feeds controls to the racers and, once the bodies have moved, measures them. The race manager is
 * disabled and serves as the shared holder of the status, which frames write and steps read. Once
 * the race is judged over, further frames do nothing and the result stays as it was.
 */
#include "game/locomotion/runner_sim.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include <glm/geometric.hpp>

#include "engine/core/math3d.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/particle_system.h"
#include "engine/time/time.h"
#include "game/creator/clothing_manager.h"
#include "game/locomotion/bot_ai.h"
#include "game/locomotion/energy_meter_controller.h"
#include "game/locomotion/orientation_controller.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/locomotion/racer_foot_v2.h"
#include "game/race/race_manager.h"
#include "game/race/starting_block_controller.h"
#include "game/racer/player_attributes.h"
#include "game/scene/racer_factory.h"
#include "game/scene/stadium_builder.h"
#include "game/scene/track_layout.h"

namespace game {
namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is monotonic, so a change of the system time during a race cannot distort or
// negate the measured cost.
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

/// Lanes filled from the middle outwards, as the race set-up does.
constexpr int LANE_PREFERENCE[TrackLayout::LANE_COUNT] = {5, 4, 6, 3, 7, 2, 8, 1};
/// The race set-up's placement behind a start line: 0.13 back, L^0.3 up; blocks 1 back,
/// 0.22 up.
constexpr float RACER_BEHIND_LINE = 0.13f;
constexpr float BLOCK_BEHIND_LINE = 1.0f;
constexpr float BLOCK_ABOVE_LINE = 0.22f;

/// `d` wrapped into (-half, half].
float wrapSigned(float d, float period) {
    // With a period of 400, -398 becomes 2, so a step across the lap line counts as a small move
    // forward. The lower bound is excluded: -200 becomes 200. The period must be positive, because
    // a zero period would keep the second loop running forever.
    const float half = period * 0.5f;
    while (d > half) {
        d -= period;
    }
    while (d <= -half) {
        d += period;
    }
    return d;
}

}  // namespace

// Matches the whole text, case included; anything else, the empty string too, gives nullopt and
// leaves the error to the caller. The accepted words are those policyName returns, so the two must
// change together.
std::optional<PlayerPolicy> parsePlayerPolicy(const std::string& text) {
    if (text == "rhythm") {
        return PlayerPolicy::Rhythm;
    }
    if (text == "none") {
        return PlayerPolicy::None;
    }
    if (text == "both") {
        return PlayerPolicy::Both;
    }
    return std::nullopt;
}

const char* policyName(PlayerPolicy policy) {
    switch (policy) {
        case PlayerPolicy::Rhythm:
            return "rhythm";
        case PlayerPolicy::None:
            return "none";
        case PlayerPolicy::Both:
            return "both";
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer.
    return "?";
}

/// Runs the race in the physics step and the frame, as the race manager does in the game.
/// The simulator that owns the world this component lives in hands it the two stages.
class SimRaceDriver : public engine::Cloneable<SimRaceDriver> {
  public:
    // Both callbacks may be empty: they are tested before each call, since calling an empty
    // std::function throws. The simulator's lambdas capture its Impl pointer, so they depend on
    // the Impl staying at one address, which holding it by unique_ptr provides.
    std::function<void()> onPhysicsStep;
    std::function<void(float)> onFrame;
    void fixedUpdate() override {
        if (onPhysicsStep) {
            onPhysicsStep();
        }
    }
    void update() override {
        if (onFrame) {
            onFrame(time().deltaTime());
        }
    }
};

struct RunnerSim::Impl {
    struct Racer {
        engine::Ref<engine::GameObject> object;
        engine::Ref<PlayerAnimationV2> anim;
        engine::Ref<PlayerAttributes> att;
        engine::Ref<Bot_AI> bot;
        engine::Ref<OrientationController> oc;
        engine::Ref<EnergyMeterController> emc;
        engine::Ref<engine::RigidBody> rb;
        bool isPlayer = false;
        // Measurement along the lane line.
        float lap = 0.0f;
        // Lap position at the previous measurement; progress grows by the wrapped difference from
        // it, which lets a race of more than one lap add up.
        float lastLapPosition = 0.0f;
        float progress = 0.0f;
        bool done = false;
        // Side of the latest touchdown, 0 right and 1 left, as in the arrays below; -1 before the
        // first.
        int lastFoot = -1;
        int footTouchdowns[2] = {0, 0};
        int lastTouchTick[2] = {-1, -1};
        float strideSum = 0.0f;
        int strideCount = 0;
        int lastSegment = 0;
        RunnerOutcome outcome;
    };

    RunnerSimOptions options;
    // Members are destroyed in reverse order, so log and input are declared before the world,
    // whose services hold pointers to them.
    engine::Log log;
    engine::Input input;
    engine::World world;
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<RacerFactory> factory;
    Stadium stadium;
    engine::Ref<RaceManager> raceManager;
    std::vector<Racer> field;
    std::vector<engine::Ref<engine::GameObject>> racerObjects;

    float statusClock = 0.0f;  // game seconds since the marks
    float raceTime = 0.0f;     // race clock, frame time from the start
    // Physics steps begun since the go. It stays 0 through marks and set, and rises after the
    // controls of a step are handled, so the first racing step uses path entry 0 but is measured
    // as tick 1.
    int raceTick = 0;
    bool over = false;
    double setUpMs = 0.0;
    double raceMs = 0.0;

    explicit Impl(const RunnerSimOptions& o) : options(o), world(o.seed) {
        const auto t0 = Clock::now();
        world.services.log = &log;
        world.services.input = &input;
        buildScene();
        setUpMs = msSince(t0);
    }

    ~Impl() {
        // Racers and stadium go before the physics world they are part of.
        for (auto root : world.scene.roots()) {
            world.scene.destroy(root);
        }
        // Flushed explicitly, because the objects have to be gone before the next line deletes the
        // physics world.
        world.scene.flushDestroyed();
        physics.reset();
    }

    void buildScene() {
        // The driver is made first: its physics step runs before every racer's, as the race
        // manager's does in the game.
        auto managers = world.scene.createObject("Race Driver");
        auto driver = managers->addComponent<SimRaceDriver>();
        driver->onPhysicsStep = [this] { physicsStep(); };
        driver->onFrame = [this](float dt) { frameUpdate(dt); };
        raceManager = managers->addComponent<RaceManager>();
        raceManager->raceEvent = options.raceEvent;
        raceManager->viewMode = RaceManager::VIEW_MODE_LIVE;
        // Stays inactive until the whole field is placed; physicsStep ignores this status.
        raceManager->raceStatus = RaceManager::STATUS_INACTIVE;
        // The simulator runs the race itself (without the shell the manager's own loop leans
        // on): the manager only holds the race's state that the racers read.
        raceManager->setEnabled(false);

        physics = std::make_unique<engine::PhysicsWorld>(world.scene);
        physics->attachTo(world.loop);
        // The step has read the legs; then each racer is measured where it now is.
        world.loop.addHook(engine::FrameHook::PhysicsStep, [this] {
            input.physicsStepDone();
            afterPhysicsStep();
        });

        stadium = StadiumBuilder(world.scene).build();
        // Only the blocks of the lanes in use stand on the track.
        for (const auto& blocks : stadium.startingBlocks) {
            for (const auto& block : blocks) {
                if (block) {
                    block->setActive(false);
                }
            }
        }
        factory = std::make_unique<RacerFactory>(world.scene);
        auto wardrobe = managers->addComponent<ClothingManager>();
        wardrobe->buildCatalogue();
        factory->setClothingManager(wardrobe);
        auto fieldParent = world.scene.createObject("Racers (Field)");

        // The player takes one of the lanes, not an extra one: with 8 lanes, 8 bots and a player
        // give a count of 8, hence 7 bots. A negative bot number counts as 0.
        const int botCount = std::clamp(options.bots, 0, TrackLayout::LANE_COUNT);
        const int count =
            std::min(botCount + (options.withPlayer ? 1 : 0), TrackLayout::LANE_COUNT);
        for (int i = 0; i < count; ++i) {
            const bool player = options.withPlayer && i == 0;
            field.push_back(makeRacer(player, fieldParent));
        }
        // Lanes are dealt after the whole field exists, since the number of racers decides which
        // lanes are in the pool.
        assignLanes();
        for (Racer& r : field) {
            racerObjects.push_back(r.object);
        }
        // Nothing draws these runners: the particle effects would only cost time (they draw
        // their own random numbers, so the run never notices).
        for (const auto& particles : world.scene.findComponents<engine::ParticleSystem>())
            particles->setEnabled(false);
        raceManager->raceStatus = RaceManager::STATUS_MARKS;
    }

    // Prepares one racer up to standing in its blocks, though without a lane yet. The object is
    // made inactive so that paths, stats and looks are in its attributes before it is activated,
    // and the runner's init comes after that because it copies the stats from those attributes.
    Racer makeRacer(bool player, engine::Ref<engine::GameObject> parent) {
        Racer r;
        r.isPlayer = player;
        r.object = factory->makeInactiveRacer(parent);
        r.object->setTag(player ? "Player" : "Bot");
        r.att = r.object->getComponent<PlayerAttributes>();
        r.anim = r.object->getComponent<PlayerAnimationV2>();
        r.bot = r.object->getComponent<Bot_AI>();
        r.oc = r.object->getComponent<OrientationController>();
        r.emc = r.object->getComponent<EnergyMeterController>();
        r.rb = r.object->getComponent<engine::RigidBody>();
        PlayerAttributes& a = *r.att;
        a.setPaths(PlayerAttributes::DEFAULT_PATH_LENGTH);
        if (player) {
            a.setStats(PlayerAttributes::DEFAULT);
        } else {
            a.pathLength = PlayerAttributes::DEFAULT_PATH_LENGTH;
            a.setClothing(PlayerAttributes::RANDOM);
            a.setBodyProportions(PlayerAttributes::RANDOM);
            a.setStats(PlayerAttributes::RANDOM);
        }
        a.setAnimations(PlayerAttributes::RANDOM);
        r.object->setActive(true);

        r.rb->setVelocity(glm::vec3(0.0f));
        a.isRacing = false;
        PlayerAnimationV2& anim = *r.anim;
        anim.raceManager = raceManager;
        anim.init(options.raceEvent);
        anim.mode = PlayerAnimationV2::Set;
        anim.finished = false;
        anim.energy = 100.0f;
        anim.launchFlag = false;

        r.bot->raceManager = raceManager;
        // Captures the simulator rather than the local r, which ceases to exist once the racer has
        // been stored in the field.
        r.bot->raceClock = [this] { return raceTime; };
        if (player) {
            if (anim.marker) {
                anim.marker->setActive(true);
            }
            if (anim.hudIndicatorT) {
                anim.hudIndicatorT->transform().translate(engine::VEC_UP, engine::Space::World);
            }
            r.emc->adjustForEnergyLevel(100.0f);
            // Only this policy runs the bot AI on the player's racer, so only it needs the phases
            // prepared.
            if (options.policy == PlayerPolicy::Rhythm) {
                r.bot->initPhases(1.0f);
            }
        } else {
            r.bot->init(options.difficulty);
            // Repeated after the bot's own set-up, so that the runner works from the attributes as
            // they stand then and not from the copy taken earlier.
            anim.init(options.raceEvent);
        }
        r.outcome.role = player ? "player" : "bot";
        return r;
    }

    // Deals each racer a random lane from the first field.size() preferences, without repeats.
    // Three racers share the pool 5, 4, 6; a draw of k = 1 gives lane 4 and leaves 5 and 6. The
    // field must not exceed the number of lanes, which the count in buildScene ensures. The draws
    // come from the seeded world generator, so adding or removing one shifts the later draws of a
    // seed.
    void assignLanes() {
        std::vector<int> lanes(LANE_PREFERENCE, LANE_PREFERENCE + field.size());
        const int event = options.raceEvent;
        for (Racer& r : field) {
            const int k = world.random.range(0, static_cast<int>(lanes.size()));
            r.att->lane = lanes[static_cast<std::size_t>(k)];
            lanes.erase(lanes.begin() + k);
            place(r, event);
        }
    }

    // Puts a racer and its block at the start line, then sets up lane following and measurement.
    // The order matters: the lane radius and the starting progress are both taken from the
    // position set first.
    void place(Racer& r, int event) {
        const int L = r.att->lane;
        const auto lane = static_cast<std::size_t>(L - 1);
        const engine::Transform& line = stadium.startingLines[event][lane]->transform();
        const glm::vec3 up = engine::VEC_UP;
        // Lanes count from 1 but the arrays from 0. The height grows with the lane: 1.0 in lane 1,
        // about 1.87 in lane 8.
        r.rb->setPosition(line.position() - RACER_BEHIND_LINE * line.forward() +
                          std::pow(static_cast<float>(L), 0.3f) * up);

        auto block = stadium.startingBlocks[event][lane];
        block->setActive(true);
        auto blockCollider = block->getComponent<engine::BoxCollider>();
        // The feet start against the block, so their contacts with it are switched off; otherwise
        // it could push the racer before the launch.
        for (auto foot : {r.anim->rightFootScript, r.anim->leftFootScript}) {
            physics->ignoreCollision(blockCollider, foot->bc);
        }
        auto blockRb = block->getComponent<engine::RigidBody>();
        if (blockRb) {
            blockRb->setPosition(line.position() - BLOCK_BEHIND_LINE * line.forward() +
                                 BLOCK_ABOVE_LINE * up);
            blockRb->setRotation(line.rotation());
            blockRb->setVelocity(glm::vec3(0.0f));
        }
        auto controller = block->getComponent<StartingBlockController>();
        if (controller) {
            controller->startRoutine(
                StartingBlockController::setBlockPedals(block, r.object, raceManager));
            // The lane argument is unused because the hook already holds its own block's
            // controller. The ref is tested again at the launch, which comes long after this
            // set-up.
            r.anim->blockLaunchHook = [controller](int) {
                if (controller) {
                    controller->addLaunchForce();
                }
            };
        }

        OrientationController& oc = *r.oc;
        oc.sphere1 = stadium.curve1_sphere;
        oc.sphere2 = stadium.curve2_sphere;
        // Preset to bend 1 even for a start elsewhere: the classification handles a straight only
        // when it has a centre to clear, so a null here would leave the segment unset. On the 60m
        // and 100m, which skip the classification, this is the centre the radius is measured from.
        oc.sphere = stadium.curve1_sphere;
        if (event != RACE_EVENT_100M && event != RACE_EVENT_60M) {
            oc.updateOrientation(false);
        }
        // Must follow the classification. While the radius is still 0 a racer on a straight is not
        // snapped to a lane line; measured earlier, the radius could come from the wrong bend.
        oc.initRotations();

        r.lap = TrackLayout::lapLength(L);
        r.lastLapPosition = TrackLayout::lapPosition(L, r.object->transform().position());
        // A racer standing behind the line starts slightly negative: with the start at 0 on a 400
        // lap, position 399.87 gives -0.13 and not almost a full lap.
        r.progress = wrapSigned(r.lastLapPosition - TrackLayout::startLapPosition(event, L), r.lap);
        // Taken from the layout because the controller has not classified every event at this
        // point. watchBends compares it with the controller's segment constants, so both must
        // number the segments alike.
        r.lastSegment = TrackLayout::segmentAt(r.object->transform().position());
        r.outcome.lane = L;
    }

    // ---- the race, per physics step (before the racers' own steps) ----
    void physicsStep() {
        const int status = raceManager->raceStatus;
        // Relies on the inactive status ranking above the ones of a running race.
        if (status >= RaceManager::STATUS_INACTIVE) {
            return;
        }
        setRacerModes(status);
        if (status > RaceManager::STATUS_MARKS) {
            manageRace();
        }
        if (status >= RaceManager::STATUS_GO) {
            // Counted after manageRace, so the AI, the input reading and its application all see
            // the same tick within a step.
            ++raceTick;
        }
    }

    void setRacerModes(int status) {
        for (Racer& r : field) {
            if (status == RaceManager::STATUS_MARKS) {
                r.anim->upInSet = false;
            } else if (status == RaceManager::STATUS_SET) {
                r.anim->upInSet = true;
            } else if (status == RaceManager::STATUS_GO) {
                r.att->isRacing = true;
            }
        }
    }

    // For each racer the source of its controls runs first, then readInput takes them over and
    // applyInput acts on them; another order would act on the previous step's controls. This also
    // runs during set, where the tick is still 0.
    void manageRace() {
        for (Racer& r : field) {
            if (r.isPlayer) {
                playerControls(r);
                r.anim->readInput(raceTick);
                r.anim->applyInput(raceTick);
            }
        }
        for (Racer& r : field) {
            if (!r.isPlayer) {
                r.bot->runAI(raceTick);
                r.anim->readInput(raceTick);
                r.anim->applyInput(raceTick);
            }
        }
    }

    /// The player's thumbs: the policy holds or lets go of the two on-screen legs.
    void playerControls(Racer& r) {
        bool right = false, left = false;
        switch (options.policy) {
            case PlayerPolicy::Rhythm: {
                r.bot->runAI(raceTick);
                const auto at = static_cast<std::size_t>(raceTick);
                // Beyond the end of the recorded path both legs are released. Only the right
                // path's length is tested, so the left one must be at least as long.
                if (at < r.att->rightInputPath->size()) {
                    right = (*r.att->rightInputPath)[at] == 1;
                    left = (*r.att->leftInputPath)[at] == 1;
                }
                break;
            }
            case PlayerPolicy::Both:
                // raceTime advances once per frame, so the reaction takes effect at the first
                // physics step after the frame that reaches it.
                right = left = raceManager->raceStatus >= RaceManager::STATUS_GO &&
                               raceTime >= options.bothReaction;
                break;
            case PlayerPolicy::None:
                break;
        }
        // The simulated player's thumbs on the on-screen leg controls.
        input.setOnScreenButtonHeld("R", right);
        input.setOnScreenButtonHeld("L", left);
    }

    // ---- measuring, after each physics step ----
    void afterPhysicsStep() {
        // Called from the marks onwards, with tick 0 until the go, and no more once the race is
        // over.
        if (options.onStep && !over) {
            options.onStep(raceTick);
        }
        if (raceManager->raceStatus < RaceManager::STATUS_GO || over) {
            return;
        }
        const float distance = TrackLayout::eventDistance(options.raceEvent);
        for (Racer& r : field) {
            // A finisher's outcome is frozen here, so slowing down after the line cannot alter its
            // figures.
            if (r.done) {
                continue;
            }
            measure(r, distance);
        }
    }

    // Adds one step to a racer's outcome. Progress follows the lane line, so drifting sideways
    // does not by itself count as distance.
    void measure(Racer& r, float distance) {
        const int L = r.att->lane;
        const glm::vec3 p = r.object->transform().position();
        const float u = TrackLayout::lapPosition(L, p);
        const float before = r.progress;
        // Wrapping keeps the lap line from showing as a jump: from 399.95 to 0.05 on a 400 lap
        // adds 0.10.
        r.progress += wrapSigned(u - r.lastLapPosition, r.lap);
        r.lastLapPosition = u;

        RunnerOutcome& o = r.outcome;
        const glm::vec3 v = r.rb->velocity();
        o.topSpeed = std::max(o.topSpeed, std::sqrt(v.x * v.x + v.z * v.z));
        o.minEnergy = std::min(o.minEnergy, r.anim->energy);
        // Negative means no sweat seen yet, so only the energy at the first sighting is kept.
        if (o.sweatEnergy < 0.0f && r.emc->sweatFlag) {
            o.sweatEnergy = r.emc->energy;
        }
        // The crouch in the blocks is left out, as it would widen the range of running angles.
        if (r.anim->mode == PlayerAnimationV2::Run) {
            o.torsoMin = std::min(o.torsoMin, r.anim->torsoAngle);
            o.torsoMax = std::max(o.torsoMax, r.anim->torsoAngle);
        }
        countFeet(r);
        watchBends(r, p);

        if (r.progress >= distance) {
            // Fraction of this step at which the line was crossed. For a distance of 100, going
            // from 99.95 to 100.05 in tick 1000 gives f = 0.5 and a time of (999 + 0.5) × 0.01 =
            // 9.995 s. The 0.01 is the physics step in seconds and has to match the loop's.
            // Without forward movement f is 1, which avoids a division by zero.
            const float f =
                r.progress > before ? (distance - before) / (r.progress - before) : 1.0f;
            o.finishTick = raceTick;
            o.finishTime = (static_cast<float>(raceTick - 1) + std::clamp(f, 0.0f, 1.0f)) * 0.01f;
            r.done = true;
            r.anim->finished = true;
        }
    }

    // Compares each foot's running total with the count already handled. Landings right, left,
    // left, right make four touchdowns but two alternations, so a hopping runner shows up as a low
    // share.
    void countFeet(Racer& r) {
        RunnerOutcome& o = r.outcome;
        const RacerFootV2* feet[2] = {r.anim->rightFootScript.get(), r.anim->leftFootScript.get()};
        for (int side = 0; side < 2; ++side) {
            const RacerFootV2& foot = *feet[side];
            if (foot.groundContact) {
                ++o.contactSteps[side];
            }
            while (r.footTouchdowns[side] < foot.touchdowns) {
                ++r.footTouchdowns[side];
                ++o.touchdowns;
                if (r.lastFoot >= 0 && r.lastFoot != side) {
                    ++o.alternations;
                }
                r.lastFoot = side;
                if (r.lastTouchTick[side] >= 0) {
                    // A stride runs between two landings of the same foot: ticks 120 and 165 give
                    // 0.45 s.
                    r.strideSum += static_cast<float>(raceTick - r.lastTouchTick[side]) * 0.01f;
                    ++r.strideCount;
                    o.meanStrideSeconds = r.strideSum / static_cast<float>(r.strideCount);
                }
                r.lastTouchTick[side] = raceTick;
            }
        }
    }

    void watchBends(Racer& r, glm::vec3 p) {
        RunnerOutcome& o = r.outcome;
        const OrientationController& oc = *r.oc;
        const int segment = oc.trackSegment;
        if (oc.sphere && (segment == OrientationController::SEGMENT_BEND_1 ||
                          segment == OrientationController::SEGMENT_BEND_2)) {
            const glm::vec3 c = oc.sphere->transform().position();
            const float d = std::sqrt((p.x - c.x) * (p.x - c.x) + (p.z - c.z) * (p.z - c.z));
            // Positive is outside the lane radius, negative inside: 40.6 from the centre with a
            // radius of 40 gives 0.6. The two extremes are kept apart so that one cannot hide the
            // other.
            const float off = d - oc.distance;
            o.bendOutside = std::max(o.bendOutside, off);
            o.bendInside = std::min(o.bendInside, off);
        }
        const bool wasBend = r.lastSegment == OrientationController::SEGMENT_BEND_1 ||
                             r.lastSegment == OrientationController::SEGMENT_BEND_2;
        const bool onStraight = segment == OrientationController::SEGMENT_BACK_STRAIGHT ||
                                segment == OrientationController::SEGMENT_HOME_STRAIGHT;
        if (wasBend && onStraight) {
            ++o.bendExits;
            // The same lane line adjustForStraight computes, so the offset shows how far the racer
            // is from it in the step the exit is noticed. With a centre x of 0 and a radius of 40,
            // x = -39.8 gives a line at -40 and an offset of 0.2. The largest exit is kept.
            const float laneX = oc.sphere1_x + (p.x > oc.sphere1_x ? oc.distance : -oc.distance);
            o.exitOffset = std::max(o.exitOffset, std::abs(p.x - laneX));
        }
        r.lastSegment = segment;
    }

    // ---- the frame ----
    void frameUpdate(float dt) {
        statusClock += dt;
        // A reference, so the assignments below change the manager's status, which the racers and
        // the physics steps read.
        int& status = raceManager->raceStatus;
        // Tested before the status can change, so the frame that gives the go adds nothing and the
        // race clock starts at 0. The else-if below likewise limits a frame to one status change,
        // however long it is.
        if (status >= RaceManager::STATUS_GO && status < RaceManager::STATUS_FINISHED) {
            raceTime += dt;
        }
        if (status == RaceManager::STATUS_MARKS && statusClock >= options.marksSeconds) {
            status = RaceManager::STATUS_SET;
        } else if (status == RaceManager::STATUS_SET &&
                   statusClock >= options.marksSeconds + options.setSeconds) {
            status = RaceManager::STATUS_GO;
        }
        if (status >= RaceManager::STATUS_GO) {
            checkOver();
        }
    }

    // A racer is decided when it has finished, or when it is still not running at noStartLimit, as
    // happens if its controls are never pressed. One that started but cannot finish holds the race
    // open until timeLimit. An empty field is over at the first check.
    void checkOver() {
        bool allDecided = true;
        for (const Racer& r : field) {
            const bool neverStarted =
                r.anim->mode != PlayerAnimationV2::Run && raceTime >= options.noStartLimit;
            if (!r.done && !neverStarted) {
                allDecided = false;
            }
        }
        if (allDecided || raceTime >= options.timeLimit) {
            over = true;
        }
    }

    // May be called in mid-race: unfinished racers then carry their figures so far. simSeconds is
    // the frame-based race clock, while ticks counts physics steps.
    SimRaceResult result() const {
        SimRaceResult res;
        res.seed = options.seed;
        res.raceEvent = options.raceEvent;
        res.wallMs = setUpMs + raceMs;
        res.raceWallMs = raceMs;
        res.simSeconds = raceTime;
        res.ticks = raceTick;
        for (const Racer& r : field) {
            res.racers.push_back(r.outcome);
        }
        return res;
    }

    bool runFrame() {
        // The frame that ends the race already returns false, and later calls return here without
        // moving the world or adding to the wall time.
        if (over) {
            return false;
        }
        const auto t0 = Clock::now();
        world.runFrame(options.frameDt);
        raceMs += msSince(t0);
        return !over;
    }
};

RunnerSim::RunnerSim(const RunnerSimOptions& options) : impl_(std::make_unique<Impl>(options)) {}

RunnerSim::~RunnerSim() = default;

// Continues from wherever runFrame left the race; called on a finished one it just returns the
// result again.
SimRaceResult RunnerSim::run() {
    while (impl_->runFrame()) {
    }
    return impl_->result();
}

bool RunnerSim::runFrame() {
    return impl_->runFrame();
}

SimRaceResult RunnerSim::result() const {
    return impl_->result();
}

engine::World& RunnerSim::world() {
    return impl_->world;
}

// The player, if there is one, comes first. The reference is valid only as long as the simulator
// lives.
const std::vector<engine::Ref<engine::GameObject>>& RunnerSim::racers() const {
    return impl_->racerObjects;
}

int RunnerSim::raceStatus() const {
    return impl_->raceManager->raceStatus;
}

int RunnerSim::raceTick() const {
    return impl_->raceTick;
}

float RunnerSim::raceTime() const {
    return impl_->raceTime;
}

// Runs the races one after another, each in a fresh world that is destroyed before the next is
// built. Seeds count up from the given one: 7 with three races gives 7, 8, 9, so a single race can
// be repeated by its own seed. A count of zero or less returns an empty list.
std::vector<SimRaceResult> RunnerSim::runMany(RunnerSimOptions options, int races) {
    std::vector<SimRaceResult> out;
    const std::uint32_t first = options.seed;
    for (int i = 0; i < races; ++i) {
        options.seed = first + static_cast<std::uint32_t>(i);
        RunnerSim sim(options);
        out.push_back(sim.run());
    }
    return out;
}

}  // namespace game
