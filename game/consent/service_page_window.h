#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"

namespace game {

/// The window the compliance service's pages open in: the privacy policy, customer service,
/// more games. One window, its title and text set by what was asked for.
class ServicePageWindow final : public engine::Cloneable<ServicePageWindow> {
  public:
    engine::Ref<engine::GameObject> window;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> body;

    void open(const std::string& pageTitle, const std::string& text);
    void close();
    void remapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
