#include "game/ui/delete_dialog_controller.h"

#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "game/progression/unlock_manager.h"
#include "game/shell/global_controller.h"
#include "game/ui/selection_list_script.h"

namespace game {

void DeleteDialogController::start() {
    hide();
}

void DeleteDialogController::show() {
    const engine::Input* input = services().input;
    const glm::vec2 pointer = input ? input->pointerPosition() : glm::vec2(0.0f);
    float s = canvas ? canvas->transform().localScale.x : 1.0f;
    if (!(s > 0.0f))
        s = 1.0f;  // a canvas scaled to nothing would send the dialog to infinity
    engine::Ref<engine::RectTransform> rect = dialogRect;
    if (!rect && root)
        rect = root->getComponent<engine::RectTransform>();
    if (rect)
        rect->setAnchoredPosition({pointer.x / s, pointer.y / s - BELOW_POINTER});
    if (root)
        root->setActive(true);
}

void DeleteDialogController::hide() {
    if (root)
        root->setActive(false);
}

void DeleteDialogController::deleteRacer() {
    const bool deleted = list1 && list1->deleteButtonToDelete();
    if (list2) {
        if (deleteGhostToggle && deleteGhostToggle->isOn())
            list2->deleteButtonToDelete();
        list2->buttonToDelete = {};
    }
    // Only a racer actually deleted gives its slot back: a stale dialog must not mint slots.
    if (deleted && gc && gc->unlockManager)
        gc->unlockManager->unlockCharacterSlot();
}

}  // namespace game
