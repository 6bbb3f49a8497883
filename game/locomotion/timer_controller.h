#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class GameObject;
}

namespace game {

class OrientationController;
class PlayerAnimationV2;
class PlayerAttributes;

/// Records a racer's run tick by tick into its PlayerAttributes arrays (both leg controls,
/// horizontal speed, vertical velocity, height and position along z), and pins a ghost's
/// motion to such a recording while it runs the full runner model from the recorded controls.
/// One per racer object; the race set-up wires the three references.
class TimerController : public engine::Cloneable<TimerController> {
  public:
    /// Distance to the finish line within which a ghost on the home straight sits exactly on
    /// its recorded y and z (units).
    static constexpr float FINISH_SNAP_DISTANCE = 2.0f;

    /// Where the recording goes (and, for a ghost, where it is played from).
    engine::Ref<PlayerAttributes> attributes;
    /// The racer's runner controller: its controls and rigid body are recorded.
    engine::Ref<PlayerAnimationV2> animation;
    /// Tells playback whether the racer is on the home straight.
    engine::Ref<OrientationController> oc;
    /// The finish line the home-straight rule measures to (set by the race set-up); null: the
    /// runner's race manager's finishLine.
    engine::Ref<engine::GameObject> finishLine;

    /// Records race tick `tick`: the two control states, √(vx² + vz²), vy, and the world
    /// position's y and z. Nothing when the runner controller or the attributes are gone, when
    /// tick is negative, or when tick is past the last slot of any of the arrays (a run that
    /// outlasts its capacity keeps its first slots and stops there).
    void recordInput(int tick);

    /// Whether `tick` has a slot in every recorded array (the recording capacity).
    bool canRecord(int tick) const;

    /// The ghost playback correction for race tick `tick` (> 0), after readInput/applyInput:
    /// freezes the lean after the recorded leanLockTick; below pathLength sets the horizontal
    /// velocity to 100 × its own, capped at the recorded speed (so its heading is kept and a
    /// runner standing still gets nothing), and the recorded vertical velocity; on the home
    /// straight eases the position's y and z onto the recording (exactly within
    /// FINISH_SNAP_DISTANCE of the finish line). x is never changed.
    void setPositionAndVelocity(int tick);

    /// Keeps the runner's energy at race tick `tick` (>= 0) in the attributes' energyPath,
    /// growing it as the run goes: live runners and ghosts alike, for the race's analysis.
    void recordEnergy(int tick);

    void remapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
