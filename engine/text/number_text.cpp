#include "engine/text/number_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

constexpr int SIGNIFICANT_DIGITS = 7;
constexpr int FIXED_MIN_EXPONENT = -4;  // 1e-4 is still written in fixed point
constexpr int FIXED_END_EXPONENT = 7;   // 1e7 is not

constexpr std::string_view NAN_TEXT = "NaN";
constexpr std::string_view INFINITY_TEXT = "Infinity";
constexpr std::string_view NEGATIVE_INFINITY_TEXT = "-Infinity";

/// Short plain decimals, the bulk of a recorded run's lists, read without from_chars: a
/// mantissa up to 2^24 and a power of ten up to 10^10 are both exact floats, so one IEEE
/// division rounds their quotient exactly as from_chars would. nullopt: not of that form.
std::optional<float> shortPlainDecimal(std::string_view text) {
    constexpr std::uint32_t MOST_EXACT_MANTISSA = 1u << 24;
    constexpr float POWERS_OF_TEN[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    constexpr int MOST_FRACTION_DIGITS = 10;
    const bool negative = !text.empty() && text[0] == '-';
    std::uint32_t mantissa = 0;
    int digits = 0;
    int fractionDigits = -1;  // -1 until the point
    for (std::size_t at = negative ? 1 : 0; at < text.size(); ++at) {
        const char ch = text[at];
        if (ch >= '0' && ch <= '9') {
            mantissa = mantissa * 10 + static_cast<std::uint32_t>(ch - '0');
            ++digits;
            fractionDigits += fractionDigits >= 0 ? 1 : 0;
            if (mantissa > MOST_EXACT_MANTISSA || fractionDigits > MOST_FRACTION_DIGITS) {
                return std::nullopt;
            }
        } else if (ch == '.' && fractionDigits < 0) {
            fractionDigits = 0;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    const float value = static_cast<float>(mantissa) / POWERS_OF_TEN[std::max(fractionDigits, 0)];
    return negative ? -value : value;
}

/// The scientific form formatFloat writes ("8.791685E-05"): a leading digit 1-9, any
/// decimals, and a two-digit exponent. Up to E±37 the value lies in [1e-37, 1e38), finite and
/// above the denormals, so it needs no conversion to say it reads as a finite number.
bool isModestScientific(std::string_view text) {
    constexpr int MOST_MODEST_EXPONENT = 37;
    std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    const std::size_t exponentSign = text.size() - 3;
    if (text.size() < at + 4 || text[at] < '1' || text[at] > '9' || text[exponentSign - 1] != 'E' ||
        (text[exponentSign] != '-' && text[exponentSign] != '+')) {
        return false;
    }
    const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
    ++at;
    if (at < exponentSign - 1) {
        if (text[at] != '.') {
            return false;
        }
        for (++at; at < exponentSign - 1; ++at) {
            if (!digit(at)) {
                return false;
            }
        }
    }
    return digit(exponentSign + 1) && digit(exponentSign + 2) &&
           (text[exponentSign + 1] - '0') * 10 + (text[exponentSign + 2] - '0') <=
               MOST_MODEST_EXPONENT;
}

std::string nonFiniteText(float value) {
    if (std::isnan(value)) {
        return std::string(NAN_TEXT);
    }
    return std::string(value < 0 ? NEGATIVE_INFINITY_TEXT : INFINITY_TEXT);
}

}  // namespace

std::string formatInt(int value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatFloat(float value) {
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    if (value == 0.0f) {
        return "0";  // negative zero too: it is not a negative value
    }
    // The float converts to double exactly, and to_chars rounds that exact value (half to even)
    // to "d.dddddde+XX": the 7 significant digits and the exponent after rounding. Float
    // exponents stay within two digits, so the layout is fixed.
    char scientific[16];
    std::to_chars(scientific, scientific + sizeof scientific, static_cast<double>(std::fabs(value)),
                  std::chars_format::scientific, SIGNIFICANT_DIGITS - 1);
    const int exponentMagnitude = (scientific[10] - '0') * 10 + (scientific[11] - '0');
    const int exponent = scientific[9] == '-' ? -exponentMagnitude : exponentMagnitude;

    char digits[SIGNIFICANT_DIGITS];
    digits[0] = scientific[0];
    std::copy(scientific + 2, scientific + 1 + SIGNIFICANT_DIGITS, digits + 1);
    int count = SIGNIFICANT_DIGITS;
    while (count > 1 && digits[count - 1] == '0') {
        --count;
    }

    char out[24];
    char* p = out;
    if (value < 0) {
        *p++ = '-';
    }
    if (exponent >= FIXED_MIN_EXPONENT && exponent < FIXED_END_EXPONENT) {
        if (exponent < 0) {
            *p++ = '0';
            *p++ = '.';
            p = std::fill_n(p, -exponent - 1, '0');
            p = std::copy(digits, digits + count, p);
        } else {
            const int integerDigits = exponent + 1;
            const int fromDigits = std::min(integerDigits, count);
            p = std::copy(digits, digits + fromDigits, p);
            p = std::fill_n(p, integerDigits - fromDigits, '0');
            if (count > integerDigits) {
                *p++ = '.';
                p = std::copy(digits + integerDigits, digits + count, p);
            }
        }
    } else {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = '.';
            p = std::copy(digits + 1, digits + count, p);
        }
        *p++ = 'E';
        p = std::copy(scientific + 9, scientific + 12, p);  // sign and the two exponent digits
    }
    return std::string(out, p);
}

std::optional<int> parseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<float> parseFloat(std::string_view text) {
    if (const auto plain = shortPlainDecimal(text)) {
        return plain;
    }
    if (text == NAN_TEXT) {
        return std::nanf("");
    }
    if (text == INFINITY_TEXT) {
        return HUGE_VALF;
    }
    if (text == NEGATIVE_INFINITY_TEXT) {
        return -HUGE_VALF;
    }
    // from_chars would also take "inf", "nan(...)" and the like: only digits may follow the sign.
    const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (start >= text.size() ||
        !(std::isdigit(static_cast<unsigned char>(text[start])) || text[start] == '.')) {
        return std::nullopt;
    }
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

bool isFiniteFloatText(std::string_view text) {
    constexpr std::size_t MOST_PLAIN_DIGITS = 30;
    std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t digits = 0;
    bool point = false;
    for (; at < text.size(); ++at) {
        const char ch = text[at];
        if (ch >= '0' && ch <= '9') {
            ++digits;
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (at == text.size() && digits > 0 && digits <= MOST_PLAIN_DIGITS) {
        return true;
    }
    if (isModestScientific(text)) {
        return true;
    }
    const auto value = parseFloat(text);
    return value && std::isfinite(*value);
}

std::string fixed(float value, int decimals) {
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    decimals = std::clamp(decimals, 0, 20);
    // 39 integer digits for the largest float, a sign, a point and the decimals.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::fixed, decimals);
    char* first = buffer;
    if (*first == '-' &&
        std::all_of(first + 1, result.ptr, [](char c) { return c == '0' || c == '.'; })) {
        ++first;
    }
    return std::string(first, result.ptr);
}

}  // namespace engine
