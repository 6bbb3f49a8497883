#pragma once

#include <glm/vec3.hpp>

#include "game/race/race_event.h"

namespace game {

/// One point of a lane's running line.
struct LanePoint {
    /// On the running line, at ground level (y = 0).
    glm::vec3 position{0.0f};
    /// Unit direction down the track (counterclockwise seen from above).
    glm::vec3 heading{0.0f, 0.0f, 1.0f};
    /// Where the point lies, numbered as the racers' orientation classifies it: 1 bend 1 (the
    /// larger-z end), 2 back straight, 3 bend 2 (the smaller-z end), 4 home straight.
    int segment = 4;
};

/// Where the stadium's running lines lie, 2 units to the metre of race distance: two 200-unit
/// straights along z joined by two half-circle bends whose lane-1 running line is 200 units
/// long. Pure geometry, shared by the stadium builder, the race set-up and tests.
///
/// A lane's running line runs down the middle of the lane, so lane k's line on the bends has
/// the radius BEND_RADIUS + (k - 1) * LANE_WIDTH and every lane's lap is 2 pi r + 400 units.
/// Positions along a lane ("lap positions") count from the finish line, counterclockwise:
/// bend 1, back straight (towards -z), bend 2, home straight (towards +z, x > centre).
/// Lanes are numbered 1 to LANE_COUNT; a lane outside that range is clamped into it.
struct TrackLayout {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float STRAIGHT_LENGTH = 200.0f;
    /// Radius of lane 1's running line on the bends: a half circle of 200 units.
    static constexpr float BEND_RADIUS = 200.0f / PI;
    static constexpr float LANE_WIDTH = 1.25f;
    static constexpr int LANE_COUNT = 8;
    /// Running line from the lane's inner edge: the middle, where a racer's body is drawn.
    static constexpr float LANE_LINE_OFFSET = LANE_WIDTH * 0.5f;
    /// Radius of the inner kerb and of the outer edge of lane 8 on the bends.
    static constexpr float INNER_EDGE_RADIUS = BEND_RADIUS - LANE_LINE_OFFSET;
    static constexpr float OUTER_EDGE_RADIUS = INNER_EDGE_RADIUS + LANE_COUNT * LANE_WIDTH;
    /// x of both bend centres; the home straight lies at larger x.
    static constexpr float CENTRE_X = 0.0f;
    /// z of bend 1's centre, which is also the finish line's z on the home straight.
    static constexpr float FINISH_Z = 200.0f;
    /// z of bend 2's centre, where the home straight begins (the 100m start).
    static constexpr float BACK_BEND_Z = 0.0f;
    /// Units before the finish line along the home straight.
    static constexpr float M60_RUN = 120.0f;
    /// The bend-centre objects the racers steer by stand this far towards the straights from
    /// the true centres, so a racer placed 0.13 behind a start line that lies where a bend
    /// meets a straight (lane 1 of the 200m and 400m) is already counted on its bend.
    static constexpr float ORIENTATION_CENTRE_LEAD = 0.25f;

    /// Race distance along a lane's running line: 120, 200, 400, 800 units; 0 for another id.
    static float eventDistance(int raceEvent);
    /// Radius of lane `lane`'s running line on the bends.
    static float laneRadius(int lane);
    /// Length of one lap of lane `lane`'s running line.
    static float lapLength(int lane);
    /// True centre of bend 1 (larger z) or bend 2 (smaller z); any other number gives bend 2.
    static glm::vec3 bendCentre(int bend);
    /// Where the bend-centre object of bend 1 or 2 stands (see ORIENTATION_CENTRE_LEAD).
    static glm::vec3 orientationCentre(int bend);

    /// The point of lane `lane` at lap position `u` (wrapped into one lap).
    static LanePoint pointAtLap(int lane, float u);
    /// Lap position of the point of lane `lane` nearest to `p` (its projection onto the line).
    static float lapPosition(int lane, glm::vec3 p);
    /// Lap position of `raceEvent`'s start line in lane `lane`: every lane runs exactly
    /// eventDistance to the finish, the staggers putting outer lanes further ahead.
    static float startLapPosition(int raceEvent, int lane);
    /// The start of `raceEvent` in lane `lane`: position on the running line, heading.
    static LanePoint startPoint(int raceEvent, int lane);
    /// The point `s` units down lane `lane` from `raceEvent`'s start (s = eventDistance: the
    /// finish line).
    static LanePoint pointFromStart(int raceEvent, int lane, float s);
    /// Segment of a world point, by the rules the racers' orientation uses: z <= BACK_BEND_Z
    /// is bend 2, z > FINISH_Z bend 1, between them home (x > CENTRE_X) or back straight.
    static int segmentAt(glm::vec3 p);

    /// The marker the camera looks at before a race of `raceEvent`: the middle of the start
    /// line (the lane 4/5 boundary; on a stagger halfway between lane 4's and 5's starts).
    static glm::vec3 startMarkerPosition(int raceEvent);
};

}  // namespace game
