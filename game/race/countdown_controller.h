#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace game {

/// The start commands before a race. This first version owns the false-start message, which
/// every screen transition hides.
class CountdownController : public engine::Component {
public:
    /// Deactivates both false-start texts.
    void hideFalseStartText() {
        if (falseStartText0) falseStartText0->setActive(false);
        if (falseStartText1) falseStartText1->setActive(false);
    }

    /// The two text objects of the false-start message, wired in the scene.
    engine::Ref<engine::GameObject> falseStartText0;
    engine::Ref<engine::GameObject> falseStartText1;
};

}  // namespace game
