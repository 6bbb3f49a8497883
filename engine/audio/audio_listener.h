#pragma once

#include "engine/core/component.h"

namespace engine {

/// The ears of the scene, on the camera that shows the game: spatial sources are panned by
/// its right axis and faded by their distance from it. The last one enabled hears.
class AudioListener : public Cloneable<AudioListener> {
  public:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
