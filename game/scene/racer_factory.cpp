#include "game/scene/racer_factory.h"

#include "engine/core/scene.h"
#include "game/online/play_fab_manager.h"
#include "game/racer/player_attributes.h"

namespace game {

RacerFactory::RacerFactory(engine::Scene& scene) : scene_(scene) {}

void RacerFactory::setPlayFabManager(engine::Ref<PlayFabManager> playFabManager) {
    playFabManager_ = playFabManager;
    if (template_) {
        template_->getComponent<PlayerAttributes>()->playFabManager = playFabManager;
    }
}

engine::Ref<engine::GameObject> RacerFactory::racerTemplate() {
    if (!template_) {
        buildTemplate();
    }
    return template_;
}

engine::Ref<engine::GameObject> RacerFactory::makeRacer(engine::Ref<engine::GameObject> parent) {
    auto racer = scene_.instantiate(racerTemplate(), parent);
    racer->setName("Racer");
    racer->setActive(true);
    return racer;
}

void RacerFactory::buildTemplate() {
    template_ = scene_.createObject("Racer Template");
    template_->setActive(false);
    auto attributes = template_->addComponent<PlayerAttributes>();
    attributes->playFabManager = playFabManager_;
    attributes->baseHeight = attributes->height = BASE_HEIGHT;
    attributes->baseWeight = attributes->weight = BASE_WEIGHT;
    attributes->animatorControllers = RUNNING_STYLES;
    addBones(*template_, *attributes);
    addArticles(*template_, *attributes);
}

void RacerFactory::addBones(engine::GameObject& root, PlayerAttributes& a) {
    engine::Ref<engine::GameObject>* bones[] = {
        &a.head,         &a.neck,      &a.torso,         &a.thighRight,   &a.thighLeft,
        &a.shinRight,    &a.shinLeft,  &a.upperArmRight, &a.upperArmLeft, &a.lowerArmRight,
        &a.lowerArmLeft, &a.footRight, &a.footLeft};
    for (std::size_t i = 0; i < BONE_NAMES.size(); ++i) {
        *bones[i] = scene_.createObject(std::string(BONE_NAMES[i]), root.ref());
    }
}

void RacerFactory::addArticles(engine::GameObject& root, PlayerAttributes& a) {
    engine::Ref<engine::GameObject>* articles[] = {&a.smr_dummy, &a.smr_top,   &a.smr_bottoms,
                                                   &a.smr_shoes, &a.smr_socks, &a.smr_headband,
                                                   &a.smr_sleeve};
    for (std::size_t i = 0; i < ARTICLE_NAMES.size(); ++i) {
        *articles[i] = scene_.createObject(std::string(ARTICLE_NAMES[i]), root.ref());
    }
}

}  // namespace game
