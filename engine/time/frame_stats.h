#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Frame times kept by what showed while they ran (a screen's name), so a windowed run can
/// say at its end how fast each part of the game drew.
class FrameStats {
  public:
    /// One frame of `seconds` while `label` showed; empty labels (between screens) are not
    /// kept.
    void add(std::string_view label, float seconds);
    /// One line per label, in name order: "Race Screen: 640 frames, mean 15.3 ms, 95% within
    /// 19.0 ms, slowest 31.2 ms".
    std::vector<std::string> summary() const;

  private:
    std::map<std::string, std::vector<float>, std::less<>> frames_;
};

}  // namespace engine
