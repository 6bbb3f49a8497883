/*
 * Checks the clothing catalogue and the random draws made from it. The fixture builds the
 * catalogue once per test; the tests then look up meshes and materials by article name and index,
 * and draw outfits, materials and colours many times to check ranges, rules and frequencies. Draws
 * come back as lists of seven, one entry per article, in the order of ClothingManager::ARTICLES.
 * The conventions checked first, short at 0, long at 1 and an empty last headband and sleeve, are
 * what the outfit rules build on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/creator/clothing_manager.h"
#include "game/creator/clothing_mesh.h"

namespace game {
namespace {

using engine::Bone;
using Colour = ClothingManager::Colour;

// A missing piece and a piece without triangles both count as bare. The mesh itself must not be
// null, so use this only with an index the catalogue has.
bool covers(const std::shared_ptr<const ClothingMesh>& mesh, Bone bone) {
    const auto& piece = mesh->pieces[static_cast<int>(bone)];
    return piece && piece->triangleCount() > 0;
}

class ClothingManagerTest : public ::testing::Test {
  protected:
    // The member initialisers have already created the component when this body runs, so the
    // catalogue is filled before a test asks for counts.
    ClothingManagerTest() { cm->buildCatalogue(); }
    engine::World world{7u};
    engine::Ref<ClothingManager> cm =
        world.scene.createObject("Clothing Manager")->addComponent<ClothingManager>();
};

TEST_F(ClothingManagerTest, CatalogueKeepsTheConventionsTheDrawsRelyOn) {
    EXPECT_EQ(cm->numberOfArticles, 7);
    for (auto article : ClothingManager::ARTICLES) {
        EXPECT_GT(cm->meshCount(article), 0) << article;
        EXPECT_GT(cm->materialCount(article), 0) << article;
    }
    // Index 0 short, 1 long, for tops and bottoms.
    EXPECT_FALSE(covers(cm->getMesh("top", 0), Bone::LowerArmRight));
    EXPECT_TRUE(covers(cm->getMesh("top", 1), Bone::LowerArmLeft));
    EXPECT_FALSE(covers(cm->getMesh("bottoms", 0), Bone::ShinRight));
    EXPECT_TRUE(covers(cm->getMesh("bottoms", 1), Bone::ShinLeft));
    // The usual headband and sleeve is none at all.
    EXPECT_TRUE(cm->getMesh("headband", cm->meshCount("headband") - 1)->empty());
    EXPECT_TRUE(cm->getMesh("sleeve", cm->meshCount("sleeve") - 1)->empty());
    // Every piece lies on a bone of the body it dresses: shoes on the feet, and so on.
    EXPECT_TRUE(covers(cm->getMesh("shoes", 0), Bone::FootLeft));
    EXPECT_TRUE(covers(cm->getMesh("dummy", 0), Bone::Head));
    EXPECT_FALSE(covers(cm->getMesh("socks", 0), Bone::Torso));
    EXPECT_EQ(cm->shader_renderOnTop, "RenderOnTop");
}

TEST_F(ClothingManagerTest, LookUpsOutsideTheCatalogueGiveNothing) {
    // An unknown article and an index outside the list give null, and an unknown article counts
    // zero entries. The index equal to the count is the first one past the end.
    EXPECT_FALSE(cm->getMesh("hat", 0));
    EXPECT_FALSE(cm->getMaterial("hat", 0));
    EXPECT_FALSE(cm->getMesh("top", cm->meshCount("top")));
    EXPECT_FALSE(cm->getMesh("top", -1));
    EXPECT_EQ(cm->meshCount("hat"), 0);
    // A look-up hands out the very entry of the public list, so pointers can be compared to tell
    // which mesh is in use.
    EXPECT_EQ(cm->getMesh("top", 2), cm->topMeshes[2]);
    EXPECT_EQ(cm->getMaterial("sleeve", 1), cm->sleeveMaterials[1]);
}

TEST_F(ClothingManagerTest, RandomOutfitsFollowTheLengthRule) {
    engine::Random random(99u);
    int longOutfits = 0, usualSocks = 0, usualHeadband = 0, usualSleeve = 0, shortOutfits = 0;
    const int draws = 4000;
    const int lastSock = cm->meshCount("socks") - 1;
    const int lastHeadband = cm->meshCount("headband") - 1;
    const int lastSleeve = cm->meshCount("sleeve") - 1;
    for (int i = 0; i < draws; ++i) {
        const std::vector<int> n = cm->getRandomMeshNumbers(random);
        // Index 1 is the top, 2 the bottoms, 4 the socks, 5 the headband and 6 the sleeve. The
        // size is asserted first because the checks below index the list without looking.
        ASSERT_EQ(n.size(), 7u);
        for (std::size_t a = 0; a < 7; ++a) {
            ASSERT_GE(n[a], 0);
            ASSERT_LT(n[a], cm->meshCount(ClothingManager::ARTICLES[a]));
        }
        EXPECT_EQ(n[1], n[2]) << "top and bottoms have one length";
        if (n[1] == 1) {
            ++longOutfits;
            EXPECT_EQ(n[6], lastSleeve) << "a long outfit never has a separate sleeve";
        } else {
            EXPECT_EQ(n[1], 0);
            ++shortOutfits;
            // Counted for short outfits only. Long ones always have the last sleeve, so over all
            // draws the share would be 0.25 + 0.75 * 6/7, about 0.89 instead of 0.86.
            usualSleeve += n[6] == lastSleeve;
        }
        usualSocks += n[4] == lastSock;
        usualHeadband += n[5] == lastHeadband;
    }
    // With 4000 draws the standard deviation of these shares is below 0.008, so the margin of 0.03
    // leaves room for chance but not for a different rule.
    EXPECT_NEAR(longOutfits / double(draws), 0.25, 0.03);
    // The other choices are drawn from the entries before the last one.
    EXPECT_NEAR(usualSocks / double(draws), 0.5, 0.03);
    EXPECT_NEAR(usualHeadband / double(draws), 0.75, 0.03);
    EXPECT_NEAR(usualSleeve / double(shortOutfits), 6.0 / 7, 0.03);
}

TEST_F(ClothingManagerTest, SingleEntryListsAlwaysGiveTheirOnlyEntry) {
    // With one entry the last index is 0 and no entries come before it, so the draw for an unusual
    // choice has an empty range and must still give 0. Many rounds are needed to reach that branch
    // as well as the usual one.
    cm->socksMeshes.resize(1);
    cm->headbandMeshes.resize(1);
    cm->sleeveMeshes.resize(1);
    engine::Random random(5u);
    for (int i = 0; i < 300; ++i) {
        const std::vector<int> n = cm->getRandomMeshNumbers(random);
        EXPECT_EQ(n[4], 0);
        EXPECT_EQ(n[5], 0);
        EXPECT_EQ(n[6], 0);
    }
}

TEST_F(ClothingManagerTest, RandomMaterialsStayInEachArticlesList) {
    engine::Random random(3u);
    // One flag per material of each article; by the end every flag must be set, so no material is
    // out of reach of the draw.
    std::array<std::vector<bool>, 7> seen;
    for (std::size_t a = 0; a < 7; ++a) {
        seen[a].assign(static_cast<std::size_t>(cm->materialCount(ClothingManager::ARTICLES[a])),
                       false);
    }
    for (int i = 0; i < 500; ++i) {
        const std::vector<int> n = cm->getRandomMaterialNumbers(random);
        ASSERT_EQ(n.size(), 7u);
        for (std::size_t a = 0; a < 7; ++a) {
            // The cast turns a negative number into a huge one, so this single comparison guards
            // both ends of the range.
            ASSERT_LT(static_cast<std::size_t>(n[a]), seen[a].size());
            seen[a][static_cast<std::size_t>(n[a])] = true;
        }
    }
    for (const auto& s : seen) {
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](bool b) { return b; }));
    }
}

TEST_F(ClothingManagerTest, RandomColoursComeFromTheTopBottomsAndWhite) {
    const Colour black{0, 0, 0}, white{1, 1, 1};
    engine::Random random(11u);
    for (int i = 0; i < 1000; ++i) {
        const std::vector<Colour> c = cm->getRandomColors(random);
        ASSERT_EQ(c.size(), 7u);
        const Colour &skin = c[0], &top = c[1], &bottoms = c[2], &shoes = c[3];
        // The top is a fully saturated, full-value hue.
        EXPECT_FLOAT_EQ(*std::max_element(top.begin(), top.end()), 1.0f);
        // A largest channel of 1 with a smallest of 0 rules out black and white, so a top is never
        // mistaken for either in the comparisons below.
        EXPECT_FLOAT_EQ(*std::min_element(top.begin(), top.end()), 0.0f);
        EXPECT_TRUE(bottoms == top || bottoms == black || bottoms == white);
        EXPECT_TRUE(shoes == top || shoes == bottoms || shoes == white);
        EXPECT_TRUE(c[4] == white || c[4] == shoes);
        EXPECT_TRUE(c[5] == top || c[5] == bottoms || c[5] == white);
        EXPECT_TRUE(c[6] == white || c[6] == top);
        // Skin: saturation and value add up to 1.2, with a warm hue (red above green above
        // blue).
        const float v = std::max({skin[0], skin[1], skin[2]});
        // Recovers value and saturation from the colour. For skin of 0.6, 0.348, 0.24 the value is
        // 0.6 and the saturation 1 - 0.24 / 0.6 = 0.6, which add up to 1.2.
        const float s = 1.0f - std::min({skin[0], skin[1], skin[2]}) / v;
        EXPECT_NEAR(s + v, 1.2f, 1e-4f);
        EXPECT_GE(skin[0], skin[1]);
        EXPECT_GE(skin[1], skin[2]);
    }
}

TEST(ClothingColourTest, HsvToRgbIsTheStandardConversion) {
    struct Case {
        float h, s, v;
        Colour rgb;
    };
    // Hue runs from 0 to 1 for a full turn, so 1 is red again, and without saturation the result
    // is grey. In the last row the smallest channel is 0.6 * (1 - 0.6) = 0.24; the hue lies 0.3 of
    // the way from red to yellow, so green is 0.24 + 0.3 * 0.36 = 0.348.
    const Case cases[] = {{0.0f, 1.0f, 1.0f, {1, 0, 0}},
                          {1.0f / 3, 1.0f, 1.0f, {0, 1, 0}},
                          {2.0f / 3, 1.0f, 1.0f, {0, 0, 1}},
                          {0.5f, 0.5f, 1.0f, {0.5f, 1, 1}},
                          {0.0f, 0.0f, 0.5f, {0.5f, 0.5f, 0.5f}},
                          {1.0f, 1.0f, 1.0f, {1, 0, 0}},
                          {0.05f, 0.6f, 0.6f, {0.6f, 0.348f, 0.24f}}};
    for (const Case& c : cases) {
        const Colour got = ClothingManager::hsvToRgb(c.h, c.s, c.v);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got[i], c.rgb[i], 1e-5f) << "h " << c.h << " s " << c.s << " v " << c.v;
        }
    }
}

}  // namespace
}  // namespace game
