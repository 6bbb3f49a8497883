// sprint-sim: races without the game's shell, for calibration and throughput.
//   sprint-sim --event 100m --bots 3 --difficulty 1 --seed 1 [--player-policy rhythm|none|both]
//              [--repeat K] [--json]
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include <fmt/core.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/locomotion/racer_foot_v2.h"
#include "game/locomotion/runner_sim.h"
#include "game/race/race_event.h"

namespace {


int eventFromName(const std::string& name) {
    for (int e = game::RACE_EVENT_60M; e <= game::RACE_EVENT_400M; ++e) {
        if (game::eventName(e) == name) {
            return e;
        }
    }
    return -1;
}

/// Three decimals are all the figures mean (a tick is 0.01 s).
double rounded(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

nlohmann::json toJson(const game::SimRaceResult& race) {
    nlohmann::json racers = nlohmann::json::array();
    for (const game::RunnerOutcome& r : race.racers) {
        racers.push_back({{"role", r.role},
                          {"lane", r.lane},
                          {"finish_time", r.finishTime ? nlohmann::json(rounded(*r.finishTime))
                                                       : nlohmann::json(nullptr)},
                          {"top_speed", rounded(r.topSpeed)},
                          {"min_energy", rounded(r.minEnergy)}});
    }
    return {{"seed", race.seed},
            {"wall_ms", rounded(race.wallMs)},
            {"sim_s", rounded(race.simSeconds)},
            {"racers", racers}};
}

void printText(const game::SimRaceResult& race, bool verbose) {
    fmt::print(
        "race seed {}: {:.2f} s simulated, wall {:.1f} ms ({:.1f} ms racing, {:.0f}x real "
        "time)\n",
        race.seed, race.simSeconds, race.wallMs, race.raceWallMs,
        race.raceWallMs > 0.0 ? race.simSeconds * 1000.0 / race.raceWallMs : 0.0);
    for (const game::RunnerOutcome& r : race.racers) {
        const std::string time = r.finishTime ? fmt::format("{:.3f} s", *r.finishTime) : "DNF";
        fmt::print("  {:<6} lane {}  time {:>9}  top speed {:5.2f}  min energy {:5.1f}\n", r.role,
                   r.lane, time, r.topSpeed, r.minEnergy);
        if (verbose) {
            const float alt = r.touchdowns > 1 ? static_cast<float>(r.alternations) /
                                                     static_cast<float>(r.touchdowns - 1)
                                               : 0.0f;
            fmt::print(
                "         touchdowns {} (alternating {:.0f}%), stride {:.3f} s, contact R {} L {} "
                "steps, sweat at {:.1f}, torso {:.1f}..{:.1f}, bend band {:+.2f}..{:+.2f}, "
                "exits {} (off line {:.3f})\n",
                r.touchdowns, alt * 100.0f, r.meanStrideSeconds, r.contactSteps[0],
                r.contactSteps[1], r.sweatEnergy, r.torsoMin, r.torsoMax, r.bendInside,
                r.bendOutside, r.bendExits, r.exitOffset);
        }
    }
}

struct ContactProbe : engine::Cloneable<ContactProbe> {
    std::string last;
    void onCollisionEnter(const engine::Collision& c) override {
        last += fmt::format(" E{}:{:.4f}/{}", c.otherTag, c.separation, c.contactCount);
    }
    void onCollisionStay(const engine::Collision& c) override {
        last += fmt::format(" S{}:{:.4f}/{}", c.otherTag, c.separation, c.contactCount);
    }
    void onCollisionExit(const engine::Collision& c) override {
        last += fmt::format(" X{}", c.otherTag);
    }
};

// One line a physics step: controls, foot phases and contacts, height, speeds, lean, energy.
void traceFirstRacer(game::RunnerSim& sim, int steps) {
    auto racer = sim.racers().front();
    auto anim = racer->getComponent<game::PlayerAnimationV2>();
    auto animator = racer->getComponent<engine::Animator>();
    auto rb = racer->getComponent<engine::RigidBody>();
    int printed = 0;
    auto probeR = anim->rightFoot->addComponent<ContactProbe>();
    auto probeL = anim->leftFoot->addComponent<ContactProbe>();
    fmt::print(
        "{:>5} {:>3} RL | {:>7} {:>7} gc td | {:>6} {:>6} {:>6} | {:>6} {:>6} {:>6} {:>6} | {:>6} "
        "{:>6}\n",
        "tick", "st", "right", "left", "y", "vy", "speed", "torso", "zTilt", "power", "energy",
        "soleR", "soleL");
    while (printed < steps && sim.runFrame()) {
        // One line a frame (the trace samples where the frame left the racer).
        const glm::vec3 p = racer->transform().position();
        const glm::vec3 v = rb->velocity();
        auto phase = [&](engine::Side s) { return engine::footPhaseName(animator->footPhase(s).phase); };
        fmt::print(
            "{:5d} {:3d} {}{} | {:>7} {:>7} {}{} {}{} | {:9.6f} {:6.3f} {:6.2f} | {:6.1f} {:6.1f} "
            "{:6.2f} {:6.1f} | {:9.6f} {:9.6f}\n",
            sim.raceTick(), sim.raceStatus(), int(anim->rightInput), int(anim->leftInput),
            phase(engine::Side::Right), phase(engine::Side::Left),
            int(anim->rightFootScript->groundContact), int(anim->leftFootScript->groundContact),
            anim->rightFootScript->touchdowns, anim->leftFootScript->touchdowns, p.y, v.y,
            anim->speedHoriz, anim->torsoAngle, anim->zTilt, anim->power, anim->energy,
            animator->skeleton().soleBottom(engine::Side::Right).y,
            animator->skeleton().soleBottom(engine::Side::Left).y);
        fmt::print("      R{} | L{}\n", probeR->last, probeL->last);
        probeR->last.clear();
        probeL->last.clear();
        ++printed;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Races without the game's shell: times, top speeds, energy and wall time."};
    std::string event = "100m";
    std::string policy = "rhythm";
    int bots = 0;
    float difficulty = 1.0f;
    std::uint32_t seed = 1;
    int repeat = 1;
    bool json = false;
    bool verbose = false;
    float frameDt = 1.0f / 60.0f;
    int trace = 0;
    app.add_option("--event", event, "60m, 100m, 200m or 400m")
        ->check(CLI::IsMember({"60m", "100m", "200m", "400m"}));
    app.add_option("--bots", bots, "bots besides the player (0 to 8)")->check(CLI::Range(0, 8));
    app.add_option("--difficulty", difficulty, "bot difficulty, above 0 and at most 1")
        ->check(CLI::Range(0.01f, 1.0f));
    app.add_option("--seed", seed, "seed of the first race");
    app.add_option("--player-policy", policy,
                   "rhythm (a bot's phases as the player's inputs), none, both, or off (no "
                   "player)")
        ->check(CLI::IsMember({"rhythm", "none", "both", "off"}));
    app.add_option("--repeat", repeat, "races, with seeds seed, seed + 1, ...")
        ->check(CLI::Range(1, 100000));
    app.add_option("--frame-dt", frameDt, "frame time in seconds")->check(CLI::Range(0.001f, 0.1f));
    app.add_flag("--json", json, "print one JSON object");
    app.add_option("--trace", trace, "print the first racer's state for this many steps");
    app.add_flag("--verbose", verbose, "print each racer's strides, lean and bend figures");
    CLI11_PARSE(app, argc, argv);

    game::RunnerSimOptions options;
    options.raceEvent = eventFromName(event);
    options.bots = bots;
    options.difficulty = difficulty;
    options.seed = seed;
    options.frameDt = frameDt;
    options.withPlayer = policy != "off";
    if (options.withPlayer) {
        options.policy = *game::parsePlayerPolicy(policy);
    }
    if (options.withPlayer + bots > 8) {
        std::fprintf(stderr, "sprint-sim: a race holds at most 8 racers\n");
        return 2;
    }
    if (!options.withPlayer && bots == 0) {
        std::fprintf(stderr, "sprint-sim: no racers (no player and no bots)\n");
        return 2;
    }

    try {
        nlohmann::json races = nlohmann::json::array();
        for (int i = 0; i < repeat; ++i) {
            options.seed = seed + static_cast<std::uint32_t>(i);
            game::RunnerSim sim(options);
            if (trace > 0) {
                traceFirstRacer(sim, trace);
            }
            const game::SimRaceResult race = sim.run();
            if (json) {
                races.push_back(toJson(race));
            } else {
                printText(race, verbose);
            }
        }
        if (json) {
            const nlohmann::json out = {{"event", event}, {"races", races}};
            std::printf("%s\n", out.dump().c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sprint-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
