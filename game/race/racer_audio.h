#pragma once

#include <string_view>

#include "engine/core/component.h"

namespace engine {
class AudioSource;
}

namespace game {

/// A racer's own sounds, played by name from the racer's moments (the starting gun, settling
/// into the blocks, leaving them, each touchdown, the wind of its speed).
class RacerAudio : public engine::Cloneable<RacerAudio> {
  public:
    /// The names playSound knows.
    static constexpr std::string_view STARTING_GUN = "Starting Gun";
    static constexpr std::string_view BLOCK_RATTLE = "Block Rattle";
    static constexpr std::string_view BLOCK_EXIT = "Block Exit";
    static constexpr std::string_view FOOTFALL = "Footfall";
    static constexpr std::string_view WIND = "Wind";

    /// Template.
    engine::Ref<engine::AudioSource> as_startingGun, as_blockRattle, as_blockExit, as_footfall,
        as_wind;

    /// Plays the source of that name from its beginning at once; any other name does nothing.
    void playSound(std::string_view sound);
    /// The source of that name (null for any other name).
    engine::Ref<engine::AudioSource> source(std::string_view sound) const;

    void remapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
