// The save format's number text against the standard library's shortest float text, and the
// cost of a committed preference write for reference.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "engine/text/number_text.h"

namespace {

constexpr std::size_t SAMPLE = 4096;  // a power of two: the index wraps with a mask

enum class Spread { gameValues, allBitPatterns };

/// Game-like values (times, distances, tuning) or finite floats of every exponent.
const std::vector<float>& sampleFloats(Spread spread) {
    static const auto make = [](Spread s) {
        // Fixed seeds give the same sample on every run of a build, so timings can be compared
        // between runs.
        std::mt19937 rng(s == Spread::gameValues ? 1 : 2);
        std::uniform_real_distribution<float> gameValue(-1000.0f, 1000.0f);
        std::vector<float> floats;
        // Counts accepted values, not draws, so the list ends with exactly SAMPLE entries. The
        // benchmarks index it with a mask and no bounds check, so a shorter list would be read
        // past its end.
        while (floats.size() < SAMPLE) {
            // Reinterpreting 32 random bits spreads the values evenly over the exponents, from
            // subnormals to about 3.4e38. About one pattern in 256 has the exponent of an infinity
            // or NaN, and the test below drops it.
            const float f = s == Spread::gameValues
                                ? gameValue(rng)
                                : std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
            if (std::isfinite(f)) {
                floats.push_back(f);
            }
        }
        return floats;
    };
    // Both lists are built on the first call, whichever is asked for. The benchmarks make that
    // call before their timed loop, and the returned reference stays valid because the lists are
    // static.
    static const std::vector<float> game = make(Spread::gameValues);
    static const std::vector<float> all = make(Spread::allBitPatterns);
    return spread == Spread::gameValues ? game : all;
}

// Both parsers get texts written by engine::formatFloat, in sample order, so fromChars and
// parseFloat read identical input.
std::vector<std::string> sampleTexts(Spread spread) {
    std::vector<std::string> texts;
    for (const float f : sampleFloats(spread)) {
        texts.push_back(engine::formatFloat(f));
    }
    return texts;
}

void toCharsShortest(benchmark::State& state, Spread spread) {
    const auto& floats = sampleFloats(spread);
    // The longest shortest-form float text has 15 characters, such as -1.17549435e-38, so 32 bytes
    // are enough and the error code isn't looked at.
    char buffer[32];
    std::size_t i = 0;
    for (auto _ : state) {
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, floats[i++ & (SAMPLE - 1)]);
        // Passing out a pointer into the buffer, then clobbering memory, makes the written
        // characters count as used. Without the pair the compiler could drop the stores.
        benchmark::DoNotOptimize(result.ptr);
        benchmark::ClobberMemory();
    }
}

void toCharsShortestString(benchmark::State& state, Spread spread) {
    const auto& floats = sampleFloats(spread);
    char buffer[32];
    std::size_t i = 0;
    for (auto _ : state) {
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, floats[i++ & (SAMPLE - 1)]);
        // Building a string adds the cost that engine::formatFloat also pays for returning one,
        // which makes this the fairer comparison with it.
        std::string text(buffer, result.ptr);
        benchmark::DoNotOptimize(text);
    }
}

// The exact 7-digit rounding formatFloat is built on, without the layout work.
void toCharsSevenDigits(benchmark::State& state, Spread spread) {
    const auto& floats = sampleFloats(spread);
    char buffer[32];
    std::size_t i = 0;
    for (auto _ : state) {
        // Precision 6 in scientific form means one digit before the point and six after it:
        // 1234.5678f becomes 1.234568e+03. Widening to double is exact, so the rounding still
        // works on the float's own value.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer,
                                          static_cast<double>(floats[i++ & (SAMPLE - 1)]),
                                          std::chars_format::scientific, 6);
        benchmark::DoNotOptimize(result.ptr);
        benchmark::ClobberMemory();
    }
}

void formatFloat(benchmark::State& state, Spread spread) {
    const auto& floats = sampleFloats(spread);
    std::size_t i = 0;
    for (auto _ : state) {
        // The string is created and destroyed inside the loop, so both are part of the time.
        std::string text = engine::formatFloat(floats[i++ & (SAMPLE - 1)]);
        benchmark::DoNotOptimize(text);
    }
}

void fixed2(benchmark::State& state, Spread spread) {
    const auto& floats = sampleFloats(spread);
    std::size_t i = 0;
    for (auto _ : state) {
        std::string text = engine::fixed(floats[i++ & (SAMPLE - 1)], 2);
        benchmark::DoNotOptimize(text);
    }
}

void fromChars(benchmark::State& state, Spread spread) {
    // The texts are made before the loop, so formatting isn't timed.
    const auto texts = sampleTexts(spread);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& text = texts[i++ & (SAMPLE - 1)];
        // from_chars leaves its output untouched on a failed parse, so the reset keeps an earlier
        // iteration's value from showing through.
        float value = 0.0f;
        std::from_chars(text.data(), text.data() + text.size(), value);
        benchmark::DoNotOptimize(value);
    }
}

void parseFloat(benchmark::State& state, Spread spread) {
    const auto texts = sampleTexts(spread);
    std::size_t i = 0;
    for (auto _ : state) {
        // The result is kept as returned, without being unwrapped, so a failed parse would be
        // timed like any other.
        auto value = engine::parseFloat(texts[i++ & (SAMPLE - 1)]);
        benchmark::DoNotOptimize(value);
    }
}

// The second argument only names the variant, as in toCharsShortest/game; the third is passed on
// as the spread. The functions named here are the benchmarks above, not their namesakes in engine.
BENCHMARK_CAPTURE(toCharsShortest, game, Spread::gameValues);
BENCHMARK_CAPTURE(toCharsShortestString, game, Spread::gameValues);
BENCHMARK_CAPTURE(toCharsSevenDigits, game, Spread::gameValues);
BENCHMARK_CAPTURE(formatFloat, game, Spread::gameValues);
BENCHMARK_CAPTURE(toCharsShortest, allBits, Spread::allBitPatterns);
BENCHMARK_CAPTURE(toCharsShortestString, allBits, Spread::allBitPatterns);
BENCHMARK_CAPTURE(toCharsSevenDigits, allBits, Spread::allBitPatterns);
BENCHMARK_CAPTURE(formatFloat, allBits, Spread::allBitPatterns);
BENCHMARK_CAPTURE(fixed2, game, Spread::gameValues);
BENCHMARK_CAPTURE(fromChars, game, Spread::gameValues);
BENCHMARK_CAPTURE(parseFloat, game, Spread::gameValues);
BENCHMARK_CAPTURE(fromChars, allBits, Spread::allBitPatterns);
BENCHMARK_CAPTURE(parseFloat, allBits, Spread::allBitPatterns);

/// One frame's worth of store work: a write, then the end-of-frame commit (WAL, NORMAL sync).
void committedUpsert(benchmark::State& state) {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array. The
    // finished name is then read back from it as the directory.
    char pattern[] = "/tmp/sprint-bench-prefs-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::filesystem::path dir = pattern;
    {
        // The inner block destroys the store before remove_all deletes the directory under it.
        engine::PreferenceStore store(dir / engine::PreferenceStore::FILE_NAME);
        const std::string value(static_cast<std::size_t>(state.range(0)), 'r');
        int frame = 0;
        for (auto _ : state) {
            // The growing frame number makes each value differ from the one before, so no write
            // repeats what is stored. The key stays the same, so each write after the first
            // replaces a value.
            store.setString("racer record", value + std::to_string(frame++));
            if (!store.commit()) {
                // SkipWithError only marks the run as failed; the break is what leaves the loop.
                state.SkipWithError("commit failed");
                break;
            }
        }
        // Counts the filler bytes only: the key and the few digits of the frame number are left
        // out.
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    }
    // Runs after a failed commit too, since the break leaves only the loop.
    std::filesystem::remove_all(dir);
}

// The sizes are 16 bytes and 409,600 bytes of filler, a tiny value against a very large one.
BENCHMARK(committedUpsert)->Arg(16)->Arg(400 * 1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
