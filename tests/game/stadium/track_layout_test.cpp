/*
 * Checks the oval's lane geometry and the stadium objects placed on it against each other. Shape
 * is judged by offLine and length by walk, which adds up the straight pieces between sampled
 * points of a lane; the tests then hold start lines, split triggers and checkpoint to such walks.
 * The remaining tests compare objects with the layout's constants or formulas directly.
 * StadiumTest builds a new stadium in a new world for every test, so no state passes between them.
 * Lanes count from 1 in TrackLayout but from 0 in the stadium's arrays and child lists, hence the
 * lane - 1 in the lookups.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/scene/stadium_builder.h"
#include "game/scene/track_layout.h"

namespace game {
namespace {

using L = TrackLayout;

/// How far `p` lies from lane `lane`'s running line, judged by the oval's shape alone: on the
/// bends by its distance from the bend centre, on the straights by its x.
float offLine(int lane, glm::vec3 p) {
    // One radius serves all three cases: it is the lane's distance from a bend's centre and also
    // its distance from the oval's long axis on the straights.
    const float r = L::laneRadius(lane);
    // The comparisons are strict, so a point exactly on either border is judged as part of a
    // straight.
    if (p.z > L::FINISH_Z) {
        return std::abs(glm::length(p - L::bendCentre(1)) - r);
    }
    if (p.z < L::BACK_BEND_Z) {
        return std::abs(glm::length(p - L::bendCentre(2)) - r);
    }
    // The inner abs folds the back straight onto the home straight: x = CENTRE_X - r and x =
    // CENTRE_X + r both give 0.
    return std::abs(std::abs(p.x - L::CENTRE_X) - r);
}

/// Walks a lane from an event's start in small steps, checking every step stays on the lane's
/// running line, runs forward (counterclockwise) and never jumps; calls `visit(s, p)` at every
/// step with the distance walked so far. Returns the distance walked to the end point.
template <class Visit>
double walk(int event, int lane, float distance, Visit visit) {
    // The step length follows from the distance: 120 gives steps of 0.015, 800 gives steps of 0.1.
    // Chords cut the bends slightly short, so fewer steps would make the returned sum fall further
    // below the true length.
    constexpr int STEPS = 8000;
    const float step = distance / STEPS;
    // Summed in double, because thousands of small float additions would build up rounding error
    // against the callers' tolerance of 0.01.
    double walked = 0.0;
    glm::vec3 previous = L::startPoint(event, lane).position;
    // The start is visited before the loop with distance 0, so a visitor sees STEPS + 1 points.
    // The start itself isn't checked against the running line here.
    visit(0.0, previous);
    for (int i = 1; i <= STEPS; ++i) {
        // Asked for by total distance from the start, not by stepping on from the previous point,
        // so rounding does not add up along the lane.
        const glm::vec3 p = L::pointFromStart(event, lane, step * static_cast<float>(i)).position;
        const glm::vec3 d = p - previous;
        EXPECT_LT(offLine(lane, p), 1e-3f) << "lane " << lane << " step " << i;
        // A chord is never longer than the path between its ends, so the step length is the upper
        // bound; the extra terms only absorb float rounding. A lane that stood still would pass
        // here and show up as a short total instead.
        EXPECT_LE(glm::length(d), step * 1.001f + 1e-4f) << "jump at step " << i;
        // Counterclockwise: up the home straight (x > centre), down the back straight.
        if (p.z > L::BACK_BEND_Z + 1 && p.z < L::FINISH_Z - 1) {
            // Both sides are booleans: z must rise on the home side and must not rise on the
            // other. The margin of 1 keeps steps that straddle a bend border out of this check.
            EXPECT_EQ(d.z > 0, p.x > L::CENTRE_X) << "lane " << lane << " step " << i;
        }
        walked += glm::length(d);
        visit(walked, p);
        previous = p;
    }
    return walked;
}

class StadiumTest : public ::testing::Test {
  protected:
    engine::World world;
    // Must stay declared after world: members are initialised in order of declaration, and the
    // builder needs the scene to exist.
    Stadium stadium = StadiumBuilder(world.scene).build();
};

TEST_F(StadiumTest, EveryLaneOfEveryEventRunsItsDistanceFromItsStartLineToTheFinish) {
    // Indexed by event and in scene units, two to a metre of the event's name: the 100m, at index
    // 1, is 200 long.
    const float distances[RACE_EVENT_COUNT] = {120.0f, 200.0f, 400.0f, 800.0f};
    for (int event = 0; event < RACE_EVENT_COUNT; ++event) {
        // An assertion, since with a wrong length the walks below would only repeat the same
        // mistake for every lane.
        ASSERT_EQ(L::eventDistance(event), distances[event]);
        for (int lane = 1; lane <= L::LANE_COUNT; ++lane) {
            SCOPED_TRACE(std::string(eventName(event)) + " lane " + std::to_string(lane));
            const auto& line = stadium.startingLines[event][lane - 1]->transform();
            const LanePoint start = L::startPoint(event, lane);
            EXPECT_LT(glm::length(line.position() - start.position), 1e-4f);
            // For unit vectors a dot product above 0.9999 means the directions differ by less than
            // about 0.8 degrees.
            EXPECT_GT(glm::dot(line.forward(), start.heading), 0.9999f);
            EXPECT_LT(offLine(lane, line.position()), 1e-3f);

            // Overwritten at every visit, so after the walk it holds the last point.
            glm::vec3 end{0.0f};
            const double walked =
                walk(event, lane, distances[event], [&](double, glm::vec3 p) { end = p; });
            EXPECT_NEAR(walked, distances[event], 0.01);
            // The walk ends on the finish line, in its own lane.
            EXPECT_NEAR(end.z, L::FINISH_Z, 1e-3f);
            EXPECT_NEAR(end.x, L::CENTRE_X + L::laneRadius(lane), 1e-3f);
        }
    }
}

TEST_F(StadiumTest, StaggersPutOuterLanesFurtherAheadOnTheBendsOnly) {
    for (int event = 0; event < RACE_EVENT_COUNT; ++event) {
        SCOPED_TRACE(eventName(event));
        // Only a placeholder: lane 1 takes the branch that does not read it and then stores its
        // own angle for lane 2.
        float previousAngle = -1.0f;
        for (int lane = 1; lane <= L::LANE_COUNT; ++lane) {
            const glm::vec3 p = L::startPoint(event, lane).position;
            if (event == RACE_EVENT_60M || event == RACE_EVENT_100M) {
                // A race run wholly on the straight has no stagger, so all lanes start level, its
                // full distance before the finish.
                EXPECT_FLOAT_EQ(p.z, L::FINISH_Z - L::eventDistance(event));
                continue;
            }
            // Angle gone round the start bend from where it begins: the 200m's bend 2 begins
            // on the back straight, the 400m's bend 1 at the finish line.
            const glm::vec3 c = L::bendCentre(event == RACE_EVENT_200M ? 2 : 1);
            // Unit direction from the bend's centre to where the bend begins: -x on the back
            // straight, +x on the home side. The angle is measured from it, so a start right at
            // the entry gives 0.
            const glm::vec3 entry =
                event == RACE_EVENT_200M ? glm::vec3(-1, 0, 0) : glm::vec3(1, 0, 0);
            const float angle = std::acos(glm::dot(glm::normalize(p - c), entry));
            if (lane == 1) {
                EXPECT_NEAR(angle, 0.0f, 1e-3f);
            } else {
                EXPECT_GT(angle, previousAngle + 0.005f) << "lane " << lane;
            }
            previousAngle = angle;
        }
    }
}

TEST_F(StadiumTest, SplitLinesStandAtEachLanesSplitDistance) {
    struct Case {
        engine::Ref<engine::GameObject> group;
        int event;
        float split;
    };
    // The 100m's split stands at 120 of its 200; the other two stand half way, at 200 of 400 and
    // 400 of 800.
    const Case cases[] = {{stadium.splitLines_100m, RACE_EVENT_100M, 120.0f},
                          {stadium.splitLines_200m, RACE_EVENT_200M, 200.0f},
                          {stadium.splitLines_400m, RACE_EVENT_400M, 400.0f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.group);
        // The count is asserted first because the loop takes child lane - 1 as the trigger of that
        // lane.
        ASSERT_EQ(c.group->childCount(), static_cast<std::size_t>(L::LANE_COUNT));
        for (int lane = 1; lane <= L::LANE_COUNT; ++lane) {
            SCOPED_TRACE(c.group->name() + " lane " + std::to_string(lane));
            auto trigger = c.group->child(static_cast<std::size_t>(lane - 1));
            auto box = trigger->getComponent<engine::BoxCollider>();
            ASSERT_TRUE(box);
            EXPECT_TRUE(box->isTrigger);
            EXPECT_FLOAT_EQ(box->size.x, L::LANE_WIDTH);
            // Its near face is on the line.
            EXPECT_FLOAT_EQ(box->center.z, box->size.z * 0.5f);
            const glm::vec3 at = trigger->transform().position();
            // Negative means not reached yet; if no sample comes near the trigger it stays -1 and
            // the comparison below fails.
            double reachedAt = -1.0;
            walk(c.event, lane, L::eventDistance(c.event), [&](double s, glm::vec3 p) {
                // The splits fall on whole steps, which this small radius relies on: the 400m
                // moves 0.1 a step, so 400 is step 4000, while a split between steps could be up
                // to 0.05 from the nearest sample. Keep that in mind when changing STEPS or a
                // split.
                if (reachedAt < 0.0 && glm::length(p - at) < 0.02f)
                    reachedAt = s;
            });
            EXPECT_NEAR(reachedAt, c.split, 0.05);
            EXPECT_GT(glm::dot(trigger->transform().forward(),
                               L::pointFromStart(c.event, lane, c.split).heading),
                      0.9999f);
        }
    }
}

TEST_F(StadiumTest, EveryRacePassesTheCheckpointOnceBeforeTheFinishAndNotAtItsStart) {
    const glm::vec3 checkpoint = stadium.checkpoint->transform().position();
    const auto box = stadium.checkpoint->getComponent<engine::BoxCollider>();
    ASSERT_TRUE(box && box->isTrigger);
    // The lane range the box covers, reckoned as for an unrotated box centred in x on its object.
    const float inner = checkpoint.x - box->size.x * 0.5f;
    const float outer = checkpoint.x + box->size.x * 0.5f;
    for (int event = 0; event < RACE_EVENT_COUNT; ++event) {
        for (int lane = 1; lane <= L::LANE_COUNT; ++lane) {
            SCOPED_TRACE(std::string(eventName(event)) + " lane " + std::to_string(lane));
            int crossings = 0;
            glm::vec3 previous = L::startPoint(event, lane).position;
            walk(event, lane, L::eventDistance(event), [&](double s, glm::vec3 p) {
                // Counts a passage only in the direction of rising z and within the box's width. A
                // sample exactly on the line counts as past it, so it cannot be counted again at
                // the next step. The visit with s = 0 only sets previous.
                if (s > 0.0 && previous.z < checkpoint.z && p.z >= checkpoint.z && p.x > inner &&
                    p.x < outer) {
                    ++crossings;
                    EXPECT_GT(s, 3.0);  // never where a racer stands at the start
                }
                previous = p;
            });
            EXPECT_EQ(crossings, 1);
        }
    }
}

TEST_F(StadiumTest, FinishLineSpansEveryLaneOnTheFinish) {
    const auto& t = stadium.finishLine->transform();
    auto box = stadium.finishLine->getComponent<engine::BoxCollider>();
    ASSERT_TRUE(box && box->isTrigger);
    EXPECT_FLOAT_EQ(t.position().z, L::FINISH_Z);
    EXPECT_EQ(t.forward(), glm::vec3(0, 0, 1));
    EXPECT_NEAR(t.position().x - box->size.x * 0.5f, L::INNER_EDGE_RADIUS, 1e-4f);
    EXPECT_NEAR(t.position().x + box->size.x * 0.5f, L::OUTER_EDGE_RADIUS, 1e-4f);
    // The box begins on the line and reaches beyond it, so it is entered at the line and not
    // before.
    EXPECT_FLOAT_EQ(box->center.z, box->size.z * 0.5f);
}

TEST_F(StadiumTest, RacersPlacedAtABendStartAreCountedOnThatBend) {
    // The race set-up puts a racer 0.13 behind its line; on the 200m and 400m the racers'
    // orientation must find it on its bend (z above the first centre or at most the second).
    const float z1 = stadium.curve1_sphere->transform().position().z;
    const float z2 = stadium.curve2_sphere->transform().position().z;
    for (int event : {RACE_EVENT_200M, RACE_EVENT_400M}) {
        for (int lane = 1; lane <= L::LANE_COUNT; ++lane) {
            const auto& line = stadium.startingLines[event][lane - 1]->transform();
            const glm::vec3 racer = line.position() - 0.13f * line.forward();
            // Lane 1 starts right at the bend's entry, so 0.13 behind its line is still on the
            // straight by the true centre. The spheres must therefore sit slightly towards the
            // straights, which is why their distance from the true centres is allowed up to 0.5
            // below.
            EXPECT_TRUE(racer.z > z1 || racer.z <= z2)
                << eventName(event) << " lane " << lane << " z " << racer.z;
        }
    }
    // Both centres sit on the oval's axis, within a fraction of a lane of the true centres.
    EXPECT_NEAR(glm::length(stadium.curve1_sphere->transform().position() - L::bendCentre(1)), 0.0f,
                0.5f);
    EXPECT_NEAR(glm::length(stadium.curve2_sphere->transform().position() - L::bendCentre(2)), 0.0f,
                0.5f);
}

TEST_F(StadiumTest, LapPositionIsTheInverseOfPointAtLap) {
    for (int lane : {1, 4, 8}) {
        const float lap = L::lapLength(lane);
        // Starts at 0.5 because lap positions 0 and lap are the same point, where the inverse has
        // two right answers.
        for (float u = 0.5f; u < lap; u += 7.3f) {
            const LanePoint p = L::pointAtLap(lane, u);
            EXPECT_NEAR(L::lapPosition(lane, p.position), u, 2e-3f) << "lane " << lane;
            EXPECT_EQ(L::segmentAt(p.position), p.segment) << "u " << u;
        }
    }
}

TEST_F(StadiumTest, GroundAndTrackMaterialAreWhatTheRaceAndThemesUse) {
    ASSERT_TRUE(stadium.ground);
    EXPECT_EQ(stadium.ground->tag(), "Ground");
    auto ground = stadium.ground->getComponent<engine::BoxCollider>();
    ASSERT_TRUE(ground);
    EXPECT_FALSE(ground->isTrigger);
    const float top =
        stadium.ground->transform().position().y + ground->center.y + ground->size.y * 0.5f;
    EXPECT_FLOAT_EQ(top, 0.0f);

    ASSERT_TRUE(stadium.trackMaterial);
    int pieces = 0;
    for (auto& r : world.scene.findComponents<engine::MeshRenderer>()) {
        // Compares the material object itself, not its look, so a piece with its own copy would
        // not be counted.
        if (r->material == stadium.trackMaterial) {
            ++pieces;
            EXPECT_GT(r->mesh->triangleCount(), 0u);
        }
    }
    EXPECT_EQ(pieces, 4);  // two straights and the two bends
    EXPECT_EQ(stadium.curve1_surface->getComponent<engine::MeshRenderer>()->material,
              stadium.trackMaterial);

    for (int event = 0; event < RACE_EVENT_COUNT; ++event) {
        EXPECT_EQ(stadium.startMarkers[event]->name(), std::string(eventName(event)) + " Start");
        for (int lane = 1; lane <= L::LANE_COUNT; ++lane) {
            EXPECT_EQ(stadium.startingBlocks[event][lane - 1]->name(),
                      std::string(eventName(event)) + " Block " + std::to_string(lane));
        }
    }
}

TEST(StadiumBuilderTest, KeepsTheStartMarkersAlreadyInTheTrack) {
    engine::World world;
    auto track = world.scene.createObject("Track");
    // The name is the event's name plus " Start", which is how this marker is matched; the 100m
    // marker is not there beforehand and must be added under the same track.
    auto marker = world.scene.createObject("200m Start", track);
    const Stadium s = StadiumBuilder(world.scene).build(track);
    EXPECT_EQ(s.track, track);
    EXPECT_EQ(s.startMarkers[RACE_EVENT_200M], marker);
    EXPECT_EQ(marker->transform().position(), L::startMarkerPosition(RACE_EVENT_200M));
    EXPECT_EQ(track->findChild("100m Start"), s.startMarkers[RACE_EVENT_100M]);
}

}  // namespace
}  // namespace game
