// RaceManager's set-up of a race: field racers cloned from the back-end racers, lanes,
// positions, starting blocks and bots.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/services.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/time/time.h"
#include "game/locomotion/bot_ai.h"
#include "game/locomotion/energy_meter_controller.h"
#include "game/locomotion/orientation_controller.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/locomotion/racer_foot_v2.h"
#include "game/locomotion/timer_controller.h"
#include "game/race/checkpoint_controller.h"
#include "game/race/finish_line_controller.h"
#include "game/race/race_manager.h"
#include "game/race/splits_controller.h"
#include "game/race/starting_block_controller.h"
#include "game/racer/player_attributes.h"
#include "game/shell/global_controller.h"
#include "game/ui/tips_manager.h"

namespace game {

namespace {

// Placement at a lane's starting-line marker, along its forward and the world up.
constexpr float RACER_BEHIND_LINE = 0.13f;
// The lane number raised to this power is the racer's height above the marker: lane 1 starts 1
// unit up, lane 8 about 1.87.
constexpr float RACER_HEIGHT_EXPONENT = 0.3f;
constexpr float BLOCK_BEHIND_LINE = 1.0f;
constexpr float BLOCK_ABOVE_LINE = 0.22f;
constexpr float FULL_ENERGY = 100.0f;

// What turns the player's best time into a bot difficulty: the reference time divided by that
// best, with base as the floor.
struct EventDifficulty {
    float base;
    float referenceTime;
};

// Indexed by event number, so the rows must keep the order of the marker and block tables in
// setupRace: 60m, 100m, 200m, 400m.
constexpr EventDifficulty EVENT_DIFFICULTY[RACE_EVENT_COUNT] = {
    {0.85f, 6.45f}, {0.65f, 9.8f}, {0.7f, 19.8f}, {0.825f, 44.0f}};

// Matches the start of the tag only, so text after the prefix does not matter.
bool tagStartsWith(const engine::GameObject& racer, std::string_view prefix) {
    return std::string_view(racer.tag()).starts_with(prefix);
}

/// A back-end tag's first word: "Bot (Back End)" -> "Bot".
std::string fieldTag(const std::string& backEndTag) {
    // A tag without a space comes back whole, since find then returns npos.
    return backEndTag.substr(0, backEndTag.find(' '));
}

// A null object gives a null Ref, so callers need to test only the component they get.
template <class T>
engine::Ref<T> componentOf(const engine::Ref<engine::GameObject>& object) {
    return object ? object->getComponent<T>() : engine::Ref<T>();
}

}  // namespace

// The ratio is held between the event's base and 1. In the 100m a best of 12.25 s gives 9.8 /
// 12.25 = 0.8, a best of 9 s gives 1.09 and is cut to 1, and a best of 20 s gives 0.49, so the
// base of 0.65 is returned.
float RaceManager::calculateDifficulty(int event, float time) {
    // An event outside the table gets zeros, so any positive time then yields difficulty 0.
    const EventDifficulty d = isRaceEvent(event) ? EVENT_DIFFICULTY[static_cast<std::size_t>(event)]
                                                 : EventDifficulty{0.0f, 0.0f};
    const float r = d.referenceTime / time;
    // With no best time the caller may pass the largest float; the ratio is then almost zero and
    // the base applies.
    if (r > 0.0f && r > d.base)
        return std::min(r, 1.0f);
    return d.base;
}

// The bot and ghost counts double as the next free slot in the role arrays, so they must be zero
// before addFieldRacer fills a new field.
void RaceManager::resetCounts() {
    racerCount = playerCount = botCount = ghostCount = 0;
    racersFinished = 0;
}

// Caches the watched racer's components for the race loop. A null racer clears them all, and a
// component the racer lacks stays null, so users test each one.
void RaceManager::setPlayer(engine::Ref<engine::GameObject> racer) {
    player = racer;
    playerAtt = componentOf<PlayerAttributes>(racer);
    playerAnim = componentOf<PlayerAnimationV2>(racer);
    playerTc = componentOf<TimerController>(racer);
    playerEmc = componentOf<EnergyMeterController>(racer);
    playerRb = componentOf<engine::RigidBody>(racer);
}

// Clears the last race, clones the field, picks the event's markers and blocks, then deals lanes
// and places everyone. The result keeps the order of the back-end racers; the order by lane is
// held separately in racers_laneOrder.
RaceManager::RacerList RaceManager::setupRace(const RacerList& backEndRacers, int event, int mode,
                                              bool newLanes) {
    racers_backEnd = backEndRacers;
    if (racers_backEnd.size() > static_cast<std::size_t>(MAX_RACERS)) {
        // Eight lanes and eight slots per role: the racers beyond them are left out.
        if (engine::Log* log = services().log)
            log->error("setupRace: {} racers for {} lanes; the last ones are left out",
                       racers_backEnd.size(), MAX_RACERS);
        // addFieldRacer indexes the role slots by count without a check, so this cut is what keeps
        // it within the arrays.
        racers_backEnd.resize(static_cast<std::size_t>(MAX_RACERS));
    }
    racers.clear();
    bots.clear();
    ghosts.clear();
    fStart = raceStarted = false;
    raceTime = 0.0f;
    raceTick = 0;
    // A negative frame means the racers have not been sent off; recordPlayerFrame records nothing
    // until setOffRacers stores the real frame.
    goFrame_ = -1;
    marksSteps_ = setSteps_ = 0;
    playerCrossed_ = playerFramesDone_ = false;
    speedometerFailureLogged_ = false;
    cancelSaveGhost = playerFinished = racerPB = userPB = playerWR = false;
    raceEvent = event;
    viewMode = mode;
    userPB_time = gc ? gc->getUserPB(raceEvent) : std::numeric_limits<float>::max();
    resetCounts();
    player = {};
    // Drops the component Refs along with the racer, so the race loop cannot go on driving the
    // last race's runner if this field has no player.
    setPlayer({});
    botAtts = {};
    botAnims = {};
    botRbs = {};
    botTcs = {};
    botEmcs = {};
    botAIs = {};
    ghostAtts = {};
    ghostAnims = {};
    ghostRbs = {};
    ghostTcs = {};
    ghostEmcs = {};

    // Named before the result sheet's header is written: its routine may write it at once.
    if (isRaceEvent(raceEvent))
        raceEvent_string = std::string(eventName(raceEvent));
    // Must run before the field is added, because addFieldRacer hands botDifficulty to each bot as
    // it is cloned. A replay skips this, leaving botDifficulty as it was.
    if (viewMode == VIEW_MODE_LIVE) {
        startRoutine(setResultSheetHeader());
        player_backEnd = {};
        for (const auto& racer : racers_backEnd) {
            // The first match decides: its event best sets the difficulty for all bots and the
            // search stops.
            if (racer && tagStartsWith(*racer, "Player (Back End)")) {
                player_backEnd = racer;
                const float best =
                    gc ? gc->getUserPB(raceEvent) : std::numeric_limits<float>::max();
                botDifficulty = calculateDifficulty(raceEvent, best);
                break;
            }
        }
        if (cameraButton)
            cameraButton->setActive(false);
    } else if (cameraButton) {
        cameraButton->setActive(true);
    }

    for (const auto& backEnd : racers_backEnd)
        addFieldRacer(backEnd);

    // Both tables are indexed by raceEvent, so their order must follow the event numbers.
    const RacerList* lines[RACE_EVENT_COUNT] = {&startingLines_60m, &startingLines_100m,
                                                &startingLines_200m, &startingLines_400m};
    const RacerList* blocks[RACE_EVENT_COUNT] = {&startingBlocks_60m, &startingBlocks_100m,
                                                 &startingBlocks_200m, &startingBlocks_400m};
    if (isRaceEvent(raceEvent)) {
        startingLines_current = *lines[raceEvent];
        startingBlocks_current = *blocks[raceEvent];
    }

    // A replay watches the racer at gc's playerIndex, counted in field order, not lane order.
    // setPlayer replaces whatever the tags chose while the field was added.
    if (viewMode == VIEW_MODE_REPLAY) {
        const int index = gc ? gc->playerIndex : 0;
        if (index >= 0 && static_cast<std::size_t>(index) < racers.size()) {
            setPlayer(racers[static_cast<std::size_t>(index)]);
            if (player) {
                markWatchedRacer(*player);
                if (playerAnim && playerAnim->hudIndicatorRenderer &&
                    playerAnim->hudIndicatorMat_player) {
                    playerAnim->hudIndicatorRenderer->material = playerAnim->hudIndicatorMat_player;
                }
            }
        } else if (engine::Log* log = services().log) {
            log->error("setupRace: replay has no racer {} of {}", index, racers.size());
        }
        // The slowed marks phase lasts until setRacerModes changes the scale at "set" and restores
        // 1 at "go".
        time().setTimeScale(REPLAY_MARKS_TIME_SCALE);
    }

    // Has to come before assignLanes: placeInLane switches on the block of each lane it fills, and
    // hiding afterwards would remove those too.
    hideStartingBlocks();
    assignLanes(racers, newLanes);

    // Read only now, since assignLanes may just have dealt the player a new lane.
    if (viewMode == VIEW_MODE_LIVE && playerAtt)
        playerLane = playerAtt->lane;
    racers_laneOrder = racers;
    // Sorts a copy, so racers keeps the order playerIndex refers to. Racers without attributes
    // count as lane 0 and come first; equal lanes keep their field order.
    std::stable_sort(
        racers_laneOrder.begin(), racers_laneOrder.end(),
        [](const engine::Ref<engine::GameObject>& a, const engine::Ref<engine::GameObject>& b) {
            const auto la = componentOf<PlayerAttributes>(a);
            const auto lb = componentOf<PlayerAttributes>(b);
            return (la ? la->lane : 0) < (lb ? lb->lane : 0);
        });

    if (finishLineController)
        finishLineController->init();
    // The watched racer is settled by this point, from its tag or from the replay index, so the
    // splits and checkpoint controllers get this race's player.
    if (splitsController)
        splitsController->init(raceEvent, player);
    if (checkpointController)
        checkpointController->player = player;

    minutes = seconds = milliseconds = 0;
    // With this status fixedUpdate counts marks steps, and manageRace stays idle until the status
    // moves past it.
    raceStatus = STATUS_MARKS;
    checkTipsConditions();

    // The camera keys step through the lane order from this index, so it starts at the watched
    // racer, or at 0 when there is none.
    const auto watched = std::find(racers_laneOrder.begin(), racers_laneOrder.end(), player);
    focusIndex = watched == racers_laneOrder.end()
                     ? 0
                     : static_cast<int>(watched - racers_laneOrder.begin());
    return racers;
}

// Clones one back-end racer into the field, wires its components to this race and files it by tag
// in the player, bot or ghost slots. A null racer is logged and not counted.
void RaceManager::addFieldRacer(const engine::Ref<engine::GameObject>& backEnd) {
    if (!backEnd) {
        if (engine::Log* log = services().log)
            log->error("setupRace: a back-end racer no longer exists");
        return;
    }
    backEnd->setActive(false);
    const engine::Ref<engine::GameObject> racer = scene().instantiate(backEnd, RacersFieldParent);
    // The role branches below compare whole tags, so "Player (Back End)" must become "Player"
    // first.
    racer->setTag(fieldTag(backEnd->tag()));
    racer->setActive(true);

    // These members hold just the racer being added and are overwritten by the next call; the role
    // slots keep the lasting Refs.
    att = racer->getComponent<PlayerAttributes>();
    anim = racer->getComponent<PlayerAnimationV2>();
    rb = racer->getComponent<engine::RigidBody>();
    tc = racer->getComponent<TimerController>();
    emc = racer->getComponent<EnergyMeterController>();
    if (rb)
        rb->setVelocity(glm::vec3(0.0f));

    if (att) {
        const auto backEndAtt = backEnd->getComponent<PlayerAttributes>();
        att->setPaths(PlayerAttributes::DEFAULT_PATH_LENGTH);
        if (backEndAtt) {
            att->copyAttributesFromOther(*backEndAtt, "all");
            // A field racer keeps its back-end racer's name, which the full copy resets.
            att->racerName = backEndAtt->racerName;
        }
        att->isRacing = false;
    }
    if (anim) {
        anim->globalController = gc;
        anim->raceManager = selfRef<RaceManager>();
        wireRunnerHooks(*anim);
        anim->init(raceEvent);
        anim->mode = PlayerAnimationV2::Set;
        anim->finished = false;
        anim->energy = FULL_ENERGY;
        anim->launchFlag = false;
    }
    if (tc) {
        tc->attributes = att;
        tc->animation = anim;
        // The orientation controller is looked up through the animation's object, so a racer
        // without an animation gets none.
        tc->oc = anim ? anim->object().getComponent<OrientationController>()
                      : engine::Ref<OrientationController>();
        tc->finishLine = finishLine;
    }
    // Counts every cloned racer whatever its tag; manageRace ends the race once racersFinished
    // reaches this number.
    racerCount += 1;

    if (racer->tag() == "Player") {
        setPlayer(racer);
        playerCount += 1;
        markWatchedRacer(*racer);
    } else if (racer->tag() == "Bot") {
        const auto botAI = racer->getComponent<Bot_AI>();
        if (botAI) {
            botAI->raceManager = selfRef<RaceManager>();
            botAI->init(botDifficulty);
        }
        if (anim)
            anim->init(raceEvent);
        bots.push_back(racer);
        // The same index is used in every bot array, and missing components are stored as null, so
        // slot k means one bot throughout manageRace. Ghosts below work alike.
        const auto k = static_cast<std::size_t>(botCount);
        botAtts[k] = att;
        botAnims[k] = anim;
        botRbs[k] = rb;
        botTcs[k] = tc;
        botEmcs[k] = emc;
        botAIs[k] = botAI;
        botCount += 1;
    } else if (racer->tag() == "Ghost") {
        ghosts.push_back(racer);
        const auto k = static_cast<std::size_t>(ghostCount);
        ghostAtts[k] = att;
        ghostAnims[k] = anim;
        ghostRbs[k] = rb;
        ghostTcs[k] = tc;
        ghostEmcs[k] = emc;
        ghostCount += 1;
    }
    racers.push_back(racer);
}

void RaceManager::wireRunnerHooks(PlayerAnimationV2& runner) {
    const engine::Ref<RaceManager> self = selfRef<RaceManager>();
    // The hooks capture a Ref and test it when called, rather than relying on a bare this pointer.
    runner.falseStartHook = [self] {
        if (self)
            self->triggerFalseStart();
    };
    // Lanes count from 1, so lane 3 uses index 2. The list is read at launch time, and a lane
    // outside it does nothing.
    runner.blockLaunchHook = [self](int lane) {
        if (!self || lane < 1 ||
            static_cast<std::size_t>(lane) > self->startingBlocks_current.size())
            return;
        const auto block = self->startingBlocks_current[static_cast<std::size_t>(lane - 1)];
        if (const auto controller = componentOf<StartingBlockController>(block))
            controller->addLaunchForce();
    };
}

void RaceManager::markWatchedRacer(engine::GameObject& racer) {
    const auto runner = racer.getComponent<PlayerAnimationV2>();
    if (runner && runner->marker)
        runner->marker->setActive(true);
    // The raise is relative to the current position, so it adds up if applied twice to one racer.
    if (runner && runner->hudIndicatorT)
        runner->hudIndicatorT->transform().translate(engine::VEC_UP * PLAYER_INDICATOR_RAISE,
                                                     engine::Space::World);
    if (const auto meter = racer.getComponent<EnergyMeterController>()) {
        meter->setUIImage(energyUIImage);
        meter->adjustForEnergyLevel(FULL_ENERGY);
    }
}

// Blocks of all four events are hidden, since another event's may still show. The current list
// sets how many lanes are visited, and the size check covers shorter lists.
void RaceManager::hideStartingBlocks() {
    for (std::size_t k = 0; k < startingBlocks_current.size(); ++k) {
        for (const RacerList* blocks : {&startingBlocks_60m, &startingBlocks_100m,
                                        &startingBlocks_200m, &startingBlocks_400m}) {
            if (k < blocks->size() && (*blocks)[k])
                (*blocks)[k]->setActive(false);
        }
    }
}

// Takes as many lanes from the front of LANE_PREFERENCE as there are racers: three racers share
// its first three, in random order. In a replay, or without newLanes, the lanes already in the
// attributes stand.
void RaceManager::assignLanes(const RacerList& field, bool newLanes) {
    std::vector<int> lanes(
        LANE_PREFERENCE.begin(),
        LANE_PREFERENCE.begin() + static_cast<std::ptrdiff_t>(
                                      std::min<std::size_t>(field.size(), LANE_PREFERENCE.size())));
    if (viewMode == VIEW_MODE_LIVE && newLanes) {
        engine::Random* random = services().random;
        for (std::size_t i = 0; i < field.size() && !lanes.empty(); ++i) {
            // k indexes lanes, so it must stay below the size. Without a random service the lanes
            // go out in preference order.
            const int k = random ? random->range(0, static_cast<int>(lanes.size())) : 0;
            const int lane = lanes[static_cast<std::size_t>(k)];
            // Removing the dealt lane keeps two racers from sharing it.
            lanes.erase(lanes.begin() + k);
            if (const auto a = componentOf<PlayerAttributes>(field[i]))
                a->lane = lane;
            if (i < racers_backEnd.size()) {
                // The back-end racer keeps the lane, so a restart puts the racer there again.
                if (const auto a = componentOf<PlayerAttributes>(racers_backEnd[i]))
                    a->lane = lane;
            }
        }
    }
    for (const auto& racer : field) {
        if (racer)
            placeInLane(*racer);
    }
}

void RaceManager::placeInLane(engine::GameObject& racer) {
    const auto a = racer.getComponent<PlayerAttributes>();
    // Lane 0 stands for missing attributes and fails the range check below, so such a racer is
    // logged and left unplaced.
    const int L = a ? a->lane : 0;
    if (L < 1 || static_cast<std::size_t>(L) > startingLines_current.size() ||
        static_cast<std::size_t>(L) > startingBlocks_current.size()) {
        if (engine::Log* log = services().log)
            log->error("setupRace: racer {} has no lane {} in this event", racer.name(), L);
        return;
    }
    const auto lineObject = startingLines_current[static_cast<std::size_t>(L - 1)];
    const auto block = startingBlocks_current[static_cast<std::size_t>(L - 1)];
    if (!lineObject)
        return;
    const engine::Transform& line = lineObject->transform();
    const glm::vec3 racerPosition =
        line.position() - RACER_BEHIND_LINE * line.forward() +
        std::pow(static_cast<float>(L), RACER_HEIGHT_EXPONENT) * engine::VEC_UP;
    if (const auto body = racer.getComponent<engine::RigidBody>())
        body->setPosition(racerPosition);
    else
        racer.transform().setPosition(racerPosition);

    const auto runner = racer.getComponent<PlayerAnimationV2>();
    if (block) {
        block->setActive(true);
        engine::PhysicsWorld* physics = services().physics;
        const auto blockCollider = block->getComponent<engine::BoxCollider>();
        if (physics && blockCollider && runner) {
            // Only this runner's feet and this lane's block are paired; otherwise the feet would
            // collide with the block they start from.
            for (const auto& foot : {runner->rightFootScript, runner->leftFootScript}) {
                if (foot && foot->bc)
                    physics->ignoreCollision(blockCollider, foot->bc);
            }
        }
        const glm::vec3 blockPosition = line.position() - BLOCK_BEHIND_LINE * line.forward() +
                                        BLOCK_ABOVE_LINE * engine::VEC_UP;
        if (const auto blockRb = block->getComponent<engine::RigidBody>()) {
            blockRb->setPosition(blockPosition);
            blockRb->setRotation(line.rotation());
            // Blocks are reused from race to race, and one pushed by addLaunchForce may still
            // carry speed.
            blockRb->setVelocity(glm::vec3(0.0f));
        } else {
            block->transform().setPosition(blockPosition);
            block->transform().setRotation(line.rotation());
        }
        if (const auto controller = block->getComponent<StartingBlockController>()) {
            controller->startRoutine(StartingBlockController::setBlockPedals(
                block, racer.ref(), selfRef<RaceManager>()));
        }
    }

    if (const auto oc = racer.getComponent<OrientationController>()) {
        oc->sphere1 = curve1_sphere;
        oc->sphere2 = curve2_sphere;
        oc->sphere = curve1_sphere;
        // The 60m and 100m skip this update; for the other events it runs once the racer is in its
        // lane and before initRotations.
        if (raceEvent != RACE_EVENT_100M && raceEvent != RACE_EVENT_60M)
            oc->updateOrientation(false);
        oc->initRotations();
    }
}

// Shows one set of tips at most. The very first race takes precedence, so a first race over 400m
// gets the general tips; the flags are only read here.
void RaceManager::checkTipsConditions() {
    if (!gc || !gc->tipsManager)
        return;
    if (!gc->hasFirstRace) {
        gc->tipsManager->showTips_firstRace();
    } else if (raceEvent == RACE_EVENT_400M && !gc->hasFirstRace_400m) {
        gc->tipsManager->showTips_400m();
    }
}

}  // namespace game
