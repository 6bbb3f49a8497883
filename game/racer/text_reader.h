#pragma once

#include <string>

namespace game {

/// Default racer names.
class TextReader {
  public:
    /// The name a racer gets when none is chosen: "玩家".
    static std::string getRandomName();
};

}  // namespace game
