#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"

namespace engine {
class ParticleSystem;
class RigidBody;
}  // namespace engine

namespace game {

class RaceManager;

/// One lane's starting block: a rigid body with two pedals. While the racer settles in, the
/// pedals follow its feet; at the launch the block is kicked back and up with a random twist
/// and throws sparks.
class StartingBlockController : public engine::Cloneable<StartingBlockController> {
  public:
    /// Names of the racer's foot bones the pedals follow.
    static constexpr const char* RIGHT_FOOT_NAME = "footRight";
    static constexpr const char* LEFT_FOOT_NAME = "footLeft";
    /// Seconds the sparks emit at a launch: a short burst.
    static constexpr float SPARK_BURST = 0.12f;

    /// The block's rigid body.
    engine::Ref<engine::RigidBody> rb;
    /// The two pedals (children of the block).
    engine::Ref<engine::GameObject> rightPedal, leftPedal;
    /// Played at the launch.
    engine::Ref<engine::ParticleSystem> sparks;

    /// Moves each pedal under its foot: (foot x, the pedal's own y, foot z), world
    /// coordinates; the pedals keep their height. Null feet leave their pedal where it is.
    void adjustPedals(engine::Ref<engine::GameObject> rightFoot,
                      engine::Ref<engine::GameObject> leftFoot);
    /// The same from world positions of the two feet.
    void adjustPedalsTo(glm::vec3 rightFoot, glm::vec3 leftFoot);

    /// The launch kick, once per racer per race: an impulse of
    /// (250 up - 120 forward + 100 (a.x, a.y, 0)) / 90 on the rigid body, a twist of
    /// 300 (a.x, a.y, 0) / 90 degrees about the block's own axes, and the sparks; a is a random
    /// direction (a point of the unit disc scaled to length 1, or zero when it is shorter than
    /// 1e-5). Needs the scene's random service; without it a = 0.
    void addLaunchForce();
    /// The kick for a given draw `a` (of the unit disc, before scaling to length 1).
    void addLaunchForce(glm::vec2 a);

    /// Each frame until the race reaches the set command, keeps `block`'s pedals under
    /// `racer`'s feet (its descendants named footRight and footLeft). Ends when the racer,
    /// the block or the race manager no longer exists, when the block is switched off (the
    /// next race hid it), or once the race status is STATUS_SET or beyond (up to
    /// STATUS_FINISHED); the pedals then stay where they are. The race manager's
    /// setBlockPedals starts it for every racer and its block.
    static engine::Routine setBlockPedals(engine::Ref<engine::GameObject> block,
                                          engine::Ref<engine::GameObject> racer,
                                          engine::Ref<RaceManager> raceManager);

    /// Sparks stop with the block, so a hidden block shows none when it comes back.
    void onDisable() override;
    void remapRefs(const engine::RefRemap& remap) override;

  private:
    static engine::Routine stopSparksAfter(engine::Ref<engine::ParticleSystem> sparks,
                                           float seconds);
};

}  // namespace game
