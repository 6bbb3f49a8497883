#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/racer/run_frames.h"

namespace engine {
class Animator;
class AnimatorController;
class Random;
}  // namespace engine

namespace game {

class ClothingManager;
class PlayFabManager;

/// The data every racer object carries: who the racer is, how its last race went, the run it
/// recorded, how it is dressed and built, its running stats and its running style.
///
/// The recording arrays and `personalBests` are held through shared pointers: after
/// copyAttributesFromOther ("ghost data", "info", "all") two racers refer to the same arrays, so
/// a field racer recording into its arrays writes into those of its back-end racer. Colours are
/// plain values, so every copy of them is a new copy. Cloning the component (making a racer from
/// the template) copies every array, as making an object from a template copies every field.
class PlayerAttributes : public engine::Component {
  public:
    /// Capacity, in race ticks, of a new recording (90 s at 100 ticks per second).
    static constexpr int DEFAULT_PATH_LENGTH = 9000;
    /// Settings of setInfo, setStats, setAnimations, setClothing and setBodyProportions.
    static constexpr int RANDOM = 1;     ///< draw new values
    static constexpr int FROM_THIS = 2;  ///< keep the values held and only apply them
    static constexpr int DEFAULT = 3;    ///< reset to fixed defaults

    /// The name every new racer and every copied racer starts with.
    static constexpr std::string_view DEFAULT_NAME = "玩家";

    using FloatPath = std::shared_ptr<std::vector<float>>;
    using IntPath = std::shared_ptr<std::vector<int>>;
    using PersonalBests = std::shared_ptr<std::array<float, 4>>;
    /// Red, green, blue in [0, 1].
    using Colour = std::array<float, 3>;

    PlayerAttributes();
    /// Copies every field as it is (arrays stay shared); clone() makes the arrays its own.
    PlayerAttributes(const PlayerAttributes&) = default;

    // ---- scene wiring ----
    /// The clothing catalogue, wired on the racer template (ClothingManager::dressTemplate);
    /// null: setClothing keeps the values but has nothing to draw from or show.
    engine::Ref<ClothingManager> clothingManager;
    /// Online adapter whose signed-in display name goes into new racer IDs; null: nobody is
    /// signed in (empty display name).
    engine::Ref<PlayFabManager> playFabManager;

    // ---- identity ----
    std::string id;
    std::string racerName{DEFAULT_NAME};

    // ---- results ----
    /// Best time in seconds per race event (index = event id); -1 means no time.
    PersonalBests personalBests;
    int totalScore = 0;
    /// Lane in the current race, counted from 1.
    int lane = 0;
    bool isRacing = false;
    /// Time of the last finished race in seconds; -1 means not finished.
    float finishTime = -1.0f;
    std::string resultString;
    std::string resultTag;
    std::string resultColor;

    // ---- recorded run: one entry per race tick (100 per second) ----
    /// Valid entries: the race tick at which the racer finished.
    int pathLength = 0;
    /// Race tick at which the lean locked; 0 means never.
    int leanLockTick = 0;
    FloatPath velMagPath;    ///< speed in the ground plane
    FloatPath velPathX;      ///< allocated, not filled
    FloatPath velPathY;      ///< vertical velocity
    FloatPath velPathZ;      ///< allocated, not filled
    FloatPath posPathX;      ///< allocated, not filled
    FloatPath posPathY;      ///< height of the position
    FloatPath posPathZ;      ///< position along the track's z axis
    IntPath rightInputPath;  ///< 1 where the right leg control was held
    IntPath leftInputPath;   ///< 1 where the left leg control was held
    FloatPath sphere1Prog;   ///< allocated, not filled
    FloatPath sphere2Prog;   ///< allocated, not filled
    /// Energy left at each race tick as run; in memory only (a stored run's ghost runs its
    /// energy again). Null until a race records it.
    FloatPath energyPath;
    /// The frames the player's live run went through (the race fills it from the gun on).
    RunFrames runFrames;

    // ---- clothing: "dummy" is the body, the six others are items ----
    // The article objects of the template; the skinned mesh renderers on them come with the
    // appearance of the racer.
    engine::Ref<engine::GameObject> smr_dummy, smr_top, smr_bottoms, smr_shoes, smr_socks,
        smr_headband, smr_sleeve;
    int dummyMeshNumber = 0, topMeshNumber = 0, bottomsMeshNumber = 0, shoesMeshNumber = 0,
        socksMeshNumber = 0, headbandMeshNumber = 0, sleeveMeshNumber = 0;
    int dummyMaterialNumber = 0, topMaterialNumber = 0, bottomsMaterialNumber = 0,
        shoesMaterialNumber = 0, socksMaterialNumber = 0, headbandMaterialNumber = 0,
        sleeveMaterialNumber = 0;
    Colour dummyRGB{1, 1, 1}, topRGB{1, 1, 1}, bottomsRGB{1, 1, 1}, shoesRGB{1, 1, 1},
        socksRGB{1, 1, 1}, headbandRGB{1, 1, 1}, sleeveRGB{1, 1, 1};

    // ---- body ----
    engine::Ref<engine::GameObject> head, neck, torso, thighRight, thighLeft, shinRight, shinLeft,
        upperArmRight, upperArmLeft, lowerArmRight, lowerArmLeft, footRight, footLeft;
    /// Proportion factors per body part and axis (1 = the template's proportion).
    float headX = 1, headY = 1, headZ = 1, neckX = 1, neckY = 1, neckZ = 1, torsoX = 1, torsoY = 1,
          torsoZ = 1, armX = 1, armY = 1, armZ = 1, legX = 1, legY = 1, legZ = 1, feetX = 1,
          feetY = 1, feetZ = 1;
    /// Derived from the proportions by setBodyProportions.
    float height = 0, weight = 0;

    // ---- stats ----
    float POWER = 2.8875f, TRANSITION_PIVOT_SPEED = 200, QUICKNESS = 1, KNEE_DOMINANCE = 1,
          TURNOVER = 1, FITNESS = 1, LAUNCH_POWER = 1, CURVE_POWER = 1, CRUISE = 1;

    // ---- animation ----
    /// The racer's animator, wired on the template; null: nothing to play a style on.
    engine::Ref<engine::Animator> animator;
    /// The running styles to choose from, wired on the template (index = animatorNum).
    std::vector<std::shared_ptr<const engine::AnimatorController>> animatorControllers;
    /// Index of the chosen running style in animatorControllers.
    int animatorNum = 0;
    /// The leg that leads out of the blocks, 0 or 1.
    int leadLeg = 0;
    float armSpeedFlexL = 1, armSpeedExtendL = 1, armSpeedFlexR = 1, armSpeedExtendR = 1;

    // ---- body scales as the template authors them: setBodyProportions derives from these ----
    /// Height and weight of a racer with every proportion factor 1.
    float baseHeight = 0, baseWeight = 0;

    /// A new racer ID: racerName, "_", displayName, "_", nine random decimal digits. A ":" in
    /// the display name is dropped (an ID is a field of the ":"-joined racer record and lists).
    static std::string generateID(std::string_view racerName, std::string_view displayName,
                                  engine::Random& random);

    /// RANDOM: racerName becomes the default name. Every setting: a new id from racerName and
    /// the signed-in user's display name.
    void setInfo(int setting);
    /// DEFAULT: fixed stats; FROM_THIS: nothing; RANDOM: setStatsFromDraw with a draw of r
    /// uniform in [0.5, 1]. Any other setting: nothing.
    void setStats(int setting);
    /// The RANDOM stats for the draw `r`: longer legs (legX, so proportions come first) give
    /// more power and less quickness, turnover and knee dominance; a high r more fitness and
    /// cruise, less power and launch power. Single-precision powers.
    void setStatsFromDraw(float r);
    /// The range of the RANDOM draw r, and the fitness a draw gives.
    static constexpr float LOWEST_STAT_DRAW = 0.5f;
    static constexpr float HIGHEST_STAT_DRAW = 1.0f;
    static float fitnessOfDraw(float r);
    /// RANDOM draws running style, lead leg and arm speeds; every setting then has the
    /// animator take the chosen running style.
    void setAnimations(int setting);
    /// DEFAULT resets meshes, materials and colours; RANDOM draws them from the clothing
    /// catalogue; FROM_THIS keeps. Then every article renderer gets the catalogue's mesh and a
    /// fresh instance of its material, coloured and set up for alpha-blended fading, with the
    /// render queue 3000 minus the article's place (shoes first, the body last).
    void setClothing(int setting);
    /// DEFAULT and RANDOM reset (RANDOM then draws) the proportion factors; every setting then
    /// scales the bones and derives height and weight from the base values.
    void setBodyProportions(int setting);
    /// Every article's material instance draws on top of the scene (the catalogue's draw-on-top
    /// shader, colour kept), for the preview racers.
    void renderInForeground();
    /// Replaces the eleven recording arrays by new zero-filled arrays of `length` entries
    /// (negative counts as 0); pathLength is not changed.
    void setPaths(int length);

    /// Copies one section ("info", "stats", "ghost data", "clothing", "body proportions",
    /// "animation properties", "all") of `other` into this one; any other text copies nothing.
    /// Values are not applied to the bones or the animator.
    void copyAttributesFromOther(const PlayerAttributes& other, std::string_view whichAttributes);
    /// The same from a racer object's PlayerAttributes; nothing when it has none.
    void copyAttributesFromOther(engine::Ref<engine::GameObject> other,
                                 std::string_view whichAttributes);

    /// The result colour of a tag: "blue" for "Player...", "#5962ff" for "Ghost...", "#666666"
    /// for "Bot...", nullptr for any other tag.
    static const char* resultColorForTag(std::string_view tag);

    /// When the racer object first becomes active: result tag cleared, colour from the tag.
    void start() override;
    std::unique_ptr<engine::Component> clone() const override;
    void remapRefs(const engine::RefRemap& remap) override;

  private:
    engine::Random* random() const;
    /// The animator plays running style animatorNum, when there is one of that index.
    void applyAnimatorController();
    /// Gives this component arrays of its own, with the same values.
    void unshareArrays();

    void copyInfo(const PlayerAttributes& other);
    void copyStats(const PlayerAttributes& other);
    void copyGhostData(const PlayerAttributes& other);
    void copyClothing(const PlayerAttributes& other);
    void copyBodyProportions(const PlayerAttributes& other);
    void copyAnimationProperties(const PlayerAttributes& other);
};

}  // namespace game
