#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"

namespace engine {
class Image;
class Text;
class RectTransform;
}  // namespace engine

namespace game {

class GlobalController;

/// A text box that follows the pointer: who made a racer, what an event or a character slot
/// needs to unlock. The component sits on the tooltip's root, which stays active; showing and
/// hiding switch the box and the text on and off.
class TooltipController : public engine::Cloneable<TooltipController> {
  public:
    /// The text the box is sized with at scene start.
    static constexpr std::string_view EXAMPLE_TEXT = "Example Text";
    /// Heads every requirement text.
    static constexpr std::string_view UNLOCK_HEADER = "通过获取解锁:";
    /// show(NO_HIDE) keeps the tooltip until hide().
    static constexpr float NO_HIDE = -1.0f;

    engine::Ref<GlobalController> gc;
    /// The box, sized to the text plus padding.
    engine::Ref<engine::Image> backgroundImage;
    engine::Ref<engine::RectTransform> backgroundRect;
    /// A rich text.
    engine::Ref<engine::Text> text;
    /// The tooltip's own rectangle, moved to the pointer every frame (unset: this object's).
    engine::Ref<engine::RectTransform> tooltipRect;
    /// The canvas, whose horizontal local scale converts pointer pixels to canvas units.
    engine::Ref<engine::GameObject> canvas;
    /// Added to the text's rendered size (canvas units).
    glm::vec2 padding{20.0f, 20.0f};
    /// The screen the tooltip describes (unset: any). A control that is switched off with its
    /// screen gets no pointer-leave, so the tooltip hides itself when that screen goes.
    engine::Ref<engine::GameObject> screen;

    /// Sized with "Example Text" and hidden.
    void start() override;
    /// Follows the pointer; hides when its screen is off.
    void update() override;

    /// Shows box and text; with `time` above -1, hides them `time` game seconds later (a
    /// later show does not cancel that).
    void show(float time);
    /// Sets the text and fits the box around it.
    void setText(const std::string& str);
    void hide();
    /// Whether the box and text are on.
    bool shown() const;
    /// Bound to the pointer entering an event button: its rank, or what unlocks it.
    void showUnlockReq(int raceEvent);
    /// Bound to the pointer entering the new-racer button with "Character Slot": the slots
    /// left and what pays the next one. Any other argument does nothing.
    void showUnlockReq(std::string_view thingToUnlock);
    /// "通过获取解锁:" and a "\n - " line for each entry (the flag is not used).
    static std::string formatListToUnlockText(const std::vector<std::string>& list,
                                              bool canSatisfyAny);

  private:
    engine::Routine hideAfter(float time);
    void setShown(bool on);
    float canvasScale() const;
};

}  // namespace game
