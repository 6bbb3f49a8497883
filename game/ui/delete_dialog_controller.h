#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class RectTransform;
class Toggle;
}  // namespace engine

namespace game {

class GlobalController;
class SelectionListScript;

/// The small dialog that confirms deleting a racer, shared by the player list (list1) and
/// the ghost list (list2). It opens at the pointer; confirming removes the racer's button
/// from the player list, and with the ghost toggle on from the ghost list too.
class DeleteDialogController : public engine::Cloneable<DeleteDialogController> {
  public:
    /// The dialog opens this many canvas units below the pointer.
    static constexpr float BELOW_POINTER = 270.0f;

    engine::Ref<GlobalController> gc;
    /// The object shown and hidden.
    engine::Ref<engine::GameObject> root;
    engine::Ref<SelectionListScript> list1;
    engine::Ref<SelectionListScript> list2;
    /// The dialog's rectangle (unset: root's).
    engine::Ref<engine::RectTransform> dialogRect;
    /// The canvas, whose horizontal local scale converts pointer pixels to canvas units.
    engine::Ref<engine::GameObject> canvas;
    /// On: the racer's ghost button goes too.
    engine::Ref<engine::Toggle> deleteGhostToggle;

    /// The dialog starts hidden.
    void start() override;
    /// Places the dialog at the pointer: anchored at (x / s, y / s - 270), s the canvas
    /// scale; then shows root.
    void show();
    /// Bound to the cancel control.
    void hide();
    /// Bound to the confirm control: deletes list1's button to delete, list2's when the
    /// toggle is on, then frees a character slot (only when list1's racer was deleted).
    void deleteRacer();
    bool shown() const { return root && root->activeSelf(); }
};

}  // namespace game
