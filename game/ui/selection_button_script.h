#pragma once

#include <string>
#include <string_view>

#include <glm/ext/vector_uint4_sized.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/racer/racer_record.h"
#include "game/racer/record_result.h"

namespace engine {
class PreferenceStore;
class Scene;
}  // namespace engine

namespace game {

class SelectionListScript;

/// One racer button of a selection list: shows the racer's name and its best time in the
/// shown event, and selects or deselects the racer when clicked. The button's image colour is
/// the list's button colour, strengthened while selected.
class SelectionButtonScript : public engine::Cloneable<SelectionButtonScript> {
  public:
    /// Base colours of player-list and ghost-list buttons (8-bit channels).
    static constexpr glm::u8vec4 playerButtonColor{250, 196, 192, 255};
    static constexpr glm::u8vec4 ghostButtonColor{207, 255, 236, 255};
    /// The stored time of a racer with no time in the event.
    static constexpr std::string_view NO_TIME = "-1";
    /// What TimeText shows for a racer with no time.
    static constexpr std::string_view NO_TIME_TEXT = "--";
    /// What the tooltip shows before the creator's display name, and for how long.
    static constexpr std::string_view MADE_BY = "设置者 ";
    static constexpr float TOOLTIP_SECONDS = 3.0f;
    /// A racer button is named this and its racer's name: "Racer Button Ann" in the player
    /// list, "Ghost Button Ann" in the ghost list.
    static constexpr std::string_view RACER_BUTTON_PREFIX = "Racer Button ";
    static constexpr std::string_view GHOST_BUTTON_PREFIX = "Ghost Button ";
    /// Name of the delete control under each racer button.
    static constexpr std::string_view DELETE_BUTTON = "Delete Button";
    /// setColor states.
    static constexpr std::string_view SELECTED = "selected";
    static constexpr std::string_view UNSELECTED = "unselected";
    /// The saturation is multiplied by this when selected, divided by it otherwise.
    static constexpr float SELECTED_SATURATION_FACTOR = 3.0f;

    engine::Ref<SelectionListScript> list;
    bool selected = false;
    /// The racer ID: racer name, "_", the creating user's display name, "_", nine digits.
    std::string id;
    /// Field 1 of the racer record.
    std::string racerName;
    /// The second "_"-separated piece of the ID ("" when it has none).
    std::string displayName;
    /// The personal best in the shown event as stored; "-1" means no time.
    std::string time{NO_TIME};

    /// Joins list `s`: the button becomes the last child of its grid (local placement kept).
    void init(engine::Ref<SelectionListScript> s);
    /// Fills the button from the racer record stored under `_id`, for `raceEvent` (an id that
    /// is not an event shows no time). False, with the reason logged and nothing but `id`
    /// changed, when the record is absent or does not parse.
    bool setFromRacer(const std::string& _id, int raceEvent);
    /// Fills the button from a record already read, and names it after the racer.
    void setFromRecord(const std::string& _id, const RacerRecord& record, int raceEvent);
    /// Bound to the click: selects or deselects within the list's bounds.
    void toggle();
    /// toggle() only when `setting` differs from `selected`.
    void toggle(bool setting);
    /// "selected" triples the image colour's saturation, any other state divides it by three
    /// (hue and value kept, no clamping, alpha 1).
    void setColor(std::string_view state);
    /// Bound to the pointer entering: the creator's name in the list's tooltip for 3 seconds.
    void showTooltip();
    /// Bound to the pointer leaving: hides the list's tooltip.
    void hideTooltip();
    /// Bound to the button's delete control: asks the list's dialog (or, without one, deletes
    /// at once). The last button of a list cannot be deleted.
    void showDeleteDialog();
    /// Deselects the button, forgets its racer in the store and removes it from the list.
    void removeThisButtonAndForgetAssociatedRacer();
    /// The time as a number; -1 for no time.
    float timeValue() const;

    /// The racer record stored under `id`, or why there is none.
    static RecordResult<RacerRecord> readRacer(const engine::PreferenceStore& prefs,
                                               std::string_view id);
    /// A racer button template: an inactive object tagged "Button" with an image, a Button,
    /// this script and the texts "NameText" and "TimeText", `size` canvas units large.
    static engine::Ref<engine::GameObject> makeTemplate(engine::Scene& scene,
                                                        engine::Ref<engine::GameObject> parent,
                                                        glm::vec2 size);
    /// `c` with its saturation multiplied by `factor` (hue, value kept; alpha 1; unclamped).
    static glm::vec4 scaleSaturation(glm::vec4 c, float factor);

  private:
    void setChildText(std::string_view child, std::string_view text) const;
};

}  // namespace game
