/*
 * Splits a text of values, each ended by a comma, by noting where the commas are, and turns values
 * into floats on demand. read() must come first: the other methods work on the positions it stored
 * and on a view of the text, which must still exist. Short plain decimals are converted by bit
 * arithmetic, and the rest go to the engine's parser. Without SSE2 the plain path is off and the
 * parser does it all.
 */
#include "server/value_list.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/text/number_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace board {
namespace {

#if defined(__SSE2__)
// The address needs no alignment, but all 16 bytes must be readable.
__m128i sixteenBytes(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Bit k of the result is set where byte k equals c.
unsigned bytesEqual(__m128i x, char c) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(c))));
}

// Bytes below '0' wrap round to large unsigned values, so one comparison covers both ends: '7'
// gives 7 and passes, '.' gives 0xfe and does not.
unsigned digitBytes(__m128i x) {
    const __m128i fromZero = _mm_sub_epi8(x, _mm_set1_epi8('0'));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero)));
}
#endif

/// Eight digit values (0-9, the first in the lowest byte) as one number, in three
/// multiplications instead of eight steps.
std::uint32_t eightDigits(std::uint64_t digits) {
    // For 12345678 this leaves the pairs 12, 34, 56 and 78 in every second byte. The next step
    // adds 12 x 1000000 + 56 x 100 and 34 x 10000 + 78 in the upper half, which the shift brings
    // down.
    digits = (digits * 10) + (digits >> 8);
    digits = (((digits & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
              (((digits >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
             32;
    return static_cast<std::uint32_t>(digits);
}

}  // namespace

void ValueList::read(std::string_view text, std::size_t most) {
    text_ = text;
    ends_.clear();
    ends_.reserve(most);
    std::size_t at = 0;
#if defined(__SSE2__)
    // Sixty-four bytes at a time, and no step waits on the value before it: reading value
    // after value is bound by each one's end being known before the next can be looked at.
    for (; at + 64 <= text.size() && ends_.size() < most; at += 64) {
        std::uint64_t found = 0;
        for (std::size_t part = 0; part < 4; ++part) {
            found |= static_cast<std::uint64_t>(
                         bytesEqual(sixteenBytes(text.data() + at + 16 * part), ','))
                     << (16 * part);
        }
        // Takes the commas in text order, clearing the lowest set bit each round.
        for (; found != 0; found &= found - 1) {
            ends_.push_back(static_cast<std::uint32_t>(at) +
                            static_cast<std::uint32_t>(std::countr_zero(found)));
        }
    }
#endif
    // Reads what is left after the full blocks, or the whole text without SSE2. Text after the
    // last comma makes no value.
    for (; at < text.size() && ends_.size() < most; ++at) {
        if (text[at] == ',') {
            ends_.push_back(static_cast<std::uint32_t>(at));
        }
    }
    // The last block may have added more commas than asked for.
    ends_.resize(std::min(ends_.size(), most));
}

std::string_view ValueList::operator[](std::size_t i) const {
    const std::size_t start = startOf(i);
    return text_.substr(start, ends_[i] - start);
}

ValueList::PlainLook ValueList::plainLook(std::size_t i) const {
#if defined(__SSE2__)
    const std::size_t start = startOf(i);
    const std::size_t length = ends_[i] - start;
    // The load reads 16 bytes whatever the length, so a value close to the end of the text is left
    // to the parser.
    if (length == 0 || length > 15 || start + 16 > text_.size()) {
        return {};
    }
    const __m128i x = sixteenBytes(text_.data() + start);
    // One bit per character. For "-1.5" it is 1111, made up of the sign 0001, the digits 1010 and
    // the point 0100.
    const unsigned inValue = (1u << length) - 1;
    const unsigned digits = digitBytes(x) & inValue;
    const unsigned points = bytesEqual(x, '.') & inValue;
    const unsigned sign = bytesEqual(x, '-') & 1u;
    // Computed without branching: plain and scientific values come mixed.
    return {digits != 0 && (digits | points | sign) == inValue && (points & (points - 1)) == 0,
            points};
#else
    (void)i;
    return {};
#endif
}

bool ValueList::isFinite(std::size_t i) const {
    // Plain text has at most 15 characters and no exponent, so its value is finite without being
    // computed.
    return plainLook(i).plain || engine::isFiniteFloatText((*this)[i]);
}

std::optional<float> ValueList::shortPlain(std::size_t i) const {
#if defined(__SSE2__)
    // Up to 2^24 a float holds every whole number exactly.
    constexpr std::uint32_t MOST_EXACT_MANTISSA = 1u << 24;
    constexpr float POWERS_OF_TEN[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f};
    const PlainLook look = plainLook(i);
    if (!look.plain) {
        return std::nullopt;
    }
    const std::size_t start = startOf(i);
    __extension__ using Bytes = unsigned __int128;
    Bytes v = 0;
    // Stays within the text, since plainLook accepts only values with 16 bytes from their start.
    std::memcpy(&v, text_.data() + start, sizeof v);
    const bool negative = text_[start] == '-';
    std::size_t digits = ends_[i] - start;
    if (negative) {
        v >>= 8;
        --digits;
    }
    // The point taken out: the bytes above it move down one.
    std::size_t fraction = 0;
    if (look.point != 0) {
        const auto integer =
            static_cast<std::size_t>(std::countr_zero(look.point)) - (negative ? 1 : 0);
        // Covers the digits before the point. For "12.5" it keeps "12" while the "5" moves down,
        // which gives 125 with one fraction digit.
        const Bytes below = (Bytes{1} << (8 * integer)) - 1;
        v = (v & below) | ((v >> 8) & ~below);
        --digits;
        fraction = digits - integer;
    }
    if (digits > 8) {
        return std::nullopt;
    }
    // Leading zeros make eight digits, the first in the lowest byte.
    const std::uint64_t eight = static_cast<std::uint64_t>(v) << (8 * (8 - digits));
    const std::uint32_t mantissa = eightDigits(eight & 0x0F0F0F0F0F0F0F0FULL);
    if (mantissa > MOST_EXACT_MANTISSA) {
        return std::nullopt;
    }
    // Both exact floats: one IEEE division rounds the quotient as from_chars would.
    const float value = static_cast<float>(mantissa) / POWERS_OF_TEN[fraction];
    return negative ? -value : value;
#else
    (void)i;
    return std::nullopt;
#endif
}

std::optional<float> ValueList::number(std::size_t i) const {
    if (const auto quick = shortPlain(i)) {
        return quick;
    }
    return engine::parseFloat((*this)[i]);
}

// count must not exceed the number of values read.
std::optional<std::size_t> ValueList::firstNotFinite(std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) {
        if (!isFinite(i)) {
            return i;
        }
    }
    return std::nullopt;
}

// Appends without clearing out; on failure the values before the bad one remain there.
std::optional<std::size_t> ValueList::readFinite(std::size_t count, std::vector<float>& out) const {
    for (std::size_t i = 0; i < count; ++i) {
        const auto v = number(i);
        if (!v || !std::isfinite(*v)) {
            return i;
        }
        out.push_back(*v);
    }
    return std::nullopt;
}

}  // namespace board
