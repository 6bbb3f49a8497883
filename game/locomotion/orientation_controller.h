#pragma once

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class RigidBody;
}

namespace game {

class PlayerAnimationV2;

/// Keeps a racer on its lane round the two bends of the 200m and 400m: classifies where it is
/// (bend 1, back straight, bend 2, home straight), turns it to its bend's tangent, pushes it
/// back into its lane band, and snaps it onto its straight lane line as it leaves a bend.
/// Racers run counterclockwise seen from above (the inside of a bend is on their left).
class OrientationController : public engine::Cloneable<OrientationController> {
  public:
    /// Where the racer is (trackSegment).
    static constexpr int SEGMENT_BEND_1 = 1;
    static constexpr int SEGMENT_BACK_STRAIGHT = 2;
    static constexpr int SEGMENT_BEND_2 = 3;
    static constexpr int SEGMENT_HOME_STRAIGHT = 4;
    /// Continuous force towards the lane band on a bend, per step (force units).
    static constexpr float LANE_FORCE = 1500.0f * 0.011111111f;
    /// Width of the band inside the lane radius that feels no correction.
    static constexpr float LANE_BAND = 1.25f;

    /// The racer's runner controller. Template.
    engine::Ref<PlayerAnimationV2> animation;
    /// The racer's rigid body. Template.
    engine::Ref<engine::RigidBody> rb;
    /// Lane radius: distance from the followed bend centre, measured once at race set-up.
    float distance = 0.0f;
    /// The bend centre followed now; null on a straight.
    engine::Ref<engine::GameObject> sphere;
    /// Centre of bend 1 (the larger-z end) and bend 2 (the smaller-z end). Set by the race.
    engine::Ref<engine::GameObject> sphere1;
    engine::Ref<engine::GameObject> sphere2;
    /// World positions of the centres, taken at scene start.
    glm::vec3 sphere1_pos{0.0f};
    glm::vec3 sphere2_pos{0.0f};
    float sphere1_z = 0.0f;
    float sphere2_z = 0.0f;
    float sphere1_x = 0.0f;
    /// 1 bend 1, 2 back straight, 3 bend 2, 4 home straight; 0 until first classified.
    int trackSegment = 0;

    /// Records the centres' positions.
    void start() override;
    /// Takes the centres' world positions now (start does; so does the first classification
    /// when it comes before start, as the race set-up's does).
    void recordCentres();
    /// Classifies the racer, keeps it in its lane band (when enforcePosition) and turns it to
    /// the tangent of the bend it is on.
    void updateOrientation(bool enforcePosition);
    /// Classifies the racer into a segment; leaving a bend snaps it onto its lane line.
    void checkOrientationPosition();
    /// Turns the racer to the tangent of the current bend.
    void updatePlayerRotation();
    /// The lane position on a straight for a racer at (pos_x, pos_y, pos_z); also removes its
    /// sideways velocity.
    glm::vec3 adjustForStraight(float pos_x, float pos_y, float pos_z);
    /// Measures the lane radius from the current centre.
    void initRotations();

    void remapRefs(const engine::RefRemap& remap) override;

  private:
    engine::Transform& racer() const { return object().transform(); }
    /// Teleports the racer (its body with it).
    void moveTo(glm::vec3 q);

    bool centresRecorded_ = false;
};

}  // namespace game
