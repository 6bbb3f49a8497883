#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/ext/vector_uint4_sized.hpp>
#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/ui/selection_button_script.h"

namespace game {

class DeleteDialogController;
class GlobalController;
class SetupManager;
class TooltipController;

/// A list of racer buttons on the setup screen: the player list (the racer the player runs)
/// or the ghost list (the ghosts beside the player). The buttons are the children of `grid`
/// in display order; other children (the new-racer button) are passed over by every walk.
/// A list is (re)built from its stored racer ID list: every racer stored there gets a button.
class SelectionListScript : public engine::Cloneable<SelectionListScript> {
  public:
    engine::Ref<GlobalController> gc;
    /// The object each racer button is copied from (see SelectionButtonScript::makeTemplate).
    /// When unset, the list makes a default one under its own object at the first button.
    engine::Ref<engine::GameObject> buttonTemplate;
    /// The object whose children are the list's buttons, in display order.
    engine::Ref<engine::GameObject> grid;
    /// Racer IDs of the buttons in the order added (not display order).
    std::vector<std::string> buttonIDs;
    /// Racer IDs of the selected buttons in the order selected; the last is the most recent.
    std::vector<std::string> selectedButtonIDs;
    int maxSelectable = 1;
    int minSelectable = 0;
    int numSelected = 0;
    /// A new selection in a full list replaces the most recent one.
    bool replaceLastSelection = false;
    /// Key of the stored racer ID list the list shows: "PLAYABLE RACER IDS" or "SAVED RACER IDS".
    std::string sourceMemory;
    /// The racer object on the setup screen that shows the selected player racer.
    engine::Ref<engine::GameObject> previewRacer;
    /// The delete dialog; unset, a delete request removes the button at once.
    engine::Ref<DeleteDialogController> ddc;
    /// The tooltip; unset, no tooltip is shown.
    engine::Ref<TooltipController> ttc;
    /// The button that the open delete dialog will remove from this list.
    engine::Ref<SelectionButtonScript> buttonToDelete;

    // Layout of the grid (canvas units): cells fill rows from the top left, `columns` a row.
    glm::vec2 cellSize{600.0f, 80.0f};
    glm::vec2 spacing{0.0f, 10.0f};
    int columns = 1;
    bool layoutChildren = true;

    /// Resets the list and shows a button for every racer stored under `_sourceMemory`, in
    /// `_raceEvent`; with `_showIfNoTime` false, racers without a time in the event are left
    /// out. A stored ID whose record is absent or does not parse is logged and skipped. Sets
    /// the setup screen's botCount_max to 7.
    void init(int _raceEvent, std::string_view _sourceMemory, int _maxSelectable,
              int _minSelectable, bool _replaceLastSelection, bool _showIfNoTime);
    /// A new button for racer `id` in `color32`, placed by its time in `raceEvent` (before the
    /// first earlier-added button with a greater time; no time counts as -1). Null, with the
    /// reason logged and nothing added, when the racer's record is absent or does not parse.
    engine::Ref<engine::GameObject> addButton(const std::string& id, int raceEvent,
                                              glm::u8vec4 color32);
    /// The first child of grid whose racer button has `id` (one being destroyed included).
    engine::Ref<engine::GameObject> getButton(std::string_view id) const;
    engine::Ref<SelectionButtonScript> getButtonScript(std::string_view id) const;
    /// The first racer button of grid (null when there is none); logs whether grid is missing.
    engine::Ref<engine::GameObject> getFirst() const;
    /// Destroys the first button with `id` and forgets the ID in buttonIDs; the selection
    /// is left as it is.
    void removeButton(std::string_view id);
    /// Every button shows its racer's name and time in `raceEvent`; order and selection stay.
    void setForEvent(int raceEvent);
    /// Deselects every selected button in display order, then numSelected = 0.
    void toggleAllOff();
    /// Destroys every racer button and empties buttonIDs and selectedButtonIDs; numSelected
    /// stays.
    void clear();
    /// Dresses the preview racer as racer `id` (nothing when it cannot be loaded).
    void setPreviewRacer(const std::string& id);
    /// The open dialog's choice: removes buttonToDelete (if it still exists) and forgets its
    /// racer, then hides the dialog. True when a button was removed.
    bool deleteButtonToDelete();
    /// Takes racer `id` off this list's stored ID list; once no stored list names it, its
    /// racer record and its four paths-for-event records are deleted too.
    void forgetStoredRacer(const std::string& id) const;

    /// The list of playable racers, or of saved (ghost) racers, by its sourceMemory.
    bool isPlayerList() const;
    bool isGhostList() const;
    /// GlobalController's setup manager.
    engine::Ref<SetupManager> setupManager() const;
    /// The racer buttons of grid in display order (ones being destroyed included).
    std::vector<engine::Ref<SelectionButtonScript>> buttons() const;
    /// Places the grid's children in cells.
    void layoutGrid() const;

    void lateUpdate() override;

  private:
    engine::Ref<engine::GameObject> makeButton(const std::string& id, const RacerRecord& record,
                                               int raceEvent, glm::u8vec4 color32);
    engine::Ref<engine::GameObject> ensureTemplate();
    /// The racer button of a child, null for other children (the new-racer button, the
    /// template if it lives under the grid).
    engine::Ref<SelectionButtonScript> racerButtonOf(
        const engine::Ref<engine::GameObject>& child) const;
    void placeByTime(engine::GameObject& button, float time) const;
};

}  // namespace game
