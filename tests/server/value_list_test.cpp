/*
 * Checks ValueList against the engine's number parser and against a table of hand-counted inputs.
 * Random texts are joined with commas, read back in one call, and compared value by value with
 * what engine::parseFloat and engine::isFiniteFloatText say of the same text. The table then fixes
 * how many values and bytes a read takes when the text is short, long or cut off.
 */
#include "server/value_list.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/text/number_text.h"
#include "tests/support/random_decimal.h"

namespace board {
namespace {

// Every value gets a comma, the last too, because a value without one is not counted: {"1", ""}
// becomes "1,,".
std::string join(const std::vector<std::string>& values) {
    std::string out;
    for (const auto& v : values) {
        out += v;
        out += ',';
    }
    return out;
}

/// A value of the kinds a run holds and the kinds it must not: plain decimals of every length
/// and point place, the scientific form, and broken texts.
std::string randomValue(std::mt19937& rng) {
    static const std::vector<std::string> odd = {
        "",      "-",   ".",        "-.",   "1.2.3", "--1", "1-", "+1", "1e", "9.999999E+38",
        "1E-46", "NaN", "Infinity", "0x10", " 1",    "5.",  ".5", "-.5"};
    // One draw in eight is an odd text, one in eight scientific, and the other six plain decimals.
    switch (rng() % 8) {
        case 0:
            return odd[rng() % odd.size()];
        case 1: {
            std::string t = rng() % 2 ? "-" : "";
            t += static_cast<char>('1' + rng() % 9);
            // Exponents run from -10 to -39, so the smallest fall below the normal float range
            // (about 1.18E-38).
            t += '.' + std::to_string(rng() % 1000000) + "E-" + std::to_string(10 + rng() % 30);
            return t;
        }
        default:
            return test_support::randomDecimal(rng, 12, 3);
    }
}

TEST(ValueList, ReadsEveryValueAsTheNumberParserDoes) {
    std::mt19937 rng(5);
    for (int list = 0; list < 300; ++list) {
        std::vector<std::string> values(1 + rng() % 120);
        for (auto& v : values) {
            v = randomValue(rng);
        }
        const std::string text = join(values);
        ValueList read;
        read.read(text, values.size());
        ASSERT_EQ(read.size(), values.size());
        ASSERT_EQ(read.usedBytes(), text.size());
        std::optional<std::size_t> firstBad;
        std::vector<float> before;  // the numbers up to the first that is not finite
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::string& v = values[i];
            // Once firstBad is set, before stops growing, though later values are still compared
            // one by one.
            if (!firstBad && !engine::isFiniteFloatText(v)) {
                firstBad = i;
            } else if (!firstBad) {
                before.push_back(*engine::parseFloat(v));
            }
            ASSERT_EQ(read[i], v);
            ASSERT_EQ(read.isFinite(i), engine::isFiniteFloatText(v)) << '"' << v << '"';
            const auto expected = engine::parseFloat(v);
            const auto got = read.number(i);
            ASSERT_EQ(got.has_value(), expected.has_value()) << '"' << v << '"';
            // NaN is left out since its bits may differ; other numbers are compared by bits, which
            // tells -0 from 0.
            if (got && !std::isnan(*got)) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(*got),
                          std::bit_cast<std::uint32_t>(*expected))
                    << '"' << v << '"';
            }
        }
        EXPECT_EQ(read.firstNotFinite(values.size()), firstBad);
        std::vector<float> numbers;
        // Numbers ahead of the first bad value must still be delivered.
        EXPECT_EQ(read.readFinite(values.size(), numbers), firstBad);
        EXPECT_EQ(numbers, before);
    }
}

TEST(ValueList, CountsValuesUpToTheMostAndWhatFollowsThem) {
    const struct {
        std::string text;
        std::size_t most;
        std::size_t size;
        std::size_t used;
    } cases[] = {
        {"", 3, 0, 0},
        {"1,2,3,", 3, 3, 6},
        {"1,2,", 3, 2, 4},      // one short
        {"1,2,3,4,", 3, 3, 6},  // one more than the most
        {"1,2,3", 3, 2, 4},     // the last without its comma
        {std::string(200, '7') + ",", 1, 1, 201},
        {std::string(130, ','), 200, 130, 130},
    };
    for (const auto& c : cases) {
        ValueList read;
        read.read(c.text, c.most);
        // In "1,2,3" the 3 lacks its comma, so size is 2 and used is 4, commas included.
        EXPECT_EQ(read.size(), c.size) << c.text;
        EXPECT_EQ(read.usedBytes(), c.used) << c.text;
    }
}

}  // namespace
}  // namespace board
