/*
 * Checks that a racer's clothing numbers and colours end up on its renderers, through setClothing
 * in its DEFAULT, RANDOM and FROM_THIS forms. The fixture builds the catalogue and dresses the
 * factory's template once, and the tests then take fresh racers from that template. A test
 * typically writes mesh or material numbers into PlayerAttributes, calls setClothing, and compares
 * what the ArticleRenderer shows with the catalogue's entry for the same number. The numbers alone
 * change nothing on screen until setClothing is called, which is why the tests that edit them call
 * it again.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/biped_rig.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/creator/article_renderer.h"
#include "game/creator/clothing_manager.h"
#include "game/creator/clothing_mesh.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_record.h"
#include "game/scene/racer_factory.h"

namespace game {
namespace {

using PA = PlayerAttributes;
using engine::Bone;

/// The seven articles: the renderer object field, and the mesh, material and colour fields.
struct ArticleFields {
    const char* name;
    // Pointers to members let one loop visit the same field of different articles: a.*f.mesh reads
    // a.shoesMeshNumber for the first row and a.socksMeshNumber for the second.
    engine::Ref<engine::GameObject> PA::*renderer;
    int PA::*mesh;
    int PA::*material;
    PA::Colour PA::*colour;
    // The render queue expected on the article's material. It falls by one per row, from 3000 for
    // shoes to 2994 for the dummy, so no two articles share a place in the drawing order.
    int queue;
};
// The row order matters: the default outfit test picks the sleeve as ARTICLES[4] and the dummy as
// ARTICLES[6]. The name is also the key passed to the catalogue's getMesh and getMaterial.
const ArticleFields ARTICLES[] = {
    {"shoes", &PA::smr_shoes, &PA::shoesMeshNumber, &PA::shoesMaterialNumber, &PA::shoesRGB, 3000},
    {"socks", &PA::smr_socks, &PA::socksMeshNumber, &PA::socksMaterialNumber, &PA::socksRGB, 2999},
    {"top", &PA::smr_top, &PA::topMeshNumber, &PA::topMaterialNumber, &PA::topRGB, 2998},
    {"bottoms", &PA::smr_bottoms, &PA::bottomsMeshNumber, &PA::bottomsMaterialNumber,
     &PA::bottomsRGB, 2997},
    {"sleeve", &PA::smr_sleeve, &PA::sleeveMeshNumber, &PA::sleeveMaterialNumber, &PA::sleeveRGB,
     2996},
    {"headband", &PA::smr_headband, &PA::headbandMeshNumber, &PA::headbandMaterialNumber,
     &PA::headbandRGB, 2995},
    {"dummy", &PA::smr_dummy, &PA::dummyMeshNumber, &PA::dummyMaterialNumber, &PA::dummyRGB, 2994}};

class RacerAppearanceTest : public ::testing::Test {
  protected:
    RacerAppearanceTest() {
        // The catalogue comes first because dressing draws on it, and the template is arranged
        // before it is dressed so that the bones are there to carry the pieces. makeRacer may be
        // called only after all three steps.
        cm->buildCatalogue();
        engine::BipedRig::arrange(world.scene, *factory.racerTemplate());
        cm->dressTemplate(*factory.racerTemplate());
    }
    engine::Ref<engine::GameObject> makeRacer() { return factory.makeRacer(); }
    static PA& att(const engine::Ref<engine::GameObject>& racer) {
        return *racer->getComponent<PA>();
    }
    // Follows the member pointer to the article's object and takes its renderer. The object
    // reference must be set; the tests check the returned component where its absence is possible.
    static engine::Ref<ArticleRenderer> rendererOf(const PA& a, const ArticleFields& f) {
        return (a.*f.renderer)->getComponent<ArticleRenderer>();
    }

    // Members are built in the order they are declared, and both the manager and the factory use
    // world.scene, so the world has to stay above them.
    engine::World world{2024u};
    engine::Ref<ClothingManager> cm =
        world.scene.createObject("Clothing Manager")->addComponent<ClothingManager>();
    RacerFactory factory{world.scene};
};

TEST_F(RacerAppearanceTest, DefaultOutfitOnEveryArticleRenderer) {
    auto racer = makeRacer();
    PA& a = att(racer);
    // A number other than the default, so the check for 0 below fails if DEFAULT leaves the old
    // value in place.
    a.topMeshNumber = 2;
    a.setClothing(PA::DEFAULT);
    for (const ArticleFields& f : ARTICLES) {
        SCOPED_TRACE(f.name);
        auto r = rendererOf(a, f);
        ASSERT_TRUE(r);
        // The sleeve is the one article whose default is not entry 0; its entry 2 is the one that
        // draws no pieces, as checked after the loop.
        EXPECT_EQ(a.*f.mesh, std::string(f.name) == "sleeve" ? 2 : 0);
        EXPECT_EQ(r->sharedMesh(), cm->getMesh(f.name, a.*f.mesh));
        const auto& m = r->sharedMaterial();
        ASSERT_TRUE(m);
        // Compares addresses, then names: the material must be a separate object made from the
        // catalogue's entry 0. If racers shared the entry itself, tinting one would tint the
        // others.
        EXPECT_NE(m.get(), cm->getMaterial(f.name, 0).get()) << "an instance, not the catalogue's";
        EXPECT_EQ(m->name, cm->getMaterial(f.name, 0)->name);
        const glm::vec4 expected =
            std::string(f.name) == "dummy" ? glm::vec4(0.62f, 0.5f, 0.25f, 1.0f) : glm::vec4(1.0f);
        EXPECT_EQ(m->color, expected);
        EXPECT_EQ(m->renderQueue, f.queue);
        // The fade set-up of the standard shader.
        EXPECT_EQ(m->getFloat("_Mode"), 2.0f);
        EXPECT_EQ(m->getInt("_SrcBlend"), 5);
        EXPECT_EQ(m->getInt("_DstBlend"), 10);
        EXPECT_EQ(m->getInt("_ZWrite"), 1);
        EXPECT_FALSE(m->isKeywordEnabled("_ALPHATEST_ON"));
        EXPECT_TRUE(m->isKeywordEnabled("_ALPHABLEND_ON"));
        EXPECT_FALSE(m->isKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
    }
    // No sleeve by default; a body and a vest are drawn.
    EXPECT_EQ(rendererOf(a, ARTICLES[4])->visiblePieceCount(), 0);
    EXPECT_GT(rendererOf(a, ARTICLES[6])->visiblePieceCount(), 10);
}

TEST_F(RacerAppearanceTest, PiecesRideOnTheRacersOwnBones) {
    auto racer = makeRacer();
    PA& a = att(racer);
    a.topMeshNumber = 1;  // long sleeves: pieces on the torso and all four arm bones
    a.setClothing(PA::FROM_THIS);
    auto top = a.smr_top->getComponent<ArticleRenderer>();
    for (Bone b : {Bone::Torso, Bone::UpperArmLeft, Bone::LowerArmRight}) {
        auto piece = top->piece(b);
        ASSERT_TRUE(piece);
        // The enum value doubles as the index into BONE_NAMES. Looking the bone up below this
        // racer catches a clone whose pieces still hang on the template's skeleton.
        EXPECT_EQ(piece->gameObject()->parent(),
                  racer->findDescendant(engine::BipedRig::BONE_NAMES[static_cast<int>(b)]));
        EXPECT_TRUE(piece->gameObject()->isChildOf(*racer)) << "not the template's";
        EXPECT_EQ(piece->material, top->sharedMaterial());
    }
    // Back to a vest: the arm pieces draw nothing, the torso piece stays.
    a.topMeshNumber = 0;
    a.setClothing(PA::FROM_THIS);
    // piece() must still return the object here; only its mesh is gone. The renderer fetched
    // before the change is used again, so redressing has to keep the same component.
    EXPECT_FALSE(top->piece(Bone::LowerArmRight)->mesh);
    EXPECT_TRUE(top->piece(Bone::Torso)->mesh);
}

TEST_F(RacerAppearanceTest, FromThisTwiceGivesFreshInstancesOfTheSameLook) {
    auto racer = makeRacer();
    PA& a = att(racer);
    a.setClothing(PA::RANDOM);
    // Holding the old materials keeps them alive, so a new instance cannot land on a freed address
    // and pass for the old one in the comparison below.
    std::vector<std::shared_ptr<engine::Material>> first;
    for (const ArticleFields& f : ARTICLES)
        first.push_back(rendererOf(a, f)->sharedMaterial());
    a.setClothing(PA::FROM_THIS);
    for (std::size_t i = 0; i < std::size(ARTICLES); ++i) {
        const auto& f = ARTICLES[i];
        auto r = rendererOf(a, f);
        EXPECT_NE(r->sharedMaterial(), first[i]) << f.name;
        // FROM_THIS reads the numbers and colours that RANDOM stored in the attributes, so nothing
        // is drawn afresh and the look is repeated exactly.
        EXPECT_EQ(r->sharedMaterial()->color, first[i]->color) << f.name;
        EXPECT_EQ(r->sharedMesh(), cm->getMesh(f.name, a.*f.mesh)) << f.name;
    }
}

TEST_F(RacerAppearanceTest, RandomOutfitSurvivesTheRacerRecord) {
    // Several random outfits are tried, since a single one may not reach numbers or colours that
    // the text form would spoil.
    for (int i = 0; i < 12; ++i) {
        auto racer = makeRacer();
        PA& a = att(racer);
        a.setClothing(PA::RANDOM);
        const auto text = RacerRecord::fromAttributes(a, a.id).encode();
        ASSERT_TRUE(text.ok()) << text.error();
        const auto record = RacerRecord::decode(text.value());
        ASSERT_TRUE(record.ok()) << record.error();

        auto loaded = makeRacer();
        PA& b = att(loaded);
        // The loaded racer starts from a known outfit; applyTo then overwrites the fields and
        // FROM_THIS carries them to the renderers. Without that last call the defaults would still
        // be showing.
        b.setClothing(PA::DEFAULT);
        record.value().applyTo(b);
        b.setClothing(PA::FROM_THIS);
        for (const ArticleFields& f : ARTICLES) {
            SCOPED_TRACE(f.name);
            EXPECT_EQ(b.*f.mesh, a.*f.mesh);
            EXPECT_EQ(b.*f.material, a.*f.material);
            EXPECT_EQ(rendererOf(b, f)->sharedMesh(), rendererOf(a, f)->sharedMesh());
            EXPECT_EQ(rendererOf(b, f)->sharedMaterial()->name,
                      rendererOf(a, f)->sharedMaterial()->name);
            const glm::vec4 ca = rendererOf(a, f)->sharedMaterial()->color;
            const glm::vec4 cb = rendererOf(b, f)->sharedMaterial()->color;
            // Colours pass through text on the way, so they are compared with a small margin,
            // unlike the mesh and material numbers, which must match exactly.
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(cb[c], ca[c], 1e-6f);
        }
    }
}

TEST_F(RacerAppearanceTest, NumbersTheCatalogueLacksAreKeptAndShownAsTheFirstEntry) {
    auto racer = makeRacer();
    PA& a = att(racer);
    // One number above the range and one below it, on different articles and different fields, so
    // both ends and both lookups are covered.
    a.dummyMeshNumber = 40;
    a.topMaterialNumber = -3;
    a.setClothing(PA::FROM_THIS);
    EXPECT_EQ(a.dummyMeshNumber, 40);
    EXPECT_EQ(a.topMaterialNumber, -3);
    EXPECT_EQ(a.smr_dummy->getComponent<ArticleRenderer>()->sharedMesh(), cm->getMesh("dummy", 0));
    EXPECT_EQ(a.smr_top->getComponent<ArticleRenderer>()->sharedMaterial()->name,
              cm->getMaterial("top", 0)->name);
}

TEST_F(RacerAppearanceTest, RenderInForegroundSwitchesEveryArticleAndKeepsItsColour) {
    auto racer = makeRacer();
    PA& a = att(racer);
    a.setClothing(PA::RANDOM);
    // Dressed before the switch, so a change that leaks through shared materials or pieces would
    // show up on this racer.
    auto other = makeRacer();
    att(other).setClothing(PA::FROM_THIS);
    a.renderInForeground();
    for (const ArticleFields& f : ARTICLES) {
        SCOPED_TRACE(f.name);
        auto r = rendererOf(a, f);
        EXPECT_EQ(r->sharedMaterial()->shader, cm->shader_renderOnTop);
        const auto& c = a.*f.colour;
        EXPECT_EQ(r->sharedMaterial()->color, glm::vec4(c[0], c[1], c[2], 1.0f));
        EXPECT_TRUE(r->foreground());
        for (int b = 0; b < engine::BONE_COUNT; ++b) {
            // An article need not have a piece on every bone, so an empty result is skipped and
            // not counted as a failure.
            if (auto piece = r->piece(static_cast<Bone>(b))) {
                EXPECT_TRUE(piece->foreground);
            }
        }
        // Another racer keeps drawing in the scene.
        EXPECT_EQ(rendererOf(att(other), f)->sharedMaterial()->shader, "Standard");
        EXPECT_FALSE(rendererOf(att(other), f)->foreground());
    }
}

TEST_F(RacerAppearanceTest, WithoutACatalogueTheValuesAreKeptAndNothingIsShown) {
    auto racer = makeRacer();
    PA& a = att(racer);
    a.clothingManager = {};
    const int top = a.topMeshNumber;
    a.setClothing(PA::RANDOM);
    // RANDOM needs the catalogue to choose from, so without one it must leave the stored number
    // alone. DEFAULT does not, and the sleeve must still read 2 after it.
    EXPECT_EQ(a.topMeshNumber, top);
    a.setClothing(PA::DEFAULT);
    EXPECT_EQ(a.sleeveMeshNumber, 2);
}

}  // namespace
}  // namespace game
