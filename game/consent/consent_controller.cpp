/*
 * Takes the player from the agreement to the health notice and on into the game. start either
 * shows the agreement panel or, with a stored agreement, goes straight to showHealthUi, which
 * onClickAgree also starts. That routine loads the game scene, waits and then activates it, and
 * from its beginning both buttons are dead.
 */
#include "game/consent/consent_controller.h"

#include "engine/core/services.h"
#include "engine/prefs/preference_store.h"
#include "game/consent/compliance_service.h"

namespace game {

void ConsentController::start() {
    if (privacyText)
        privacyText->text = data.privacyContent();
    const bool image = data.copyrightType == AgreementData::COPYRIGHT_IMAGE;
    if (companyImage)
        companyImage->setActive(image);
    if (companyText)
        companyText->text = image ? "" : std::string(COMPANY_LABEL) + data.companyName;
    if (codeText)
        codeText->text = image ? "" : std::string(CODE_LABEL) + data.registrationNum;
    if (agreePanel)
        agreePanel->setActive(false);
    if (healthPanel)
        healthPanel->setActive(false);

    const engine::PreferenceStore* prefs = services().prefs;
    if (prefs && prefs->getInt(KEY_AGREE, 0) == 1) {
        startRoutine("health notice", showHealthUi());
    } else if (agreePanel) {
        agreePanel->setActive(true);
    }
}

void ConsentController::remapRefs(const engine::RefRemap& remap) {
    remap.remap(agreePanel);
    remap.remap(healthPanel);
    remap.remap(privacyText);
    remap.remap(companyText);
    remap.remap(codeText);
    remap.remap(companyImage);
}

void ConsentController::onClickAgree() {
    // A second click would otherwise run a second notice and load the game scene twice.
    if (noticeStarted_)
        return;
    // Without a store the agreement counts for this run only, and the panel returns at the next
    // start.
    if (engine::PreferenceStore* prefs = services().prefs)
        prefs->setInt(KEY_AGREE, 1);
    if (agreePanel)
        agreePanel->setActive(false);
    startRoutine("health notice", showHealthUi());
}

void ConsentController::onClickDecline() {
    if (noticeStarted_)
        return;
    if (service)
        service->exitApplication();
}

engine::Routine ConsentController::showHealthUi() {
    // Nothing resets this, so a late decline can no longer exit.
    noticeStarted_ = true;
    if (healthPanel)
        healthPanel->setActive(true);
    // The notice is drawn once before the scene is built behind it.
    co_await engine::nextFrame();
    if (loadGameScene)
        loadGameScene();
    co_await engine::seconds(NOTICE_SECONDS);
    // Hidden before the hand-over, because activateGameScene may let this scene go.
    if (healthPanel)
        healthPanel->setActive(false);
    if (activateGameScene)
        activateGameScene();
}

}  // namespace game
