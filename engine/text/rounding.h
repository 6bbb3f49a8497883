#pragma once

namespace engine {

/// The nearest int, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Values
/// beyond the int range saturate to INT_MIN / INT_MAX; NaN gives 0.
int roundHalfEven(float value);

/// The nearest whole number as a float, halves to the even neighbour; NaN and the infinities
/// come back unchanged.
float roundHalfEvenf(float value);

/// Drops the fraction towards zero (-2.7 -> -2). Saturates like roundHalfEven; NaN gives 0.
int truncate(float value);

}  // namespace engine
