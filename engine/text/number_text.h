#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The number text of the save format: how every number inside a stored string is written and
// read back. Independent of the locale; "." is always the decimal point.

/// Plain decimal digits, "-" in front of negative values, no grouping: "-1", "0", "9000".
std::string formatInt(int value);

/// The float's exact value rounded (half to even) to at most 7 significant digits, trailing
/// zeros and a trailing "." dropped. Magnitudes in [1e-4, 1e7) after rounding are written in
/// fixed point ("12.5", "0.0001", "9999999"), the others in scientific form with at least two
/// exponent digits ("1E+07", "1E-05", "3.402823E+38"). Negative zero is written "0", NaN
/// "NaN", the infinities "Infinity" and "-Infinity". At most 13 characters.
std::string formatFloat(float value);

/// Reads a whole text as a decimal int: optional "-", digits, nothing else (no blanks, no "+").
/// Empty, partial ("12abc") or out-of-range texts give nullopt.
std::optional<int> parseInt(std::string_view text);

/// Reads a whole text as a float, rounded to the nearest: what formatFloat writes ("12.5",
/// "-1", "1E-05", "3.402823E+38", "NaN", "Infinity", "-Infinity") and other plain decimal
/// forms ("1e5", ".5"). Texts with blanks, a "+" sign, trailing characters, or a magnitude
/// outside the float range give nullopt. A written float reads back to the same text:
/// formatFloat(*parseFloat(formatFloat(x))) == formatFloat(x) for every float but 16 (checked
/// over all 2^32), whose text is "1E-38" or "1E+28" (with sign): the float nearest those lies
/// below them and is written one digit finer ("9.999999E-39"), which then holds.
std::optional<float> parseFloat(std::string_view text);

/// Whether parseFloat reads text as a finite number, without converting the plain decimals of
/// at most 30 digits (any such lies well inside the float range): for texts of thousands of
/// values that are only checked.
bool isFiniteFloatText(std::string_view text);

/// The "F0", "F2", "F3"... formats: exactly `decimals` digits after "." (none and no "." for 0),
/// the float's exact value rounded half to even ("F2" of 0.125 is "0.12", of 0.375 "0.38").
/// A result whose digits are all zero has no "-" ("F2" of -0.001 is "0.00"). decimals is
/// clamped to [0, 20]. NaN and the infinities are written as formatFloat writes them.
std::string fixed(float value, int decimals);

}  // namespace engine
