/*
 * Fills one leaderboard row from the values it is given and passes its clicks on to the
 * leaderboard manager. init comes first: it stores the manager, the ids and the component
 * references that the click handlers use later. Those handlers do nothing without a manager, and
 * the row's own routines carry the download and the friend request.
 */
#include "game/online/leaderboard_entry_button_controller.h"

#include <utility>

#include "engine/text/number_text.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/online/leaderboard_manager.h"
#include "game/online/leaderboard_page.h"
#include "game/ui/tooltip_controller.h"

namespace game {
namespace {

// A missing child or a child without a text component is skipped, so a row layout may leave out
// some of the labels.
void setChildText(const engine::GameObject& row, std::string_view name, std::string text) {
    const auto child = row.findChild(name);
    if (!child)
        return;
    if (const auto t = child->getComponent<engine::Text>())
        t->text = std::move(text);
}

}  // namespace

void LeaderboardEntryButtonController::init(engine::Ref<LeaderboardManager> _lbm, int _raceEvent,
                                            std::string _pfid, int _position, std::string _userName,
                                            float _score, std::string _racerName,
                                            std::string _date, std::string _reaction) {
    lbm = std::move(_lbm);
    raceEvent = _raceEvent;
    pfid = std::move(_pfid);
    position = _position;
    userName = std::move(_userName);
    score = _score;
    racerName = std::move(_racerName);
    date = std::move(_date);
    button = getComponent<engine::Button>();
    image = getComponent<engine::Image>();

    const bool timeBoard = LeaderboardPage::isTimeBoard(raceEvent);
    // Places are counted from 0 inside and from 1 on screen, so position 0 reads "1".
    setChildText(object(), "Text_Placing", std::to_string(position + 1));
    setChildText(object(), "Text_Username", userName);
    setChildText(object(), "Text_Racername", racerName);
    setChildText(object(), "Text_Score",
                 timeBoard ? engine::fixed(score, 3) + " sec" : engine::fixed(score, 0) + " pts");
    // Without a reaction the label is set to empty text, which clears whatever the row showed
    // before.
    setChildText(object(), "Text_Reaction", _reaction.empty() ? "" : "反应 " + _reaction);
    // A score board has no ghost to fetch.
    if (!timeBoard && button)
        button->interactable = false;
    // The reference is kept even when the button is hidden. From here on the member lbm must be
    // used, as the parameter was moved from above.
    if (const auto child = object().findChild(FRIEND_BUTTON)) {
        friendButton = child->getComponent<engine::Button>();
        child->setActive(lbm && lbm->canBefriend(pfid));
    }
}

void LeaderboardEntryButtonController::addFriend() {
    if (!lbm)
        return;
    // The manager's routine gets a reference to this row, whereas the download gets just the event
    // and the player id.
    startRoutine(FRIEND_ROUTINE, lbm->addFriend(selfRef<LeaderboardEntryButtonController>()));
}

void LeaderboardEntryButtonController::showBefriended() {
    if (!friendButton)
        return;
    // Disabled before the label changes, so the label lookup has no effect on whether clicks are
    // blocked.
    friendButton->interactable = false;
    setChildText(*friendButton->gameObject(), "Text",
                 std::string(LeaderboardManager::BEFRIENDED_LABEL));
}

void LeaderboardEntryButtonController::downloadRacer() {
    if (!lbm)
        return;
    startRoutine(DOWNLOAD_ROUTINE, lbm->downloadRacer(raceEvent, pfid));
    // The tint marks that the download was started, not that it succeeded.
    if (image)
        image->color = DOWNLOAD_TINT;
}

void LeaderboardEntryButtonController::hideTooltip() {
    if (lbm && lbm->tooltipController)
        lbm->tooltipController->hide();
}

// Covers the references that init looks up on the row and its child; lbm is left as it is.
void LeaderboardEntryButtonController::remapRefs(const engine::RefRemap& remap) {
    remap.remap(button);
    remap.remap(image);
    remap.remap(friendButton);
}

}  // namespace game
