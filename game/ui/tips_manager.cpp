/*
 * Shows three different tips in one window by swapping its texts. Each tip marks its flag in
 * GlobalController and in the preferences, sets the content and opens the window. None of them
 * looks at the flag first, so deciding whether a tip is due is left to the caller. The first-race
 * text exists only in the window itself, so the other two tips save it before writing over it.
 */
#include "game/ui/tips_manager.h"

#include "engine/core/services.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/text.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"

namespace game {

namespace {

std::string textOf(const engine::Ref<engine::Text>& t) {
    return t ? t->text : std::string();
}

void setText(const engine::Ref<engine::Text>& t, std::string_view s) {
    if (t)
        t->text = std::string(s);
}

void setActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj)
        obj->setActive(on);
}

}  // namespace

void TipsManager::showTips_firstRace() {
    if (gc)
        gc->hasFirstRace = true;
    // Stored on opening, not on closing, so quitting with the window open still counts as seen.
    storeFlag(PrefKeys::HAS_FIRST_RACE);
    // The window may have shown another tip since it was authored.
    if (authoredKept_)
        setTexts(authoredHeader_, authoredBody0_, authoredBody1_, true);
    // Needed when nothing was saved yet: setTexts is then skipped and the texts are still the
    // authored ones, but the buttons must be on.
    setActive(controlsButtonL, true);
    setActive(controlsButtonR, true);
    show();
}

void TipsManager::showTips_400m() {
    if (gc)
        gc->hasFirstRace_400m = true;
    storeFlag(PrefKeys::HAS_FIRST_RACE_400M);
    // Must come before setTexts, or the 400m text would be saved as the authored one.
    keepAuthored();
    // The empty second body clears text left from the first-race tip, and false hides the leg
    // control buttons.
    setTexts(TIPS_400M_HEADER, TIPS_400M_BODY, "", false);
    show();
}

void TipsManager::showTips_leaderboard() {
    if (gc)
        gc->hasFirstLeaderboard = true;
    storeFlag(PrefKeys::HAS_FIRST_LEADERBOARD);
    keepAuthored();
    setTexts(TIPS_LEADERBOARD_HEADER, TIPS_LEADERBOARD_BODY, "", false);
    show();
}

void TipsManager::show() {
    setActive(TipsWindow, true);
    isShowing = true;
}

void TipsManager::hide() {
    setActive(TipsWindow, false);
    isShowing = false;
}

void TipsManager::setTexts(std::string_view header, std::string_view body0, std::string_view body1,
                           bool controlsShown) {
    setText(headerText, header);
    setText(bodyText0, body0);
    setText(bodyText1, body1);
    setActive(controlsButtonL, controlsShown);
    setActive(controlsButtonR, controlsShown);
}

// Saves once only. If the 400m tip comes first and the leaderboard tip second, the second call
// returns here, as the window then holds the 400m text.
void TipsManager::keepAuthored() {
    if (authoredKept_)
        return;
    authoredHeader_ = textOf(headerText);
    authoredBody0_ = textOf(bodyText0);
    authoredBody1_ = textOf(bodyText1);
    authoredKept_ = true;
}

void TipsManager::storeFlag(std::string_view key) {
    if (engine::PreferenceStore* prefs = services().prefs)
        prefs->setInt(key, 1);
}

}  // namespace game
