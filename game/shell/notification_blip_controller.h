#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"

namespace game {

/// The short notification line ("Logged in", "not saved"...). GlobalController's
/// showNotificationBlip routine drives it.
class NotificationBlipController : public engine::Component {
  public:
    void show() {
        if (blip)
            blip->setActive(true);
    }
    void hide() {
        if (blip)
            blip->setActive(false);
    }
    void setText(const std::string& s) {
        if (text)
            text->text = s;
    }

    /// The notification object and its text, wired in the scene.
    engine::Ref<engine::GameObject> blip;
    engine::Ref<engine::Text> text;
};

}  // namespace game
