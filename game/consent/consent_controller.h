#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "engine/ui/text.h"
#include "game/consent/agreement_data.h"

namespace game {

class ComplianceService;

/// The first scene's consent: the agreement panel until the player agrees (remembered under
/// "1001"), then the health notice for NOTICE_SECONDS while the game scene loads behind it,
/// then the game. A decline asks the service to exit and stores nothing.
class ConsentController : public engine::Cloneable<ConsentController> {
  public:
    /// Stored 1 once the player agreed.
    static constexpr std::string_view KEY_AGREE = "1001";
    static constexpr float NOTICE_SECONDS = 3.0f;
    /// Labels before the company's name and its registration number.
    static constexpr std::string_view COMPANY_LABEL = "著作权人: ";
    static constexpr std::string_view CODE_LABEL = "登记号: ";

    engine::Ref<engine::GameObject> agreePanel;
    engine::Ref<engine::GameObject> healthPanel;
    engine::Ref<engine::Text> privacyText;
    engine::Ref<engine::Text> companyText;
    engine::Ref<engine::Text> codeText;
    engine::Ref<engine::GameObject> companyImage;
    AgreementData data;
    std::shared_ptr<ComplianceService> service;
    /// Builds the game scene without starting it; then lets it start (and this scene go).
    std::function<void()> loadGameScene;
    std::function<void()> activateGameScene;

    void start() override;
    void remapRefs(const engine::RefRemap& remap) override;

    void onClickAgree();
    void onClickDecline();
    /// True once the notice runs (agreed now or before).
    bool noticeShown() const { return noticeStarted_; }

  private:
    engine::Routine showHealthUi();

    bool noticeStarted_ = false;
};

}  // namespace game
