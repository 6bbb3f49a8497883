#pragma once

#include <array>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Scene;
}

namespace game {

class PlayFabManager;
class PlayerAttributes;

/// The racer template and the racer objects made from it. The template is an inactive root
/// object built on first use: PlayerAttributes on the root, the thirteen bones and the seven
/// clothing articles as named children, wired into the attributes. Each part is added by its
/// own step, so physics, animation and meshes slot in beside them.
class RacerFactory {
  public:
    /// Bone objects, named as the PlayerAttributes fields that hold them.
    static constexpr std::array<std::string_view, 13> BONE_NAMES = {
        "head",         "neck",      "torso",         "thighRight",   "thighLeft",
        "shinRight",    "shinLeft",  "upperArmRight", "upperArmLeft", "lowerArmRight",
        "lowerArmLeft", "footRight", "footLeft"};
    /// Clothing article objects: the body ("dummy") and the six items.
    static constexpr std::array<std::string_view, 7> ARTICLE_NAMES = {
        "dummy", "top", "bottoms", "shoes", "socks", "headband", "sleeve"};

    /// Height (inches) and weight (pounds) of the template's body at proportions 1; the
    /// weight formula is calibrated on a height of 70.
    static constexpr float BASE_HEIGHT = 70.0f;
    static constexpr float BASE_WEIGHT = 160.0f;
    /// Running styles the template offers (the animation controllers to choose from).
    static constexpr int RUNNING_STYLES = 1;

    /// Racers are made in `scene`, which must outlive the factory.
    explicit RacerFactory(engine::Scene& scene);

    /// The online adapter whose display name new racer IDs carry; wired on the template (and
    /// so on every racer made afterwards).
    void setPlayFabManager(engine::Ref<PlayFabManager> playFabManager);

    /// The template (rebuilt if it was destroyed). Inactive: it runs nothing and is not found.
    engine::Ref<engine::GameObject> racerTemplate();
    /// A new active racer object copied from the template, the last child of `parent` (null:
    /// a root), named "Racer", tagged "Untagged".
    engine::Ref<engine::GameObject> makeRacer(engine::Ref<engine::GameObject> parent = {});

  private:
    void buildTemplate();
    void addBones(engine::GameObject& root, PlayerAttributes& attributes);
    void addArticles(engine::GameObject& root, PlayerAttributes& attributes);

    engine::Scene& scene_;
    engine::Ref<engine::GameObject> template_;
    engine::Ref<PlayFabManager> playFabManager_;
};

}  // namespace game
