/*
 * Pins down the text forms of ints and floats and the parsers that read them back. Fixed tables
 * hold the edges, then runs of random numbers and texts check the functions against one another
 * and against the C and C++ libraries. Parsed floats are mostly compared by their bits, because ==
 * takes -0 and 0 as equal. The random generators start from constant seeds, so a failure repeats
 * on the next run.
 */
#include "engine/text/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "tests/support/random_decimal.h"

namespace engine {
namespace {

// INT_MIN is the hard one: its magnitude, 2147483648, does not fit an int, so a formatter that
// negates first and prints the digits afterwards would overflow.
TEST(FormatInt, PlainDecimal) {
    const struct {
        int value;
        const char* text;
    } cases[] = {
        {0, "0"}, {-1, "-1"}, {9000, "9000"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatInt(c.value), c.text);
    }
}

// Used in both directions: the format test turns `value` into `text`, the parse test turns `text`
// into `value`.
struct FloatCase {
    float value;
    const char* text;
};

// Values are rounded to seven significant digits and trailing zeros are dropped. The rounded
// value, not the float itself, picks the notation: fixed point from 1e-4 up to but not including
// 1e7, scientific outside, with a signed exponent of at least two digits. So 1234567.8f gives
// 1234568, while 9999999.5f has already become 1E+07.
TEST(FormatFloat, SevenSignificantDigits) {
    const FloatCase cases[] = {
        {12.5f, "12.5"},
        {0.04f, "0.04"},
        {-1.0f, "-1"},
        {0.0f, "0"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.3333333"},
        {-2.0f / 3.0f, "-0.6666667"},
        {3.4028235E+38f, "3.402823E+38"},
        {-FLT_MAX, "-3.402823E+38"},
        {1e-5f, "1E-05"},
        {1e7f, "1E+07"},
        {9999999.0f, "9999999"},
        {1234567.8f, "1234568"},
        {0.0001f, "0.0001"},  // the float is just below 1e-4 but rounds to it: fixed point
        {0.00012345678f, "0.0001234568"},
        {std::nextafter(0.0001f, 0.0f), "9.999999E-05"},  // stays below 1e-4: scientific
        {9999999.5f, "1E+07"},                            // rounds up to 1e7: scientific
        {12345678.0f, "1.234568E+07"},
        {100.0f, "100"},
        {1000000.0f, "1000000"},
        {0.5f, "0.5"},
        {10.25f, "10.25"},
        {-0.001f, "-0.001"},
        {1.5e-12f, "1.5E-12"},
        {2.5e+20f, "2.5E+20"},
        {FLT_MIN, "1.175494E-38"},
        {1.401298464e-45f, "1.401298E-45"},  // smallest subnormal
        {1e10f, "1E+10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFloat(c.value), c.text) << "value " << c.value;
    }
}

TEST(FormatFloat, RoundsTheExactValueHalfToEven) {
    // Both are exact floats lying halfway between two 7-digit numbers.
    EXPECT_EQ(formatFloat(1234567.5f), "1234568");
    // The pair tells the tie rules apart: rounding halves upwards would also give 1234568 above,
    // but 1234569 here.
    EXPECT_EQ(formatFloat(1234568.5f), "1234568");
    // The shortest texts of these floats end in a 5 at the eighth digit; only their exact
    // values (1.0000034570..., 1.0000025033...) tell which way the seventh digit goes.
    EXPECT_EQ(formatFloat(1.0000035f), "1.000003");
    // Rounding the shortest text half to even would fail on both: 1.0000035 would become 1.000004
    // and 1.0000025 would become 1.000002.
    EXPECT_EQ(formatFloat(1.0000025f), "1.000003");
    // Eight exact digits that end in 5, so again a tie: the seventh digit, 1, is odd and goes up
    // to 2.
    EXPECT_EQ(formatFloat(16777215.0f), "1.677722E+07");
}

// Negative zero and NaN lose their sign in the text. parseFloat does keep the sign of "-0", so
// negative zero is a value that does not survive the trip through formatFloat.
TEST(FormatFloat, SpecialValues) {
    EXPECT_EQ(formatFloat(-0.0f), "0");
    EXPECT_EQ(formatFloat(std::nanf("")), "NaN");
    EXPECT_EQ(formatFloat(-std::nanf("")), "NaN");
    EXPECT_EQ(formatFloat(HUGE_VALF), "Infinity");
    EXPECT_EQ(formatFloat(-HUGE_VALF), "-Infinity");
}

// The parser must use up the whole text. An int that is out of range gives nothing rather than the
// nearest limit, and a leading plus or a space on either side is refused, while leading zeros are
// fine.
TEST(ParseInt, WholeTextOrNothing) {
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"0", 0},
        {"-1", -1},
        {"9000", 9000},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"+1", std::nullopt},
        {"2147483648", std::nullopt},
        {"1e3", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseInt(c.text), c.value) << "text \"" << c.text << '"';
    }
}

// The parser takes more than formatFloat writes: a small e, an exponent without sign or leading
// zero, and a point with digits on one side only.
TEST(ParseFloat, AcceptsWhatFormatWritesAndPlainDecimals) {
    const FloatCase cases[] = {
        {12.5f, "12.5"},
        {-1.0f, "-1"},
        {0.0f, "0"},
        {1e-5f, "1E-05"},
        {1e7f, "1E+07"},
        {3.402823E+38f, "3.402823E+38"},
        {1.401298E-45f, "1.401298E-45"},
        {100000.0f, "1e5"},
        {0.5f, ".5"},
        {5.0f, "5."},
        {1.5e-12f, "1.5E-12"},
        {HUGE_VALF, "Infinity"},
        {-HUGE_VALF, "-Infinity"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseFloat(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(*parsed), std::bit_cast<std::uint32_t>(c.value))
            << c.text;
    }
    // NaN stays out of the table because it has many bit patterns, and the table demands one exact
    // pattern.
    EXPECT_TRUE(std::isnan(parseFloat("NaN").value()));
    EXPECT_TRUE(std::signbit(parseFloat("-0").value()));
}

// Names count only in the exact spelling formatFloat uses, although from_chars would take "inf"
// and "nan". Numbers out of range are refused too, not turned into infinity or zero: 3.402824E+38
// lies beyond the largest float, about 3.4028235E+38, and 1E-50 is far below the smallest
// subnormal.
TEST(ParseFloat, RejectsPartialOrForeignTexts) {
    const char* rejected[] = {"",      "-",     ".",    "12abc",    "1.5.2", " 1",
                              "1 ",    "+1",    "1,5",  "1E",       "1E+",   "E5",
                              "inf",   "nan",   "-NaN", "infinity", "0x10",  "3.402824E+38",
                              "1E+39", "1E-50", "--1",  "1e5e"};
    for (const char* text : rejected) {
        EXPECT_EQ(parseFloat(text), std::nullopt) << "text \"" << text << '"';
    }
}

// Random bit patterns cover every exponent; NaN and the infinities are in the fixed tables.
std::vector<float> randomFiniteFloats(std::size_t count) {
    std::mt19937 rng(20261223);
    std::vector<float> floats;
    while (floats.size() < count) {
        // The generator's result type may be wider than 32 bits, and bit_cast needs both sizes
        // equal, hence the cast.
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        // One pattern in 256 has all exponent bits set and is drawn again, so the caller still
        // gets exactly `count` floats.
        if (std::isfinite(f)) {
            floats.push_back(f);
        }
    }
    return floats;
}

// Counts the digits of the shortest text that reads back as `f`. The scientific form has no
// padding zeros: 1e10f is "1e+10" and counts one digit, where fixed point would count eleven;
// 12.5f is "1.25e+01" and counts three.
int significantDigitsOfShortest(float f) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::scientific);
    int digits = 0;
    // to_chars writes no terminating zero, so its end pointer bounds the loop; stopping at the e
    // keeps the exponent's digits out of the count.
    for (const char* p = buffer; p != result.ptr && *p != 'e'; ++p) {
        digits += std::isdigit(static_cast<unsigned char>(*p)) ? 1 : 0;
    }
    return digits;
}

// isFiniteFloatText must say yes exactly when parseFloat gives a finite value. "NaN" and
// "Infinity" parse but still count as no.
TEST(IsFiniteFloatText, AgreesWithParseFloat) {
    const auto parsesFinite = [](std::string_view t) {
        const auto v = parseFloat(t);
        return v && std::isfinite(*v);
    };
    const std::string_view cases[] = {"0",
                                      "-0",
                                      "12.5",
                                      "1.",
                                      ".5",
                                      "-.5",
                                      "-",
                                      ".",
                                      "",
                                      "-.",
                                      "1..2",
                                      "1.2.3",
                                      "0012.50",
                                      "1e5",
                                      "1E-05",
                                      "3.402823E+38",
                                      "1e39",
                                      "-1e39",
                                      "1e-50",
                                      "NaN",
                                      "Infinity",
                                      "-Infinity",
                                      "inf",
                                      "+1",
                                      " 1",
                                      "1 ",
                                      "1,",
                                      "0x10",
                                      "123456789012345678901234567890",
                                      "1234567890123456789012345678901234567890",
                                      "0.000000000000000000000000000001",
                                      "0.00000000000000000000000000000000000000000000001",
                                      "340282350000000000000000000000000000000",
                                      "340282360000000000000000000000000000000"};
    for (const std::string_view t : cases) {
        EXPECT_EQ(isFiniteFloatText(t), parsesFinite(t)) << '"' << t << '"';
    }
    // These crowd the ends of the range, where the exponent alone can't decide: 3.402823E+38 fits
    // and 9.999999E+38 does not. 1E-45 rounds to the smallest subnormal, about 1.4E-45, but 1E-46
    // is nearer to zero.
    const std::string_view scientific[] = {
        "9.999999E+37", "9.999999E+38", "3.402823E+38", "1E-37",         "1E-38",
        "1.175494E-38", "1E-45",        "1E-46",        "-8.791685E-05", "1.5E5",
        "1.E+07",       "0.5E-05",      "1E+07",        "-1E-99",        "1.2.3E-05"};
    for (const std::string_view t : scientific) {
        EXPECT_EQ(isFiniteFloatText(t), parsesFinite(t)) << '"' << t << '"';
    }
    // Random texts over the characters a number is made of.
    std::mt19937 rng(7);
    for (int n = 0; n < 20000; ++n) {
        std::string t = rng() % 2 ? "-" : "";
        t += static_cast<char>('0' + rng() % 10);
        if (rng() % 2) {
            t += '.' + std::to_string(rng() % 1000000);
        }
        // The cast comes before the subtraction because an unsigned difference would wrap.
        // Exponents run from -60 to 59, past both ends of the float range.
        const int exponent = static_cast<int>(rng() % 120) - 60;
        const int magnitude = std::abs(exponent);
        t += exponent < 0 ? "E-" : "E+";
        // Writes two digits even for small exponents, as formatFloat does: 7 becomes "07".
        t += static_cast<char>('0' + magnitude / 10);
        t += static_cast<char>('0' + magnitude % 10);
        ASSERT_EQ(isFiniteFloatText(t), parsesFinite(t)) << '"' << t << '"';
    }
    const std::string alphabet = "0123456789.-eE+";
    for (int n = 0; n < 20000; ++n) {
        std::string t(1 + rng() % 12, ' ');
        for (char& ch : t) {
            // The first ten characters of the alphabet are the digits, so their order matters.
            // Half the draws take digits only, which leaves five characters in six a digit and
            // lets more texts come out well formed.
            ch = alphabet[rng() % (rng() % 2 ? 10 : alphabet.size())];
        }
        ASSERT_EQ(isFiniteFloatText(t), parsesFinite(t)) << '"' << t << '"';
    }
}

// Parsing gives the float nearest to the text, no farther from it than `f` was, so it should round
// to the same seven digits. That can break only at a power of ten, where the digits just below are
// ten times finer.
TEST(NumberText, FloatTextIsStableThroughAParse) {
    for (const float f : randomFiniteFloats(300000)) {
        const std::string text = formatFloat(f);
        const auto parsed = parseFloat(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        const bool settlesLater = text == "1E-38" || text == "-1E-38" || text == "1E+28" ||
                                  text == "-1E+28";  // the 16 floats of the next test
        if (!settlesLater) {
            ASSERT_EQ(formatFloat(*parsed), text)
                << "value bits " << std::bit_cast<std::uint32_t>(f);
        }
        // A float that 7 digits identify comes back exactly.
        if (significantDigitsOfShortest(f) <= 7) {
            // Floats that need eight or nine digits lose some in the text and may come back as a
            // neighbour, so equal bits are asked only of the others.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(*parsed), std::bit_cast<std::uint32_t>(f))
                << text;
        }
    }
}

// 0x006ce3f0 is about 1.0000002E-38 and is written as 1E-38. The float nearest to that text is
// about 9.9999994E-39, and below the power of ten seven digits are fine enough to show the
// difference: 9.999999E-39.
TEST(NumberText, DecadeTextsWhoseNearestFloatLiesBelowSettleAfterOneReadBack) {
    const struct {
        std::uint32_t bits;
        const char* first;
        const char* settled;
    } cases[] = {
        {0x006ce3f0u, "1E-38", "9.999999E-39"},
        {0x806ce3f2u, "-1E-38", "-9.999999E-39"},
        {0x6e013f3du, "1E+28", "9.999999E+27"},
    };
    for (const auto& c : cases) {
        const std::string first = formatFloat(std::bit_cast<float>(c.bits));
        EXPECT_EQ(first, c.first);
        const std::string second = formatFloat(parseFloat(first).value());
        EXPECT_EQ(second, c.settled);
        // One more round must change nothing, otherwise the text would keep drifting with each
        // save and load.
        EXPECT_EQ(formatFloat(parseFloat(second).value()), c.settled);
    }
}

TEST(NumberText, FloatTextMatchesSevenDigitRounding) {
    // The independent reference: C's %.6E rounds the exact value to 7 significant digits.
    for (const float f : randomFiniteFloats(100000)) {
        char reference[32];
        // Widening a float to double is exact, so the only rounding is the one to seven digits.
        std::snprintf(reference, sizeof reference, "%.6E", static_cast<double>(f));
        const float rounded = std::strtof(reference, nullptr);
        const auto parsed = parseFloat(formatFloat(f));
        ASSERT_TRUE(parsed.has_value());
        // The floats are compared because the texts differ in form: 12.5 against 1.250000E+01.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(*parsed), std::bit_cast<std::uint32_t>(rounded))
            << reference << " vs " << formatFloat(f);
    }
}

TEST(ParseFloat, ShortPlainDecimalsRoundAsFromChars) {
    // Short decimals take a quicker road than from_chars; they must land on the same float,
    // at the edges of that road (2^24, ten fraction digits) and past them.
    const auto reference = [](const std::string& t) {
        float v = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        return r.ec == std::errc() && r.ptr == t.data() + t.size() ? std::optional<float>(v)
                                                                   : std::nullopt;
    };
    // 16777217 is 2^24 + 1, which no float holds: it ties between 16777216 and 16777218 and goes
    // to the even one. 1677721.6 and 1677721.7 have the digits 16777216 and 16777217, on either
    // side of the same edge, and 000000000012 is long only through its leading zeros.
    std::vector<std::string> texts = {"16777216",      "16777217",  "16777215",  "0.0000000001",
                                      "0.00000000001", "1677721.6", "1677721.7", "-0.1",
                                      "9999999",       "0.3",       "2.675",     "11.42857",
                                      "000000000012"};
    std::mt19937 rng(11);
    for (int n = 0; n < 200000; ++n) {
        texts.push_back(test_support::randomDecimal(rng, 10, 4));
    }
    for (const std::string& t : texts) {
        const auto expected = reference(t);
        ASSERT_TRUE(expected.has_value()) << t;
        const auto parsed = parseFloat(t);
        ASSERT_TRUE(parsed.has_value()) << t;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(*parsed), std::bit_cast<std::uint32_t>(*expected))
            << '"' << t << '"';
    }
}

TEST(NumberText, IntTextRoundTrips) {
    std::mt19937 rng(7);
    for (int i = 0; i < 10000; ++i) {
        // The cast maps the upper half of the 32-bit range to negative ints, so both signs are
        // drawn.
        const int value = static_cast<int>(rng());
        ASSERT_EQ(parseInt(formatInt(value)), value);
    }
}

// Rounds the float's exact value, ties to even, and pads with zeros up to `decimals`. A result of
// zero loses its minus sign (-0.4 gives 0, -0.6 gives -1), a negative count of decimals works as
// 0, and large values are written in full without an exponent.
TEST(Fixed, DigitsOfTheValueRoundedToTheDecimals) {
    const struct {
        float value;
        int decimals;
        const char* text;
    } cases[] = {
        {10.4567f, 2, "10.46"},
        {10.4567f, 3, "10.457"},
        {10.4567f, 0, "10"},
        {12.0f, 2, "12.00"},
        {0.125f, 2, "0.12"},  // exact halves go to the even digit
        {0.375f, 2, "0.38"},
        {2.5f, 0, "2"},
        {3.5f, 0, "4"},
        {0.5f, 0, "0"},
        {1.005f, 2, "1.00"},  // the float is just below 1.005
        {1.065f, 2, "1.07"},  // the float is just above 1.065
        {-3.14159f, 2, "-3.14"},
        {-0.001f, 2, "0.00"},
        {-0.0f, 3, "0.000"},
        {-0.4f, 0, "0"},
        {-0.6f, 0, "-1"},
        {9.995f, 2, "9.99"},
        {59.999f, 2, "60.00"},
        {1e10f, 0, "10000000000"},
        {3.4028235E+38f, 0, "340282346638528859811704183484516925440"},
        {1.5f, -3, "2"},
        {std::nanf(""), 2, "NaN"},
        {-HUGE_VALF, 2, "-Infinity"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixed(c.value, c.decimals), c.text) << c.value << " F" << c.decimals;
    }
}

}  // namespace
}  // namespace engine
