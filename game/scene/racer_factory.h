#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"

namespace engine {
class AnimatorController;
class Material;
class Scene;
}  // namespace engine

namespace game {

class ClothingManager;
class PlayFabManager;
class PlayerAttributes;

/// The racer template and the racer objects made from it. The template is an inactive root
/// object built on first use, laid out as the running styles expect:
///
///   racer (PlayerAttributes, RigidBody, GravityModifier, OrientationController,
///          EnergyMeterController, PlayerAnimationV2, Bot_AI, Animator; origin on the ground)
///   ├ gyro                 forward = the running direction
///   ├ root                 hips, the lean pivot (rest pitch ROOT_REST_PITCH)
///   │ ├ torso ─ spine ─ spine1 ─ spine2 ─ chest ─ Chest   (box collider tagged "Chest",
///   │ │                                                    seven levels below the racer)
///   │ │ ├ neck ─ head ─ HUD Indicator
///   │ │ ├ upperArmRight ─ lowerArmRight, upperArmLeft ─ lowerArmLeft
///   │ │ └ Sweat          (particles)
///   │ ├ thighRight ─ shinRight ─ footRight   (BoxCollider + RacerFootV2)
///   │ └ thighLeft ─ shinLeft ─ footLeft      (BoxCollider + RacerFootV2)
///   ├ Marker               shown under the player's racer
///   └ dummy, top, bottoms, shoes, socks, headband, sleeve   (the clothing articles)
///
/// Every tuning value of the runner that the running rules leave to the template lives here,
/// each with its reason. The calibration (bench and sprint-sim) was measured with them.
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
    /// Nodes between the torso and the chest collider: the trigger volumes find the racer
    /// as the seventh ancestor of the chest collider's node.
    static constexpr std::array<std::string_view, 4> SPINE_NAMES = {"spine", "spine1", "spine2",
                                                                    "chest"};
    static constexpr std::string_view CHEST_NAME = "Chest";
    static constexpr int CHEST_DEPTH = 7;

    /// Height (inches) and weight (pounds) of the template's body at proportions 1; the
    /// weight formula is calibrated on a height of 70.
    static constexpr float BASE_HEIGHT = 70.0f;
    static constexpr float BASE_WEIGHT = 160.0f;

    // ---- tuning of the runner (template values), each with its reason ----
    /// The runner model's forces (a launch of 27.5, pushes of a few tens, a lane force of
    /// 16.7) are sized for a light body: at 0.72 the launch and the drive phase's strides give
    /// the 60m/100m split of the reference times (6.45 s / 9.8 s for a difficulty-1 bot).
    static constexpr float RACER_MASS = 0.72f;
    /// Set-to-run cross-fade rate: the blocks pose blends out over about a third of a second.
    static constexpr float TRANSITION_SPEED = 3.0f;
    /// Braking per unit of speed while a foot is down: the pushes of a bot's rhythm balance it
    /// at about 24 units/s (27 mph).
    static constexpr float FRICTION_MAGNITUDE = 0.34f;
    /// Upward speed cap: the launch's lift (about 1.6 units/s at this mass) stays below it
    /// only briefly, and a landing's rebound never lifts the body off both feet.
    static constexpr float MAX_UP_SPEED = 1.5f;
    /// The runner leans with its controls.
    static constexpr bool LEANS = true;
    /// The stride cost's base is sized for feet that touch several times a stance; ours land
    /// once, cleanly, so one touchdown is charged as this many. At 2.2 difficulty-1 bots run
    /// the 200 m in about 19.7 s and the 400 m in about 44 s, sweating and blinking low on
    /// energy in the last 100 m (the hardest-pressed of them burn out), while the 60 m and
    /// 100 m keep their times.
    static constexpr float CONTACT_COST_SCALE = 2.2f;
    /// Extra gravity 10 × this: with the world's 9.81 the flight between two contacts lasts
    /// a stride's flight (a few hundredths of a second), never a hop.
    static constexpr float GRAVITY_MAGNITUDE = 1.0f;
    /// Lean (zTilt, degrees) a racer leaves the blocks with: as far forward as a bot of
    /// average knee dominance (leanThreshold 0.7425, that is zTilt 21.8) can lean through its
    /// first, long stride (about +6.5) without losing power to over-leaning. The player's own
    /// threshold (zTilt 29.25 at knee dominance 1) leaves room to drive harder still.
    static constexpr float START_LEAN = 15.0f;
    /// Pitch of the hips node in the blocks, read as the torso angle (world x Euler, degrees).
    /// At zTilt 0 the hips read 310, so the lean's ±45 spans 265..355: the full forward lean
    /// is exactly torsoAngle_max and never wraps past 360 (the reading folds back at 270, so
    /// a runner leaning fully back reads 270..275). Out of the blocks the torso reads 325,
    /// above a bot's upright threshold (about 313.5 in the 100 m, 314.5 in the 200 m and
    /// 400 m): a bot drives for about 1.3 s while its rhythm lifts it upright, runs its
    /// top-speed phase for about 0.2 s, settles and locks its lean; a player leaning further
    /// than zTilt 29.25 or rising below 320 loses power. The animator takes this pitch as the
    /// hips' rest, so the torso shows the lean gained or lost since the blocks.
    static constexpr float ROOT_REST_PITCH = 310.0f + START_LEAN;
    /// How much of the lean shows in the torso: zTilt's ±45 is a model quantity; a third of
    /// it reads as a sprinter's lean.
    static constexpr float TORSO_FOLLOWS_LEAN = 0.35f;
    /// A foot's contacts are frictionless whatever it stands on (friction 0, combined by the
    /// minimum): the runner brakes through frictionMagnitude alone, and a stance foot under a
    /// body at 24 units/s (swept back far slower than that) must not drag it.
    static constexpr float FOOT_FRICTION = 0.0f;
    static constexpr engine::Collider::FrictionCombine FOOT_FRICTION_COMBINE =
        engine::Collider::FrictionCombine::Minimum;
    /// The chest box: about a torso's width and depth, high on the body.
    static constexpr glm::vec3 CHEST_SIZE{0.34f, 0.3f, 0.22f};
    static constexpr glm::vec3 CHEST_CENTER{0.0f, 0.3f, 0.0f};
    /// Height of the indicator above the head: clear of the headband.
    static constexpr float HUD_INDICATOR_HEIGHT = 0.35f;

    /// Racers are made in `scene`, which must outlive the factory.
    explicit RacerFactory(engine::Scene& scene);
    ~RacerFactory();

    /// The online adapter whose display name new racer IDs carry; wired on the template (and
    /// so on every racer made afterwards).
    void setPlayFabManager(engine::Ref<PlayFabManager> playFabManager);

    /// The clothing catalogue that dresses the template's seven articles (its article
    /// renderers, the default outfit); the template is dressed as soon as both exist.
    void setClothingManager(engine::Ref<ClothingManager> clothingManager);
    /// The catalogue wired by setClothingManager (null before).
    engine::Ref<ClothingManager> clothingManager() const { return clothingManager_; }

    /// The template (rebuilt if it was destroyed). Inactive: it runs nothing and is not found.
    engine::Ref<engine::GameObject> racerTemplate();
    /// A new active racer object copied from the template, the last child of `parent` (null:
    /// a root), named "Racer", tagged "Untagged".
    engine::Ref<engine::GameObject> makeRacer(engine::Ref<engine::GameObject> parent = {});
    /// A new racer object like makeRacer, left inactive (a back-end racer).
    engine::Ref<engine::GameObject> makeInactiveRacer(engine::Ref<engine::GameObject> parent = {});

    /// The running styles a racer draws from (index = animatorNum): "Drive" and "Bounce",
    /// each with its own carriage of body, legs and arms on one common leg timing.
    static std::vector<std::shared_ptr<const engine::AnimatorController>> runningStyles();

    /// The indicator materials: the player's racer's and everybody else's.
    const std::shared_ptr<engine::Material>& hudIndicatorMatPlayer() const { return hudPlayer_; }
    const std::shared_ptr<engine::Material>& hudIndicatorMatNonPlayer() const { return hudOther_; }

  private:
    void buildTemplate();
    void addBones(engine::GameObject& root, PlayerAttributes& attributes);
    void addArticles(engine::GameObject& root, PlayerAttributes& attributes);
    void addRunner(engine::GameObject& racer, PlayerAttributes& attributes);
    /// RacerAudio and its five sources, with the clips of the scene's audio service.
    void addSounds(engine::GameObject& racer);

    engine::Scene& scene_;
    engine::Ref<engine::GameObject> template_;
    engine::Ref<PlayFabManager> playFabManager_;
    engine::Ref<ClothingManager> clothingManager_;
    std::shared_ptr<engine::Material> hudPlayer_, hudOther_, markerMaterial_;
};

}  // namespace game
