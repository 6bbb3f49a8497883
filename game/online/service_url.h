#pragma once

#include <string>
#include <string_view>

namespace game {

/// The leaderboard service's address as the game accepts it: "http://HOST" or
/// "http://HOST:PORT", HOST a name of letters, digits, "-" and "." or a bracketed IPv6
/// address, PORT from 1 to 65535, nothing after it, at most MAX_LENGTH characters. Checked
/// before the HTTP library sees it: its own parsing of a very long address overflows the stack.
class ServiceUrl {
  public:
    static constexpr std::size_t MAX_LENGTH = 2048;
    /// Longest host name DNS allows.
    static constexpr std::size_t MAX_HOST_LENGTH = 253;

    /// Why `url` cannot be used, or "" when it can.
    static std::string problem(std::string_view url);
    /// The start of `url`, cut for a log line.
    static std::string shortened(std::string_view url);
};

}  // namespace game
