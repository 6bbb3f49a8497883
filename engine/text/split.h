#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The pieces between every occurrence of separator, empty pieces kept: "a::b" -> "a", "", "b";
/// ":a:" -> "", "a", ""; "" -> one "". Always n + 1 pieces for n separators.
std::vector<std::string> split(std::string_view text, char separator);

/// The pieces with separator between each two (none at the ends); join(split(t, c), c) == t.
std::string join(const std::vector<std::string>& pieces, std::string_view separator);

}  // namespace engine
