/*
 * Builds the opening consent screen as a canvas of its own, with a window of terms to accept or
 * decline and a health notice that starts hidden. One controller, on an object beside the canvas,
 * receives the service, the built-in texts and references to the panels and text fields; both
 * buttons only forward their clicks to it. The controller and its data are set up first, because
 * the builders of the two panels read from it and store into it.
 */
#include "game/scene/consent_scene_builder.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/consent/compliance_service.h"
#include "game/consent/consent_controller.h"
#include "game/scene/ui_style.h"

namespace game {

namespace {

// Layout, in the canvas's 1920x1080 reference units.

/// Over anything else that may be drawn while the first scene runs.
constexpr int CONSENT_SORT_ORDER = 100;
/// The first scene has no stadium behind it: a plain dark ground.
constexpr glm::vec4 BACKGROUND = rgb(0x0e131b);
constexpr glm::vec2 AGREEMENT_SIZE{1300.0f, 860.0f};
constexpr glm::vec2 PRIVACY_CENTRE{650.0f, 510.0f};
constexpr glm::vec2 PRIVACY_SIZE{1180.0f, 400.0f};
constexpr glm::vec2 BUTTON{420.0f, 110.0f};
constexpr float COMPANY_Y = 260.0f;
constexpr float CODE_Y = 205.0f;
constexpr float BUTTON_Y = 85.0f;
constexpr glm::vec2 NOTICE_SIZE{1200.0f, 640.0f};

constexpr const char* HEALTH_TITLE = "<b>健康游戏忠告</b>";
constexpr const char* HEALTH_TEXT =
    "抵制不良游戏, 拒绝盗版游戏。\n注意自我保护, 谨防受骗上当。\n"
    "适度游戏益脑, 沉迷游戏伤身。\n合理安排时间, 享受健康生活。";

}  // namespace

ConsentSceneBuilder::ConsentSceneBuilder(engine::Scene& scene, glm::vec2 windowSize)
    : scene_(scene), windowSize_(windowSize), ui_(scene) {}

ConsentSceneBuilder::Built ConsentSceneBuilder::build(std::shared_ptr<ComplianceService> service) {
    Built out;
    auto canvas = ui_.canvas("Consent Canvas", windowSize_);
    canvas->getComponent<engine::Canvas>()->sortOrder = CONSENT_SORT_ORDER;
    ui_.fullPanel("Consent Background", canvas, BACKGROUND);
    auto controllerObject = scene_.createObject("Agreement Health");
    out.controller = controllerObject->addComponent<ConsentController>();
    // The data must be in place before buildAgreement, which takes the window's title from it.
    out.controller->data = AgreementData::builtIn();
    out.controller->service = std::move(service);
    buildAgreement(canvas, *out.controller);
    buildHealthNotice(canvas, *out.controller);
    // Both panels and the background hang under the canvas, so these two roots cover all that was
    // built here.
    out.roots = {canvas, controllerObject};
    return out;
}

void ConsentSceneBuilder::buildAgreement(const engine::Ref<engine::GameObject>& canvas,
                                         ConsentController& c) {
    const auto w = ui_.window("Agreement Panel", canvas, AGREEMENT_SIZE, c.data.title);
    c.agreePanel = w.root;
    // The texts are created empty and only their references are kept here; their wording is not
    // set by this builder.
    c.privacyText =
        ui_.text("Privacy Text", w.body, PRIVACY_CENTRE, PRIVACY_SIZE, "", UiStyle::LABEL_SIZE);
    c.privacyText->alignment = engine::TextAnchor::MiddleLeft;
    const glm::vec2 line{AGREEMENT_SIZE.x - 2.0f * UiStyle::PADDING, 50.0f};
    c.companyText = ui_.text("Company Text", w.body, {AGREEMENT_SIZE.x * 0.5f, COMPANY_Y}, line, "",
                             UiStyle::SMALL_SIZE);
    c.codeText = ui_.text("Code Text", w.body, {AGREEMENT_SIZE.x * 0.5f, CODE_Y}, line, "",
                          UiStyle::SMALL_SIZE);
    c.companyText->color = UiStyle::TEXT_MUTED;
    c.codeText->color = UiStyle::TEXT_MUTED;
    // Where a build gives the company's image instead of its name.
    c.companyImage = ui_.panel("Company Image", w.body, {AGREEMENT_SIZE.x * 0.5f, 232.0f},
                               {320.0f, 100.0f}, glm::vec4(1.0f));

    // The listeners capture this reference by value, since the plain c parameter must not be
    // relied on after the build, and they test it before each call.
    auto controller = c.object().getComponent<ConsentController>();
    ui_.button("Decline Button", w.body, {AGREEMENT_SIZE.x * 0.5f - 280.0f, BUTTON_Y}, BUTTON,
               "拒绝")
        ->onClick.addListener([controller] {
            if (controller)
                controller->onClickDecline();
        });
    ui_.button("Agree Button", w.body, {AGREEMENT_SIZE.x * 0.5f + 280.0f, BUTTON_Y}, BUTTON, "同意")
        ->onClick.addListener([controller] {
            if (controller)
                controller->onClickAgree();
        });
}

void ConsentSceneBuilder::buildHealthNotice(const engine::Ref<engine::GameObject>& canvas,
                                            ConsentController& c) {
    auto panel = ui_.fullPanel("Health Notice Panel", canvas, BACKGROUND);
    auto box =
        ui_.panel("Health Notice Box", panel, {960.0f, 540.0f}, NOTICE_SIZE, UiStyle::WINDOW);
    ui_.text("Health Notice Title", box, {NOTICE_SIZE.x * 0.5f, NOTICE_SIZE.y - 90.0f},
             {NOTICE_SIZE.x, 120.0f}, HEALTH_TITLE, UiStyle::HEADING_SIZE);
    ui_.text("Health Notice Text", box, {NOTICE_SIZE.x * 0.5f, NOTICE_SIZE.y * 0.5f - 50.0f},
             {NOTICE_SIZE.x - 2.0f * UiStyle::PADDING, 420.0f}, HEALTH_TEXT, UiStyle::BODY_SIZE);
    // Hidden from the start; healthPanel is the reference through which the controller can show
    // it.
    panel->setActive(false);
    c.healthPanel = panel;
}

}  // namespace game
