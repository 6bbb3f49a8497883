#pragma once

#include <cstdint>

namespace engine {

/// `seconds` as whole nanoseconds, read as the decimal the float was written as (0.05f counts
/// as 0.05 s, not 0.0500000007 s), so waits and frame times written as decimals count exactly.
/// Negative and NaN give 0; huge values are capped (about 30 years).
std::int64_t durationNs(float seconds);
/// The product of two floats (a frame time and a time scale), each read as its decimal.
std::int64_t scaledDurationNs(float seconds, float scale);

}  // namespace engine
