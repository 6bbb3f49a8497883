#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/ui/text.h"
#include "game/camera/environment_controller.h"

namespace game {

/// Names the stadium's theme beside the previous / next theme buttons, whichever way the
/// theme changed (the buttons, the stored theme at start-up).
class ThemeNameLabel final : public engine::Cloneable<ThemeNameLabel> {
  public:
    engine::Ref<EnvironmentController> environment;
    engine::Ref<engine::Text> text;

    /// The name shown for a theme id; "" for an id without a theme.
    static std::string_view nameOf(int theme);

    void lateUpdate() override;
    void remapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
