// The stored form of a racer with a full 9000-tick run (6 lists x 9000 = 54,000 values): the
// whole encode + decode, its halves, and the number text alone for the same values.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/text/number_text.h"
#include "game/racer/paths_for_event_record.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_record.h"

namespace {

using game::PathsForEventRecord;
using game::PlayerAttributes;
using game::RacerRecord;

constexpr int TICKS = PlayerAttributes::DEFAULT_PATH_LENGTH;

/// A racer after a 90-second run: speeds, heights and distances with full float digits.
void fillRacer(PlayerAttributes& a) {
    // The generator is local and its seed fixed, so each benchmark fills its racer with the same
    // values. They depend on the order of the draws: adding one shifts everything drawn after it.
    engine::Random random(42);
    a.id = "Runner_Someone_123456789";
    a.racerName = "Runner";
    a.finishTime = 89.99f;
    *a.personalBests = {6.512f, 10.457f, 21.03f, 47.911f};
    a.setBodyProportions(PlayerAttributes::DEFAULT);
    a.legX = random.range(0.95f, 1.05f);
    a.setStatsFromDraw(random.range(0.5f, 1.0f));
    // The loop below writes by index up to TICKS - 1, which doesn't grow a list, so the lists need
    // their full length first.
    a.setPaths(TICKS);
    a.pathLength = TICKS;
    a.leanLockTick = 812;
    for (int i = 0; i < TICKS; ++i) {
        (*a.velMagPath)[i] = random.range(0.0f, 25.0f);
        (*a.velPathY)[i] = random.range(-2.0f, 2.0f);
        (*a.posPathY)[i] = random.range(0.9f, 1.2f);
        (*a.posPathZ)[i] = random.range(-100.0f, 800.0f);
        (*a.rightInputPath)[i] = random.range(0, 2);
        (*a.leftInputPath)[i] = random.range(0, 2);
    }
}

// The two texts come from separate encoders and are decoded separately, so they travel as a pair.
struct Encoded {
    std::string record;
    std::string paths;
};

// Each value() unwraps a result that can fail, with no fallback, so the racer passed in has to be
// one that encodes.
Encoded encode(const PlayerAttributes& a) {
    return {RacerRecord::fromAttributes(a, a.id).encode().value(),
            PathsForEventRecord::fromAttributes(a).value().encode()};
}

// Both texts are decoded before the target is touched. The record is applied first and the paths
// second, so for anything both might set, the paths would win.
void decodeInto(const Encoded& e, PlayerAttributes& a) {
    auto paths = PathsForEventRecord::decode(e.paths);
    auto record = RacerRecord::decode(e.record);
    record.value().applyTo(a);
    paths.value().applyTo(a);
}

void BM_EncodeDecodeFullRun(benchmark::State& state) {
    // The target is reused, so from the second iteration on decoding writes into a racer that
    // already holds a full run.
    PlayerAttributes source, target;
    fillRacer(source);
    for (auto _ : state) {
        const Encoded e = encode(source);
        decodeInto(e, target);
        benchmark::DoNotOptimize(target.velMagPath->data());
    }
    // Each list value is counted once per iteration although it is both written and read, so the
    // rate is in round trips.
    state.SetItemsProcessed(state.iterations() * 6 * TICKS);
}
BENCHMARK(BM_EncodeDecodeFullRun)->Unit(benchmark::kMillisecond);

void BM_EncodeFullRun(benchmark::State& state) {
    PlayerAttributes source;
    fillRacer(source);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Encoded e = encode(source);
        // Overwritten on each pass with the same sum, because the source doesn't change; the last
        // one is reported as the size of the two texts together.
        bytes = e.record.size() + e.paths.size();
        benchmark::DoNotOptimize(e.paths.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeFullRun)->Unit(benchmark::kMillisecond);

void BM_DecodeFullRun(benchmark::State& state) {
    PlayerAttributes source, target;
    fillRacer(source);
    // Encoded once outside the loop, so only decoding and applying are timed.
    const Encoded e = encode(source);
    for (auto _ : state) {
        decodeInto(e, target);
        benchmark::DoNotOptimize(target.velMagPath->data());
    }
}
BENCHMARK(BM_DecodeFullRun)->Unit(benchmark::kMillisecond);

/// Only the number text: write and read back the same 36,000 floats and 18,000 ints.
void BM_NumberTextOnly(benchmark::State& state) {
    PlayerAttributes source;
    fillRacer(source);
    // These pointers are borrowed from the source racer, which outlives the loop and isn't changed
    // by it. Four float lists and two int lists of 9000 make up the 54,000 values.
    const std::vector<float>* floats[] = {source.velMagPath.get(), source.velPathY.get(),
                                          source.posPathY.get(), source.posPathZ.get()};
    const std::vector<int>* ints[] = {source.rightInputPath.get(), source.leftInputPath.get()};
    for (auto _ : state) {
        float floatSum = 0;
        int intSum = 0;
        for (const auto* list : floats) {
            for (float v : *list) {
                // The parse result is dereferenced unchecked, which relies on formatFloat's text
                // always being readable by parseFloat. Summing makes every parsed value count as
                // used.
                floatSum += *engine::parseFloat(engine::formatFloat(v));
            }
        }
        for (const auto* list : ints) {
            for (int v : *list) {
                // The inputs are drawn between 0 and 2, so 18,000 of them add up to at most 36,000
                // and the sum can't overflow.
                intSum += *engine::parseInt(engine::formatInt(v));
            }
        }
        benchmark::DoNotOptimize(floatSum);
        benchmark::DoNotOptimize(intSum);
    }
    state.SetItemsProcessed(state.iterations() * 6 * TICKS);
}
BENCHMARK(BM_NumberTextOnly)->Unit(benchmark::kMillisecond);

/// The writing half of the number text alone, for the same values.
void BM_NumberTextFormatOnly(benchmark::State& state) {
    PlayerAttributes source;
    fillRacer(source);
    const std::vector<float>* floats[] = {source.velMagPath.get(), source.velPathY.get(),
                                          source.posPathY.get(), source.posPathZ.get()};
    const std::vector<int>* ints[] = {source.rightInputPath.get(), source.leftInputPath.get()};
    for (auto _ : state) {
        // Adding up the lengths uses every text without storing it, so each string lives only for
        // its own addition.
        std::size_t length = 0;
        for (const auto* list : floats) {
            for (float v : *list)
                length += engine::formatFloat(v).size();
        }
        for (const auto* list : ints) {
            for (int v : *list)
                length += engine::formatInt(v).size();
        }
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_NumberTextFormatOnly)->Unit(benchmark::kMillisecond);

/// The reading half of the number text alone, for the same values (texts made beforehand).
void BM_NumberTextParseOnly(benchmark::State& state) {
    PlayerAttributes source;
    fillRacer(source);
    std::vector<std::string> floatTexts, intTexts;
    // Walks the lists in the same order as the round trip above, so the loop parses the same
    // sequence of values.
    for (const auto* list : {source.velMagPath.get(), source.velPathY.get(), source.posPathY.get(),
                             source.posPathZ.get()}) {
        for (float v : *list)
            floatTexts.push_back(engine::formatFloat(v));
    }
    for (const auto* list : {source.rightInputPath.get(), source.leftInputPath.get()}) {
        for (int v : *list)
            intTexts.push_back(engine::formatInt(v));
    }
    // The texts already sit in two vectors, so a pass reads 36,000 and then 18,000 stored strings
    // and formats nothing. Unlike in the round trip, each text is fetched from memory rather than
    // freshly written.
    for (auto _ : state) {
        float floatSum = 0;
        int intSum = 0;
        for (const std::string& t : floatTexts)
            floatSum += *engine::parseFloat(t);
        for (const std::string& t : intTexts)
            intSum += *engine::parseInt(t);
        // Both sums are handed over once per pass; without that the compiler could discard parsing
        // whose result goes unused.
        benchmark::DoNotOptimize(floatSum);
        benchmark::DoNotOptimize(intSum);
    }
}
BENCHMARK(BM_NumberTextParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
