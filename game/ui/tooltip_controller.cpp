/*
 * Keeps a tooltip at the pointer and fills it with an event's rank or with what unlocks an event
 * or a character slot. The showUnlockReq() overloads read the unlock manager, then call show() and
 * setText(). All switching on and off goes through setShown(), and shown() reads the objects' own
 * active flags back, so there is no second flag to keep in step. update() moves the rectangle
 * every frame, even while the tooltip is hidden.
 */
#include "game/ui/tooltip_controller.h"

#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/text/number_text.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/progression/unlock_manager.h"
#include "game/race/race_event.h"
#include "game/shell/global_controller.h"

namespace game {

void TooltipController::start() {
    // It shows under the pointer: were it a hit target, its own box would take the hover from
    // the control it describes, and that control's leave would hide it at once.
    if (backgroundImage)
        backgroundImage->raycastTarget = false;
    if (text)
        text->raycastTarget = false;
    // Gives the box a size from real text before anything has been shown.
    setText(std::string(EXAMPLE_TEXT));
    hide();
}

void TooltipController::update() {
    // activeInHierarchy() is also false when a parent of the screen is switched off, which the
    // screen's own flag would not tell.
    if (screen && !screen->activeInHierarchy() && shown())
        hide();
    const engine::Input* input = services().input;
    if (!input)
        return;
    const auto rect = tooltipRect ? tooltipRect : getComponent<engine::RectTransform>();
    // With a canvas scale of 1.5, a pointer at (960, 540) pixels puts the box at (640, 360) canvas
    // units.
    if (rect)
        rect->setAnchoredPosition(input->pointerPosition() / canvasScale());
}

float TooltipController::canvasScale() const {
    const float s = canvas ? canvas->transform().localScale.x : 1.0f;
    return s > 0.0f ? s : 1.0f;  // a canvas scaled to nothing would send the box to infinity
}

engine::Routine TooltipController::hideAfter(float time) {
    co_await engine::seconds(time);
    hide();
}

void TooltipController::show(float time) {
    setShown(true);
    // A time of 0 still starts the routine; only values of -1 or below leave the tooltip up.
    if (time > NO_HIDE)
        startRoutine(hideAfter(time));
}

void TooltipController::hide() {
    setShown(false);
}

void TooltipController::setShown(bool on) {
    if (backgroundImage)
        backgroundImage->object().setActive(on);
    if (text)
        text->object().setActive(on);
}

bool TooltipController::shown() const {
    return (backgroundImage && backgroundImage->object().activeSelf()) ||
           (text && text->object().activeSelf());
}

void TooltipController::setText(const std::string& str) {
    if (!text)
        return;
    // The text must be set before it is measured, or the box would fit the previous text.
    text->text = str;
    const glm::vec2 size = text->preferredSize() + padding;
    if (backgroundRect)
        backgroundRect->setSizeDelta(size);
    if (auto textRect = text->getComponent<engine::RectTransform>())
        textRect->setSizeDelta(size);
}

void TooltipController::showUnlockReq(int raceEvent) {
    const UnlockManager* unlocks = gc && gc->unlockManager ? gc->unlockManager.get() : nullptr;
    if (!unlocks)
        return;
    // A rank at or below NONE changes nothing: a tooltip already on keeps its text.
    auto showRank = [this, unlocks](int event, int rank) {
        if (rank <= UnlockManager::NONE)
            return;
        show(NO_HIDE);
        setText(unlocks->getCurrentRankString(event));
    };
    auto showLocked = [this](const std::vector<std::string>& requirements) {
        show(NO_HIDE);
        setText(formatListToUnlockText(requirements, false));
    };
    switch (raceEvent) {
        // This event has no locked branch, so it shows a rank or nothing.
        case RACE_EVENT_100M:
            showRank(raceEvent, unlocks->rank_100m);
            break;
        case RACE_EVENT_200M:
            unlocks->unlocked_200m ? showRank(raceEvent, unlocks->rank_200m)
                                   : showLocked(unlocks->unlockReqList_200m);
            break;
        case RACE_EVENT_400M:
            unlocks->unlocked_400m ? showRank(raceEvent, unlocks->rank_400m)
                                   : showLocked(unlocks->unlockReqList_400m);
            break;
        case RACE_EVENT_60M:
            unlocks->unlocked_60m ? showRank(raceEvent, unlocks->rank_60m)
                                  : showLocked(unlocks->unlockReqList_60m);
            break;
        default:
            break;
    }
}

void TooltipController::showUnlockReq(std::string_view thingToUnlock) {
    const UnlockManager* unlocks = gc && gc->unlockManager ? gc->unlockManager.get() : nullptr;
    if (!unlocks || thingToUnlock != UnlockManager::CHARACTER_SLOT)
        return;
    show(NO_HIDE);
    // With 3 slots the text starts "槽: 3", then a blank line, then the header and the
    // requirements.
    setText("槽: " + engine::formatInt(unlocks->characterSlots) + "\n\n" +
            formatListToUnlockText(unlocks->unlockReqList_characterSlot, true));
}

std::string TooltipController::formatListToUnlockText(const std::vector<std::string>& list,
                                                      bool /*canSatisfyAny*/) {
    // An empty list gives the header alone.
    std::string out(UNLOCK_HEADER);
    for (const std::string& entry : list)
        out += "\n - " + entry;
    return out;
}

}  // namespace game
