// The crowd in the game's own stadium: where its figures sit, what they draw with, and their
// cheering once the game has started.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "game/race/spectator_animator.h"
#include "game/race/spectator_controller.h"
#include "game/scene/stadium_builder.h"
#include "tests/support/session_fixture.h"

namespace game {
namespace {

using S = StadiumBuilder;

class Crowd : public test_support::SessionTest {
  protected:
    std::vector<engine::Ref<SpectatorController>> figures() {
        std::vector<engine::Ref<SpectatorController>> found;
        for (const char* stand : {"Home Stand", "Back Stand"}) {
            const auto crowd = session().world().scene.find(stand)->findChild("Crowd");
            EXPECT_TRUE(crowd) << stand;
            if (crowd)
                for (const auto& f : crowd->getComponentsInChildren<SpectatorController>(true))
                    found.push_back(f);
        }
        return found;
    }
};

TEST_F(Crowd, HundredsOfFiguresSitOnSeatsFacingTheTrackAllDrawnAlike) {
    startGame(1);
    const auto crowd = figures();
    ASSERT_GE(crowd.size(), 300u);
    // One mesh and one material for every seated figure, so the crowd batches into one draw.
    const auto& first = *crowd.front()->getComponent<engine::MeshRenderer>();
    std::set<std::pair<long, long>> seats;
    for (const auto& figure : crowd) {
        const auto& body = *figure->getComponent<engine::MeshRenderer>();
        EXPECT_EQ(body.mesh, first.mesh);
        EXPECT_EQ(body.material, first.material);

        // On the seat of a tier, within the stand's length, looking across the track.
        const glm::vec3 at = figure->transform().position();
        const float tierFloat = (std::fabs(at.x) - S::SEAT_BACK - S::tierMiddle(0)) / S::TIER_DEPTH;
        const int tier = static_cast<int>(std::lround(tierFloat));
        ASSERT_NEAR(tierFloat, static_cast<float>(tier), 1e-3f) << at.x;
        ASSERT_GE(tier, 0);
        ASSERT_LT(tier, S::STAND_TIERS);
        EXPECT_NEAR(at.y, S::TIER_RISE * static_cast<float>(tier + 1) + S::SEAT_HEIGHT, 1e-4f);
        EXPECT_LE(std::fabs(at.z - S::standMiddleZ()), S::STAND_LENGTH * 0.5f);
        const glm::vec3 towardsTrack = glm::normalize(glm::vec3(-at.x, 0.0f, 0.0f));
        EXPECT_GT(glm::dot(figure->transform().forward(), towardsTrack), 0.99f);
        EXPECT_TRUE(seats.insert({std::lround(at.x * 10.0f), std::lround(at.z * 10.0f)}).second)
            << "two figures on one seat at " << at.x << ", " << at.z;
    }
}

TEST_F(Crowd, EveryFigureCheersSoonAfterTheGameStartsAndAboutHalfAreMirrored) {
    startGame(1);
    const auto crowd = figures();
    ASSERT_FALSE(crowd.empty());
    const float seatY = crowd.front()->transform().localPosition.y;
    const auto seatedMesh = crowd.front()->getComponent<engine::MeshRenderer>()->mesh;
    // One chance in eleven a tenth of a second: after 8 s all but a few in a million cheer.
    runFrames(60 * 8);
    int cheering = 0, mirrored = 0;
    float highest = seatY;
    for (const auto& figure : crowd) {
        cheering += figure->animator->getBool(SpectatorAnimator::CHEER);
        mirrored += figure->transform().localScale.x < 0.0f;
    }
    for (int f = 0; f < 60; ++f) {
        runFrames(1);
        highest = std::max(highest, crowd.front()->transform().localPosition.y);
    }
    EXPECT_EQ(cheering, static_cast<int>(crowd.size()));
    // Standing up with arms raised: every cheering figure shares the other mesh.
    const auto cheeringMesh = crowd.front()->getComponent<engine::MeshRenderer>()->mesh;
    EXPECT_NE(cheeringMesh, seatedMesh);
    for (const auto& figure : crowd)
        EXPECT_EQ(figure->getComponent<engine::MeshRenderer>()->mesh, cheeringMesh);
    const float share = static_cast<float>(mirrored) / static_cast<float>(crowd.size());
    EXPECT_GT(share, 0.4f);
    EXPECT_LT(share, 0.6f);
    EXPECT_GT(highest, seatY + SpectatorAnimator::JUMP_HEIGHT * 0.8f) << "it jumps as it cheers";
}

}  // namespace
}  // namespace game
