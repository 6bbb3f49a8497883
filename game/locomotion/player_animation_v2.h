#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"

#include "engine/anim/animator.h"

namespace engine {
class Material;
class MeshRenderer;
class RigidBody;
}  // namespace engine

namespace game {

class EnergyMeterController;
class GlobalController;
class OrientationController;
class PlayerAttributes;
class RaceManager;
class RacerFootV2;

/// The runner controller on every racer object: turns the two leg controls into animation
/// parameters and layer weights, a forward lean of the body, the push power the feet turn
/// into forces, speed limits on the rigid body, and an energy budget that every stride
/// drains. The player, bots and ghosts differ only in where the two control states come from.
class PlayerAnimationV2 : public engine::Cloneable<PlayerAnimationV2> {
  public:
    /// Values of `mode` (0 before set-up).
    static constexpr int Set = 1;  ///< in the blocks
    static constexpr int Run = 2;  ///< running

    /// The step length of every rate of the runner model: 1/90 s, whatever the physics step.
    static constexpr float D_TIME = 0.011111111f;
    /// Lean per step and held control, and back per step with neither held (degrees).
    static constexpr float LEAN_FORWARD_STEP = 0.38333336f;  // 23/60
    static constexpr float LEAN_BACK_STEP = 0.78333336f;     // 47/60
    /// Range of the accumulated lean zTilt (degrees either way).
    static constexpr float Z_TILT_LIMIT = 45.0f;
    /// Speed that "horizSpeed" = 1 stands for.
    static constexpr float HORIZ_SPEED_SCALE = 28.0f;

    // ---- template references ----
    /// Its forward is the running direction; its yaw turns with the racer's.
    engine::Ref<engine::GameObject> gyro;
    /// The racer's indicator node (raised by one unit for the player's racer).
    engine::Ref<engine::GameObject> hudIndicatorT;
    engine::Ref<engine::MeshRenderer> hudIndicatorRenderer;
    /// Switched on for the player's racer, off when it finishes.
    engine::Ref<engine::GameObject> marker;
    /// The body's root (hips) node: leaning rotates it about its own x axis; its world x
    /// Euler angle is the torso angle.
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> headT;
    engine::Ref<engine::GameObject> rightFoot, leftFoot;

    /// 0 before set-up, Set in the blocks, Run once a control was pressed.
    int mode = 0;
    /// Rate of the cross-fade from the set position to running. Template.
    float transitionSpeed = 0.0f;
    /// Set by the race set-up before init.
    engine::Ref<GlobalController> globalController;
    /// The global controller's race manager (taken in init when there is a global
    /// controller; a race-less driver sets it itself).
    engine::Ref<RaceManager> raceManager;
    engine::Ref<PlayerAttributes> attributes;
    engine::Ref<OrientationController> oc;
    engine::Ref<EnergyMeterController> emc;
    engine::Ref<RacerFootV2> rightFootScript, leftFootScript;

    /// The leg controls in the current race tick.
    bool rightInput = false, leftInput = false;
    /// Set when the racer has finished; stops bend following.
    bool finished = false;
    /// On a bend (200m and 400m only).
    bool onCurve = false;
    /// The start launch has been triggered.
    bool launchFlag = false;
    /// Friction force of the current step.
    glm::vec3 friction{0.0f};
    /// An early press is a false start (the live player only).
    bool canFalseStart = false;
    /// Friction coefficient (force per unit of speed while a foot is down). Template.
    float frictionMagnitude = 0.0f;
    /// World x Euler angle of `root` in [0, 360); larger leans further forward (degrees).
    float torsoAngle = 0.0f;
    /// Below this angle the runner counts as upright.
    float torsoAngle_upright = 0.0f;
    /// Full forward lean.
    float torsoAngle_max = 355.0f;
    /// Push power of the current step (the feet read it).
    float power = 0.0f;
    float powerMod = 1.0f;
    float knee_dominance = 1.0f;
    /// The horizontal speed grows by at most half of it per physics step.
    float driveModifier = 0.0f;
    float launch_power = 1.0f, curve_power = 1.0f, cruise = 1.0f;
    float maxPower = 0.0f;
    /// Cap on the upward velocity. Template.
    float maxUpSpeed = 0.0f;
    /// Length of the body's velocity in the horizontal plane, this step and the one before.
    float speedHoriz = 0.0f;
    float speedHoriz_lastFrame = 0.0f;
    /// 0 to 100; the race set-up fills it.
    float energy = 100.0f;
    float fitness = 1.0f;
    float energyCost_base = 48.0f;
    /// Touchdowns a stance counts as: the cost base is sized for a foot that makes several
    /// contacts per stance, ours lands cleanly once. Template.
    float contactCostScale = 1.0f;
    /// 1 at the start; eases towards 0.5 in burnout.
    float energyBurnoutMod = 1.0f;
    float energyBurnoutThreshold = 20.0f;
    /// The racer's recorded run (the attributes' arrays, shared).
    int pathLength = 0;
    std::shared_ptr<std::vector<float>> velMagPath, velPathY, posPathY, posPathZ;
    /// Leaning is enabled. Template.
    bool leans = false;
    /// Accumulated forward lean of `root`, in [-45, 45] degrees.
    float zTilt = 0.0f;
    /// Leaning is frozen (bots, ghost playback).
    bool leanLock = false;
    /// Lean magnitude above which power falls off.
    float leanThreshold = 0.0f;
    /// Limb tempo before quicknessMod.
    float quickness = 1.0f;
    float quickness_base = 1.0f;
    float quicknessMod = 1.0f;
    float turnover = 1.0f;
    float armFlexL = 1.0f, armExtendL = 1.0f, armFlexR = 1.0f, armExtendR = 1.0f;
    /// 1: the right control gives the full launch; 0: the left one.
    int leadLeg = 0;
    /// Hips raised in the blocks (the race's "set" command).
    bool upInSet = false;
    float setPositionWeight = 0.0f, leanWeight = 0.0f, runWeight = 0.0f, driveWeight = 0.0f,
          cruiseWeight = 0.0f;
    float dTime = D_TIME;

    // ---- hooks into the race (wired by whoever runs the race; capture Refs only) ----
    /// Starts the race's false-start routine.
    std::function<void()> falseStartHook;
    /// Kicks the starting block of `lane` at the launch.
    std::function<void(int lane)> blockLaunchHook;
    /// Indicator materials of the player's racer and of the others (the race's choice).
    std::shared_ptr<engine::Material> hudIndicatorMat_player, hudIndicatorMat_nonPlayer;

    /// Takes the stats and the recorded run from the attributes (raceEvent is not used).
    void init(int raceEvent);

    /// The physics step: ground contact, speed, mode step, lean, layers, friction, power,
    /// speed limits.
    void fixedUpdate() override;
    void setPositionMode();
    void runMode();
    void adjustRotation();
    void updateLayerWeights();
    void applyFriction();
    void applyPowerModifiers();
    void applySpeedModifiers();

    /// The two control states of race tick `tick`: the on-screen legs for the player, the
    /// input paths for bots and ghosts. Errors are logged and the states kept.
    void readInput(int tick);
    /// Leaves the blocks on the first press; in Run mode passes the controls to the animator
    /// and launches on the first control found held.
    void applyInput(int tick);
    /// Cost of one touchdown at `speed` after a swing worth `swingTimeBonus`.
    void updateEnergy(float speed, float swingTimeBonus);
    /// Sets the yaw of the racer and of the gyro (degrees).
    void turnTowardsY(float y);
    /// The start launch: twelve pushes 1/90 s apart out of the blocks.
    engine::Routine launch(bool leadLegLaunch);
    /// Hides the racer after `delay` seconds of game time.
    engine::Routine pop(float delay);
    /// Switches off the racer's seven clothing and body renderers.
    void hide();

    /// Either foot touches ground.
    bool anyFootOnGround() const;
    /// Both feet touch ground.
    bool bothFeetOnGround() const;

    void remapRefs(const engine::RefRemap& remap) override;

  private:
    /// The animator parameters this component writes.
    enum class Param : std::uint8_t {
        GroundContact,
        UpInSet,
        OnCurve,
        LimbSpeed,
        ArmFlexL,
        ArmExtendL,
        ArmFlexR,
        ArmExtendR,
        HorizSpeed,
        Input,
        Right,
        Left,
        Launch,
    };
    static constexpr std::size_t PARAM_COUNT = 13;

    /// Switches off what draws one clothing article; throws when nothing does.
    static void hideArticle(engine::GameObject& article);
    void setBool(Param param, bool value);
    void setFloat(Param param, float value);
    /// The id of `param` on the current animator (null animator: nullptr).
    engine::Animator* animatorFor(Param param, engine::AnimatorParameterId& id);

    // Parameter ids, looked up once per animator: a set by name searches the names every step.
    engine::Ref<engine::Animator> idsAnimator_;
    std::array<engine::AnimatorParameterId, PARAM_COUNT> ids_{};
};

}  // namespace game
