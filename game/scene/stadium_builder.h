#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/race/race_event.h"
#include "game/scene/track_layout.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine

namespace game {

/// What the stadium builder made: the track furniture the race set-up, the finish and the
/// camera are wired to. Per-event arrays are indexed by event id, per-lane ones by lane - 1.
struct Stadium {
    using LaneObjects = std::array<engine::Ref<engine::GameObject>, TrackLayout::LANE_COUNT>;

    /// "Track": the parent of everything below.
    engine::Ref<engine::GameObject> track;
    /// "Ground": the static collider tagged "Ground" the racers and blocks stand on (its top
    /// face is at y = 0).
    engine::Ref<engine::GameObject> ground;
    /// The running track's material, shared by the four track surface pieces (the themes
    /// recolour it).
    std::shared_ptr<engine::Material> trackMaterial;
    /// "60m Start" ... "400m Start": camera markers in the middle of each start line.
    std::array<engine::Ref<engine::GameObject>, RACE_EVENT_COUNT> startMarkers;
    /// Starting-line markers ("100m Line 5"): on lane k's running line at the event's start,
    /// forward down the track.
    std::array<LaneObjects, RACE_EVENT_COUNT> startingLines;
    /// Starting blocks ("100m Block 5"): rigid body, box collider, StartingBlockController.
    std::array<LaneObjects, RACE_EVENT_COUNT> startingBlocks;
    /// "Finish Line": a trigger across all lanes whose near face is on the finish line.
    engine::Ref<engine::GameObject> finishLine;
    /// "Checkpoint": a trigger across the home straight that every event passes before the
    /// finish (and none at its start).
    engine::Ref<engine::GameObject> checkpoint;
    /// "Split Lines 100m" / "200m" / "400m": groups of one trigger per lane at that lane's
    /// 60m / 100m / 200m point of the event.
    engine::Ref<engine::GameObject> splitLines_100m, splitLines_200m, splitLines_400m;
    /// "Curve 1 Sphere" (bend 1, the larger-z end) and "Curve 2 Sphere": the bend-centre
    /// objects the racers' orientation follows.
    engine::Ref<engine::GameObject> curve1_sphere, curve2_sphere;
    /// "Home Stand" (beside the home straight, x > 0) and "Back Stand" (x < 0).
    std::vector<engine::Ref<engine::GameObject>> stands;
    /// The two bend pieces of the track surface.
    engine::Ref<engine::GameObject> curve1_surface, curve2_surface;
    /// "Hurdles Set": one row of hurdles across the home straight, inactive (no event uses
    /// hurdles).
    engine::Ref<engine::GameObject> hurdlesSet;
};

/// Builds the stadium into a scene: ground collider, track surface with lane lines, infield,
/// surroundings and stands as meshes built from vertices, start lines and starting blocks
/// for every event and lane, the finish line, the checkpoint, the split lines and the bend
/// centres, all placed from TrackLayout.
class StadiumBuilder {
  public:
    // Surfaces, each with its reason.
    /// The red-brown of a synthetic running track.
    static constexpr glm::vec4 TRACK_COLOUR{0.66f, 0.28f, 0.2f, 1.0f};
    static constexpr glm::vec4 LINE_COLOUR{0.95f, 0.95f, 0.95f, 1.0f};
    static constexpr glm::vec4 INFIELD_COLOUR{0.27f, 0.55f, 0.22f, 1.0f};
    /// Darker than the infield, so the oval stands out against what lies around it.
    static constexpr glm::vec4 SURROUNDINGS_COLOUR{0.2f, 0.42f, 0.18f, 1.0f};
    static constexpr glm::vec4 STAND_COLOUR{0.55f, 0.57f, 0.6f, 1.0f};
    static constexpr glm::vec4 SEAT_COLOUR{0.16f, 0.3f, 0.62f, 1.0f};

    /// Width of the painted lines: 5 cm, as on a real track (bodies are about 1 unit a metre).
    static constexpr float LINE_WIDTH = 0.05f;
    /// Start lines, the finish line and split marks lie this far above the track so they
    /// never flicker against it; the lane lines are cut into the surface instead.
    static constexpr float MARKING_LIFT = 0.015f;
    /// A trigger is deeper along the track than a chest moves in one physics step at top
    /// speed (about 0.25 units), so no crossing is stepped over.
    static constexpr float TRIGGER_DEPTH = 0.4f;
    /// Tall enough to hold a chest at any lane's start height and in flight.
    static constexpr float TRIGGER_HEIGHT = 4.0f;
    /// The checkpoint lies this far before the finish on the home straight: after the 60m
    /// start, and behind lane 1 of the 400m, which starts on the finish line.
    static constexpr float CHECKPOINT_BEFORE_FINISH = 20.0f;
    /// Beyond the track's outer edge: a strip of grass, then the stands.
    static constexpr float SURROUNDINGS_WIDTH = 40.0f;
    static constexpr float STAND_GAP = 8.0f;
    /// Stands: stepped tiers along a straight, seats on the back half of every tier.
    static constexpr int STAND_TIERS = 10;
    static constexpr float TIER_DEPTH = 2.0f;
    static constexpr float TIER_RISE = 1.0f;
    static constexpr float STAND_LENGTH = 180.0f;
    static constexpr float SEAT_HEIGHT = 0.45f;
    /// A seat's middle lies this far behind its tier's middle (away from the track).
    static constexpr float SEAT_BACK = TIER_DEPTH * 0.25f;
    /// Distance from the oval's centre line to the middle of tier `tier` (0 = the lowest).
    static constexpr float tierMiddle(int tier) {
        return TrackLayout::OUTER_EDGE_RADIUS + STAND_GAP +
               TIER_DEPTH * (static_cast<float>(tier) + 0.5f);
    }
    /// The stands' middle along the straights.
    static constexpr float standMiddleZ() {
        return (TrackLayout::FINISH_Z + TrackLayout::BACK_BEND_Z) * 0.5f;
    }
    /// Half of the ground collider's extent round the stadium's middle; far beyond any lane.
    static constexpr float GROUND_HALF_EXTENT = 400.0f;
    /// Where the 400m hurdles of the (unused) hurdles set would stand: 45 m after the start.
    static constexpr float HURDLES_ROW_DISTANCE = 90.0f;

    // Starting block, in its own space (+z down the track), each with its reason.
    /// Light: the launch impulse of about 3 N s throws it up and back by a few tens of cm.
    static constexpr float BLOCK_MASS = 1.0f;
    /// The block's box collider: a rail with its pedals; its bottom face is at the block's
    /// origin - 0.22 (the race set-up puts blocks 0.22 above the line), i.e. on the ground.
    static constexpr glm::vec3 BLOCK_COLLIDER_SIZE{0.36f, 0.2f, 0.8f};
    static constexpr glm::vec3 BLOCK_COLLIDER_CENTER{0.0f, -0.12f, 0.0f};
    /// Pedal rest places (right leads a little further back, as sprinters set them).
    static constexpr glm::vec3 RIGHT_PEDAL_REST{0.09f, -0.08f, -0.12f};
    static constexpr glm::vec3 LEFT_PEDAL_REST{-0.09f, -0.08f, 0.18f};

    explicit StadiumBuilder(engine::Scene& scene);

    /// Builds the stadium under `track` (null: a new root "Track"). Start markers already
    /// there by name ("100m Start"...) are kept and placed; missing ones are made.
    Stadium build(engine::Ref<engine::GameObject> track = {});

    /// A starting block under `parent`, placed at the pose the race set-up gives a block behind
    /// `line` (1 unit back, 0.22 up, the line's rotation).
    engine::Ref<engine::GameObject> buildStartingBlock(const std::string& name,
                                                       engine::Ref<engine::GameObject> parent,
                                                       const engine::GameObject& line);
    /// A hurdle under `parent` standing at `position` facing `heading`: rigid body, the three
    /// colliders and a HurdleController.
    engine::Ref<engine::GameObject> buildHurdle(const std::string& name,
                                                engine::Ref<engine::GameObject> parent,
                                                glm::vec3 position, glm::vec3 heading);

  private:
    void buildGround(Stadium& s);
    void buildSurfaces(Stadium& s);
    void buildStands(Stadium& s);
    void buildCentres(Stadium& s);
    void buildStarts(Stadium& s);
    void buildFinishAndCheckpoint(Stadium& s);
    void buildSplitLines(Stadium& s);
    void buildHurdlesSet(Stadium& s);

    engine::Ref<engine::GameObject> child(const std::string& name,
                                          engine::Ref<engine::GameObject> parent);
    engine::Ref<engine::GameObject> meshObject(const std::string& name,
                                               engine::Ref<engine::GameObject> parent,
                                               std::shared_ptr<engine::Mesh> mesh,
                                               std::shared_ptr<engine::Material> material);
    /// A trigger box `width` wide across the track, its near face at `at`.
    engine::Ref<engine::GameObject> lineTrigger(const std::string& name,
                                                engine::Ref<engine::GameObject> parent,
                                                const LanePoint& at, float width);

    engine::Scene& scene_;
    std::shared_ptr<engine::Material> lineMaterial_;
    std::shared_ptr<engine::Material> blockMaterial_;
    std::shared_ptr<engine::Material> pedalMaterial_;
    std::shared_ptr<engine::Material> hurdleMaterial_;
};

}  // namespace game
