#include "game/scene/track_layout.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

int clampLane(int lane) {
    return std::clamp(lane, 1, TrackLayout::LANE_COUNT);
}

/// A point on a bend of radius r round `centre` at angle phi (0 along +x, pi/2 along +z).
LanePoint onBend(glm::vec3 centre, float r, float phi, int segment) {
    LanePoint p;
    p.position = centre + glm::vec3(r * std::cos(phi), 0.0f, r * std::sin(phi));
    // Counterclockwise seen from above in these axes: the angle grows along the running
    // direction.
    p.heading = glm::vec3(-std::sin(phi), 0.0f, std::cos(phi));
    p.segment = segment;
    return p;
}

}  // namespace

float TrackLayout::eventDistance(int raceEvent) {
    switch (raceEvent) {
        case RACE_EVENT_60M:
            return 120.0f;
        case RACE_EVENT_100M:
            return 200.0f;
        case RACE_EVENT_200M:
            return 400.0f;
        case RACE_EVENT_400M:
            return 800.0f;
        default:
            return 0.0f;
    }
}

float TrackLayout::laneRadius(int lane) {
    return BEND_RADIUS + static_cast<float>(clampLane(lane) - 1) * LANE_WIDTH;
}

float TrackLayout::lapLength(int lane) {
    return 2.0f * PI * laneRadius(lane) + 2.0f * STRAIGHT_LENGTH;
}

glm::vec3 TrackLayout::bendCentre(int bend) {
    return bend == 1 ? glm::vec3(CENTRE_X, 0.0f, FINISH_Z) : glm::vec3(CENTRE_X, 0.0f, BACK_BEND_Z);
}

glm::vec3 TrackLayout::orientationCentre(int bend) {
    const float towardsStraights = bend == 1 ? -ORIENTATION_CENTRE_LEAD : ORIENTATION_CENTRE_LEAD;
    return bendCentre(bend) + glm::vec3(0.0f, 0.0f, towardsStraights);
}

LanePoint TrackLayout::pointAtLap(int lane, float u) {
    const float r = laneRadius(lane);
    const float lap = lapLength(lane);
    u = std::fmod(u, lap);
    if (u < 0.0f) {
        u += lap;
    }
    const float bend = PI * r;
    if (u < bend) {
        return onBend(bendCentre(1), r, u / r, 1);
    }
    if (u < bend + STRAIGHT_LENGTH) {
        LanePoint p;
        p.position = {CENTRE_X - r, 0.0f, FINISH_Z - (u - bend)};
        p.heading = {0.0f, 0.0f, -1.0f};
        p.segment = 2;
        return p;
    }
    if (u < 2.0f * bend + STRAIGHT_LENGTH) {
        return onBend(bendCentre(2), r, PI + (u - bend - STRAIGHT_LENGTH) / r, 3);
    }
    LanePoint p;
    p.position = {CENTRE_X + r, 0.0f, BACK_BEND_Z + (u - 2.0f * bend - STRAIGHT_LENGTH)};
    p.heading = {0.0f, 0.0f, 1.0f};
    p.segment = 4;
    return p;
}

float TrackLayout::lapPosition(int lane, glm::vec3 p) {
    const float r = laneRadius(lane);
    const float bend = PI * r;
    switch (segmentAt(p)) {
        case 1: {
            const float phi = std::atan2(p.z - FINISH_Z, p.x - CENTRE_X);  // in (0, pi]
            return r * std::clamp(phi, 0.0f, PI);
        }
        case 2:
            return bend + (FINISH_Z - p.z);
        case 3: {
            float phi = std::atan2(p.z - BACK_BEND_Z, p.x - CENTRE_X);  // in [-pi, 0]
            if (phi > 0.0f) {
                phi = phi > PI * 0.5f ? -PI : 0.0f;  // exactly on the centre line's z
            }
            return bend + STRAIGHT_LENGTH + r * (phi + PI);
        }
        default:
            return 2.0f * bend + STRAIGHT_LENGTH + (p.z - BACK_BEND_Z);
    }
}

float TrackLayout::startLapPosition(int raceEvent, int lane) {
    const float r = laneRadius(lane);
    const float r1 = BEND_RADIUS;
    const float homeStraight = 2.0f * PI * r + STRAIGHT_LENGTH;
    switch (raceEvent) {
        case RACE_EVENT_60M:
            return homeStraight + (STRAIGHT_LENGTH - M60_RUN);
        case RACE_EVENT_100M:
            return homeStraight;
        // On bend 2, ahead of lane 1 by the extra length of the outer lane's bend.
        case RACE_EVENT_200M:
            return PI * r + STRAIGHT_LENGTH + PI * (r - r1);
        // At the finish line, ahead of lane 1 by the extra length of two outer bends.
        case RACE_EVENT_400M:
            return 2.0f * PI * (r - r1);
        default:
            return homeStraight;
    }
}

LanePoint TrackLayout::startPoint(int raceEvent, int lane) {
    // Worked out directly rather than through the lap position, so the lines lie exactly on
    // their straight's z or their bend's circle.
    const float r = laneRadius(lane);
    const float extra = r - BEND_RADIUS;  // how much longer the lane's half circle is, / pi
    switch (raceEvent) {
        case RACE_EVENT_60M:
        case RACE_EVENT_100M: {
            LanePoint p;
            p.position = {CENTRE_X + r, 0.0f, FINISH_Z - eventDistance(raceEvent)};
            return p;
        }
        case RACE_EVENT_200M:
            return onBend(bendCentre(2), r, PI + PI * extra / r, 3);
        case RACE_EVENT_400M:
            return onBend(bendCentre(1), r, 2.0f * PI * extra / r, 1);
        default:
            return pointAtLap(lane, startLapPosition(raceEvent, lane));
    }
}

LanePoint TrackLayout::pointFromStart(int raceEvent, int lane, float s) {
    return pointAtLap(lane, startLapPosition(raceEvent, lane) + s);
}

int TrackLayout::segmentAt(glm::vec3 p) {
    if (p.z <= BACK_BEND_Z) {
        return 3;
    }
    if (p.z > FINISH_Z) {
        return 1;
    }
    return p.x > CENTRE_X ? 4 : 2;
}

glm::vec3 TrackLayout::startMarkerPosition(int raceEvent) {
    const int event = isRaceEvent(raceEvent) ? raceEvent : RACE_EVENT_400M;
    const int middle = LANE_COUNT / 2;
    return (startPoint(event, middle).position + startPoint(event, middle + 1).position) * 0.5f;
}

}  // namespace game
