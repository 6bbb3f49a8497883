// Fingerprints of whole races: every physics step of a table of races through the real game
// (RaceSim), each body's world position, rotation and velocities and each racer's result
// folded bit for bit into one hash per race. A change that keeps every race exactly the same
// keeps every line the same; the first race whose line differs is where it stopped being so.
//
//   race_hash            one line per race of the table, then the hash of them all
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/time/frame_loop.h"
#include "game/race/race_event.h"
#include "game/sim/race_sim.h"

namespace {

/// FNV-1a over raw bytes: a float's every bit (a zero's sign included) counts.
struct Fnv {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 0x100000001b3ull;
        }
    }
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
};

struct Case {
    const char* name;
    game::RaceSimOptions options;
    int races;
};

game::RaceSimOptions race(int event, int bots, float difficulty, std::uint32_t seed,
                          game::PlayerPolicy policy = game::PlayerPolicy::Rhythm) {
    game::RaceSimOptions o;
    o.raceEvent = event;
    o.bots = bots;
    o.difficulty = difficulty;
    o.seed = seed;
    o.policy = policy;
    return o;
}

std::vector<Case> table() {
    using game::PlayerPolicy;
    std::vector<Case> cases = {
        {"400m 7 bots d1 seed 1 rhythm x2", race(game::RACE_EVENT_400M, 7, 1.0f, 1), 2},
        {"400m 5 bots d0.6 seed 9 none",
         race(game::RACE_EVENT_400M, 5, 0.6f, 9, PlayerPolicy::None), 1},
        {"100m 7 bots d1 seed 1 rhythm x2", race(game::RACE_EVENT_100M, 7, 1.0f, 1), 2},
        {"100m 3 bots d0.3 seed 4 both",
         race(game::RACE_EVENT_100M, 3, 0.3f, 4, PlayerPolicy::Both), 1},
        {"200m 7 bots d0.8 seed 2 both",
         race(game::RACE_EVENT_200M, 7, 0.8f, 2, PlayerPolicy::Both), 1},
        {"200m 6 bots d1 seed 5 rhythm", race(game::RACE_EVENT_200M, 6, 1.0f, 5), 1},
    };
    Case ghost{"60m 4 bots d1 seed 3 ghost-of-last replay x2",
               race(game::RACE_EVENT_60M, 4, 1.0f, 3), 2};
    ghost.options.ghostOfLast = true;
    ghost.options.replay = true;
    cases.push_back(ghost);
    Case replay{"400m 7 bots d0.5 seed 7 replay", race(game::RACE_EVENT_400M, 7, 0.5f, 7), 1};
    replay.options.replay = true;
    cases.push_back(replay);
    return cases;
}

void foldRacers(Fnv& f, const std::vector<game::RaceSimRacer>& racers) {
    for (const game::RaceSimRacer& r : racers) {
        f.bytes(r.role.data(), r.role.size());
        f.value(r.lane);
        f.value(r.finishTick);
        const float finish = r.finishTime.value_or(-1.0f);
        f.value(finish);
        f.value(r.topSpeed);
        f.value(r.minEnergy);
        f.value(r.savedTime);
    }
}

/// One case's hash: every body after every physics step, then the results.
std::uint64_t hashCase(const Case& c, long long& steps) {
    game::RaceSim sim(c.options);
    engine::World& world = sim.world();
    Fnv f;
    const auto hook = world.loop.addHook(engine::FrameHook::PhysicsStep, [&] {
        ++steps;
        for (const engine::Ref<engine::RigidBody>& b :
             world.scene.findComponents<engine::RigidBody>()) {
            const engine::Transform& t = b->object().transform();
            f.value(t.position());
            f.value(t.rotation());
            f.value(b->velocity());
            f.value(b->angularVelocity());
        }
    });
    for (const game::RaceSimRace& r : sim.runMany(c.races)) {
        f.value(r.ticks);
        f.value(r.simSeconds);
        foldRacers(f, r.racers);
        foldRacers(f, r.replay);
    }
    world.loop.removeHook(hook);
    return f.h;
}

}  // namespace

int main() {
    try {
        Fnv all;
        for (const Case& c : table()) {
            long long steps = 0;
            const std::uint64_t h = hashCase(c, steps);
            all.value(h);
            std::printf("%016llx  %8lld steps  %s\n", static_cast<unsigned long long>(h), steps,
                        c.name);
            std::fflush(stdout);
        }
        std::printf("%016llx  all\n", static_cast<unsigned long long>(all.h));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "race_hash: %s\n", e.what());
        return 1;
    }
    return 0;
}
