#pragma once

#include <glm/vec3.hpp>

#include "game/race/race_event.h"

namespace game {

/// Where the stadium's running lines lie, 2 units to the metre: two 200-unit straights along z
/// joined by two half-circle bends whose lane-1 running line is 200 units long.
struct TrackLayout {
    /// Radius of lane 1's running line on the bends: a half circle of 200 units.
    static constexpr float BEND_RADIUS = 200.0f / 3.14159265f;
    static constexpr float LANE_WIDTH = 1.25f;
    static constexpr int LANE_COUNT = 8;
    /// z of the bend centres; the home straight (x > 0) runs towards +z and ends at the finish.
    static constexpr float FINISH_Z = 200.0f;
    static constexpr float BACK_BEND_Z = 0.0f;
    /// Units before the finish line along the home straight.
    static constexpr float M60_RUN = 120.0f;

    /// The marker the camera looks at before a race of `raceEvent`: the middle of the start
    /// line (lane 4/5 boundary). The 200m and 400m start on the bend and at the finish line.
    static glm::vec3 startMarkerPosition(int raceEvent) {
        const float middleX = BEND_RADIUS + LANE_WIDTH * (LANE_COUNT / 2);
        switch (raceEvent) {
            case RACE_EVENT_60M: return {middleX, 0.0f, FINISH_Z - M60_RUN};
            case RACE_EVENT_100M: return {middleX, 0.0f, BACK_BEND_Z};
            case RACE_EVENT_200M: return {-middleX, 0.0f, BACK_BEND_Z};
            default: return {middleX, 0.0f, FINISH_Z};
        }
    }
};

}  // namespace game
