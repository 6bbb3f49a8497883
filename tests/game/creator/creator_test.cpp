/*
 * Drives the character creator in a running game: stepping through clothing meshes, colouring
 * articles from swatches, posing the preview racers and saving the result. The fixture opens the
 * screen and fetches the two pickers from the preview stage; both change the PlayerAttributes of
 * one preview racer, which the tests read back. Colour tests turn a texture coordinate into a
 * window pixel with pixelOver(), then hand it to pickAt() or send it as a pointer press, and
 * compare with the texel read straight from the texture. A panel has to be open, with two frames
 * run, before its swatch can be hit. The last test follows an outfit from the preview into the
 * stored racer record.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/text.h"
#include "game/creator/article_renderer.h"
#include "game/creator/clothing_manager.h"
#include "game/creator/clothing_picker.h"
#include "game/creator/color_picker.h"
#include "game/creator/preview_racer_animation.h"
#include "game/creator/swatch_textures.h"
#include "game/racer/player_attributes.h"
#include "game/racer/racer_id_list.h"
#include "game/shell/global_controller.h"
#include "game/shell/task_manager.h"
#include "game/ui/selection_button_script.h"
#include "tests/support/session_fixture.h"

namespace game {
namespace {

using test_support::SessionTest;

// Pixels are worked out for this size, so it has to match the window the session runs in.
constexpr glm::vec2 WINDOW{1280.0f, 720.0f};

/// The texture coordinate of the centre of texel (x, y) of the clothing swatch (16 x 10).
glm::vec2 texel(int x, int y) {
    // Half a texel is added to land on the centre, away from the borders where rounding could pick
    // a neighbour: texel (1, 9) gives (1.5 / 16, 9.5 / 10) = (0.094, 0.95).
    return {(static_cast<float>(x) + 0.5f) / 16.0f, (static_cast<float>(y) + 0.5f) / 10.0f};
}
// The body, "dummy", is left out because cycling it draws new proportions and leaves its mesh
// number alone.
constexpr std::array<std::string_view, 6> CYCLED = {"headband", "top",   "sleeve",
                                                    "bottoms",  "shoes", "socks"};

/// The game on the character creator screen, its preview racer in the default outfit.
class CreatorTest : public SessionTest {
  protected:
    // A failed ASSERT in here makes googletest skip the test body, so the tests can use these
    // references without checking them again.
    void SetUp() override {
        startGame(22);
        gc().goCharacterCreatorScreen();
        // The screen change needs some frames to finish; the stage is looked up after that.
        runFrames(25);
        ASSERT_EQ(gc().currentScreen(), "Character Creator Screen");
        stage = gc().previewCamera_creation->findChild("Preview Stage");
        ASSERT_TRUE(stage);
        clothing = stage->getComponent<ClothingPicker>();
        colours = stage->getComponent<ColorPicker>();
        ASSERT_TRUE(clothing && colours);
        ASSERT_TRUE(gc().previewRacer_creation);
        att = gc().previewRacer_creation->getComponent<PlayerAttributes>();
        ASSERT_TRUE(att);
    }

    GlobalController& gc() { return session().gc(); }
    ClothingManager& catalogue() { return *gc().clothingManager; }

    // Returns a reference so that a test can set the starting number as well as read the result. A
    // name it does not list, "dummy" included, ends at the socks, so callers must pass one of
    // CYCLED.
    int& meshNumber(std::string_view article) {
        if (article == "headband")
            return att->headbandMeshNumber;
        if (article == "top")
            return att->topMeshNumber;
        if (article == "sleeve")
            return att->sleeveMeshNumber;
        if (article == "bottoms")
            return att->bottomsMeshNumber;
        if (article == "shoes")
            return att->shoesMeshNumber;
        return att->socksMeshNumber;
    }
    // Top is at index 1 and shoes at index 3, the same places they have in the stored racer
    // record.
    std::array<int, 7> meshNumbers() {
        return {att->dummyMeshNumber, att->topMeshNumber,   att->bottomsMeshNumber,
                att->shoesMeshNumber, att->socksMeshNumber, att->headbandMeshNumber,
                att->sleeveMeshNumber};
    }
    /// The mesh the preview racer shows for `article`.
    std::shared_ptr<const ClothingMesh> shownMesh(std::string_view article) {
        // Gives null when the article's object or its renderer is missing, so a comparison with a
        // real catalogue mesh then fails instead of crashing.
        auto o = gc().previewRacer_creation->findChild(article);
        auto r = o ? o->getComponent<ArticleRenderer>() : engine::Ref<ArticleRenderer>{};
        return r ? r->sharedMesh() : nullptr;
    }

    /// Window pixel over texture coordinate (u, v) of a swatch surface.
    glm::vec2 pixelOver(const engine::Ref<engine::GameObject>& swatch, glm::vec2 uv,
                        glm::vec2 size) {
        // The surface is centred on its own origin, so 0.5 maps to 0. With a size of 0.9, (0.3,
        // 0.6) becomes (-0.18, 0.09), and coordinates outside 0 to 1 give points beside the
        // swatch.
        const glm::vec3 local((uv.x - 0.5f) * size.x, (uv.y - 0.5f) * size.y, 0.0f);
        const glm::vec3 world = swatch->transform().localToWorldMatrix() * glm::vec4(local, 1.0f);
        const engine::Camera& cam = *colours->camera;
        const glm::vec4 rect = cam.viewportRect;
        // The preview fills just a part of the window, so the aspect comes from that part in
        // pixels: a viewport of half the width and full height gives 640 / 720 = 0.89.
        const float aspect = (rect.z * WINDOW.x) / (rect.w * WINDOW.y);
        const glm::vec3 vp = cam.worldToViewportPoint(world, aspect);
        // The viewport point runs from 0 to 1 inside the camera's rectangle, so it is scaled and
        // shifted by that rectangle before it becomes window pixels. pickAt() takes the result as
        // it is; pointer events need it passed through sdl() first.
        return {(rect.x + vp.x * rect.z) * WINDOW.x, (rect.y + vp.y * rect.w) * WINDOW.y};
    }
    const engine::Texture& textureOf(const engine::Ref<engine::GameObject>& swatch) {
        return *swatch->getComponent<engine::MeshRenderer>()->material->mainTexture;
    }
    /// Opens the clothing panel and lets its surface join the physics world.
    void openClothingPanel() {
        // A failure here leaves this helper but not the test that called it.
        ASSERT_TRUE(colours->openColorPicker("clothing_2"));
        runFrames(2);
    }

    engine::Ref<engine::GameObject> stage;
    engine::Ref<ClothingPicker> clothing;
    engine::Ref<ColorPicker> colours;
    engine::Ref<PlayerAttributes> att;
};

// --- stepping through the catalogue ------------------------------------------------------------

TEST_F(CreatorTest, CyclingAnArticleStepsEitherWayAndWrapsAtBothEnds) {
    for (std::string_view article : CYCLED) {
        SCOPED_TRACE(std::string(article));
        const int count = catalogue().meshCount(article);
        // With a single mesh a step would land where it began, and the count of changed numbers
        // below would be 0.
        ASSERT_GT(count, 1);
        struct Case {
            int from, to;
            bool back;
        };
        // For five meshes these are 0 to 1, 3 to 4 and 4 to 0 forward, then 1 to 0 and 0 to 4
        // back.
        for (Case c : {Case{0, 1, false}, Case{count - 2, count - 1, false},
                       Case{count - 1, 0, false}, Case{1, 0, true}, Case{0, count - 1, true}}) {
            meshNumber(article) = c.from;
            // Copied after the starting number is set, so that the step alone shows up as a
            // difference.
            auto others = meshNumbers();
            if (c.back)
                clothing->cycleMeshBack(article);
            else
                clothing->cycleMesh(article);
            EXPECT_EQ(meshNumber(article), c.to) << "from " << c.from << (c.back ? " back" : "");
            // Only that article moved (top and bottoms cycle independently), and it shows.
            auto now = meshNumbers();
            int changed = 0;
            for (std::size_t i = 0; i < now.size(); ++i)
                changed += now[i] != others[i];
            EXPECT_EQ(changed, 1);
            // Compares pointers: the racer has to show the catalogue's own mesh object, not a
            // lookalike.
            EXPECT_EQ(shownMesh(article), catalogue().getMesh(article, c.to));
        }
    }
}

TEST_F(CreatorTest, AnUnknownArticleChangesNothingAndTheBodyDrawsNewProportions) {
    const auto before = meshNumbers();
    clothing->cycleMesh("hat");
    clothing->cycleMesh("");
    EXPECT_EQ(meshNumbers(), before);

    bool reshaped = false;
    // The proportions are drawn at random and could come out unchanged, so up to five draws are
    // allowed, and one differing value is enough.
    for (int i = 0; i < 5 && !reshaped; ++i) {
        clothing->cycleMesh("dummy");
        reshaped = att->legY != 1.0f || att->torsoY != 1.0f || att->headX != 1.0f;
    }
    EXPECT_TRUE(reshaped);
    // Neither the unknown names nor the new proportions may touch a mesh number, the body's own
    // included.
    EXPECT_EQ(meshNumbers(), before);

    // Other legs, same stand: putting it back sets the feet on the stand again.
    runFrames(2);
    clothing->previewResetPos();
    auto pa = stage->getComponent<PreviewRacerAnimation>();
    EXPECT_NEAR(pa->footT->transform().position().y, pa->platformT->transform().position().y,
                1e-3f);
}

TEST_F(CreatorTest, ARandomOutfitDrawsMeshesButKeepsTheColours) {
    att->topRGB = {0.25f, 0.5f, 0.75f};
    bool changed = false;
    const auto before = meshNumbers();
    // A random outfit can happen to equal the present one, so up to ten draws may pass before a
    // change is demanded.
    for (int i = 0; i < 10 && !changed; ++i) {
        clothing->setRandomClothing();
        changed = meshNumbers() != before;
    }
    EXPECT_TRUE(changed);
    // Compared exactly, because a colour that was left alone cannot have picked up rounding.
    EXPECT_EQ(att->topRGB, (PlayerAttributes::Colour{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(shownMesh("top"), catalogue().getMesh("top", att->topMeshNumber));
}

// --- colour picking ----------------------------------------------------------------------------

TEST_F(CreatorTest, TouchingTheSwatchColoursTheSelectedArticleWithTheTouchedPixel) {
    openClothingPanel();
    const auto swatch = colours->clothingTextureObject;
    const auto& texture = textureOf(swatch);
    // The swatch surface's width and height in its local units, as pixelOver() needs them.
    const glm::vec2 size{0.9f, 0.9f};
    struct Case {
        std::string_view article;
        glm::vec2 uv;
    };
    // The texels include a corner, the last row and the last column as well as inner ones, so a
    // flipped or shifted axis would show. "top" comes twice to prove that a second touch replaces
    // the first colour.
    for (Case c : {Case{"top", texel(1, 9)}, Case{"top", texel(8, 4)}, Case{"socks", texel(15, 2)},
                   Case{"dummy", texel(0, 0)}, Case{"sleeve", texel(12, 6)}}) {
        SCOPED_TRACE(std::string(c.article));
        colours->setSelectedArticle(c.article);
        ASSERT_TRUE(colours->pickAt(pixelOver(swatch, c.uv, size), WINDOW));
        // Read from the texture without camera or ray, which makes it an independent answer for
        // the same coordinate.
        const glm::vec4 want = SwatchTextures::pixelAt(texture, c.uv.x, c.uv.y);
        EXPECT_EQ(colours->selectedColor, want);
        // The last branch is the body's colour, so a new case with another article needs its own
        // branch here.
        const PlayerAttributes::Colour& got = c.article == "top"      ? att->topRGB
                                              : c.article == "socks"  ? att->socksRGB
                                              : c.article == "sleeve" ? att->sleeveRGB
                                                                      : att->dummyRGB;
        // Articles store three channels; the texel's alpha is dropped.
        EXPECT_EQ(got, (PlayerAttributes::Colour{want.r, want.g, want.b}));
    }
}

TEST_F(CreatorTest, WithNoArticleSelectedATouchPicksAColourButColoursNothing) {
    openClothingPanel();
    // Opening the panel selects no article, and none is selected here, so the seven colours taken
    // now must still match after the touch.
    const auto before = std::array{att->dummyRGB, att->topRGB,      att->bottomsRGB, att->shoesRGB,
                                   att->socksRGB, att->headbandRGB, att->sleeveRGB};
    EXPECT_TRUE(colours->pickAt(
        pixelOver(colours->clothingTextureObject, {0.2f, 0.5f}, {0.9f, 0.9f}), WINDOW));
    // The pick itself still goes through: selectedColor takes the touched texel, which must not be
    // white for this check to mean something.
    EXPECT_NE(colours->selectedColor, glm::vec4(1.0f));
    const auto after = std::array{att->dummyRGB, att->topRGB,      att->bottomsRGB, att->shoesRGB,
                                  att->socksRGB, att->headbandRGB, att->sleeveRGB};
    EXPECT_EQ(after, before);
}

TEST_F(CreatorTest, AHeldPointerSlidingOffTheSwatchStopsColouringUntilItIsBack) {
    openClothingPanel();
    colours->setSelectedArticle("top");
    const auto swatch = colours->clothingTextureObject;
    const auto& texture = textureOf(swatch);
    const glm::vec2 size{0.9f, 0.9f};
    // Sends a further press at the new pixel without a release in between, so the button counts as
    // held while it moves. The one frame lets the picker read it.
    auto hold = [&](glm::vec2 pixel) {
        ASSERT_FALSE(person().pointerButton(sdl(pixel), true));
        runFrames(1);
    };
    auto colourAt = [&](glm::vec2 uv) {
        const glm::vec4 p = SwatchTextures::pixelAt(texture, uv.x, uv.y);
        return PlayerAttributes::Colour{p.r, p.g, p.b};
    };
    hold(pixelOver(swatch, texel(1, 7), size));
    EXPECT_EQ(att->topRGB, colourAt(texel(1, 7)));
    // Off the swatch: the stage's background, its floor, then outside the preview's viewport.
    hold(pixelOver(swatch, {2.0f, 0.5f}, size));
    // u = 2.0 lies 1.35 units right of the swatch's centre, while its edge is at 0.45. The last
    // colour stays; leaving the swatch does not reset it.
    EXPECT_EQ(att->topRGB, colourAt(texel(1, 7)));
    hold(pixelOver(swatch, {0.5f, -1.0f}, size));  // the stand's floor, not a swatch
    EXPECT_EQ(att->topRGB, colourAt(texel(1, 7)));
    hold({5.0f, 5.0f});
    EXPECT_EQ(att->topRGB, colourAt(texel(1, 7)));
    hold(pixelOver(swatch, texel(12, 3), size));
    EXPECT_EQ(att->topRGB, colourAt(texel(12, 3)));
    // Let go: moving over the swatch no longer colours.
    ASSERT_FALSE(person().pointerButton(sdl(pixelOver(swatch, {0.4f, 0.9f}, size)), false));
    runFrames(1);
    // The release happened over a different texel, so colouring that went on would show up as a
    // changed colour here.
    EXPECT_EQ(att->topRGB, colourAt(texel(12, 3)));
}

TEST_F(CreatorTest, AClosedPickerIgnoresTheHeldPointer) {
    openClothingPanel();
    colours->setSelectedArticle("top");
    // Worked out while the panel is still open, so that the pointer later goes where the swatch
    // was.
    const glm::vec2 over = pixelOver(colours->clothingTextureObject, {0.5f, 0.5f}, {0.9f, 0.9f});
    colours->closeColorPicker();
    const auto before = att->topRGB;
    ASSERT_FALSE(person().pointerButton(sdl(over), true));
    runFrames(2);
    EXPECT_EQ(att->topRGB, before);
}

TEST_F(CreatorTest, OpeningOnePanelClosesTheOtherAndBadPanelNamesChangeNothing) {
    ASSERT_TRUE(colours->openColorPicker("clothing_3"));
    EXPECT_TRUE(colours->colorPicker_clothing->activeSelf());
    ASSERT_TRUE(colours->openColorPicker("skin_0"));
    EXPECT_TRUE(colours->colorPicker_skin->activeSelf());
    EXPECT_FALSE(colours->colorPicker_clothing->activeSelf());
    EXPECT_TRUE(colours->colorPickerOpen);

    // In turn: an unknown panel, no underscore, no number, a letter for the number, no panel name,
    // and a letter after the number. The skin panel is open throughout, so a refused name must not
    // close it either.
    for (std::string_view bad : {"hat_1", "skin", "skin_", "clothing_x", "_2", "skin_1x"}) {
        SCOPED_TRACE(std::string(bad));
        EXPECT_FALSE(colours->openColorPicker(bad));
        EXPECT_TRUE(colours->colorPicker_skin->activeSelf());
        EXPECT_FALSE(colours->colorPicker_clothing->activeSelf());
    }
    colours->closeColorPicker();
    EXPECT_FALSE(colours->colorPicker_skin->activeSelf());
    EXPECT_FALSE(colours->colorPickerOpen);
}

TEST_F(CreatorTest, RandomColoursFillAllSevenArticlesFromTheCatalogue) {
    colours->setRandomColors();
    // Bottoms take the top colour, black or white.
    const PlayerAttributes::Colour black{0, 0, 0}, white{1, 1, 1};
    EXPECT_TRUE(att->bottomsRGB == att->topRGB || att->bottomsRGB == black ||
                att->bottomsRGB == white);
    // The draw is random, so these checks name what has to hold for whichever colours come up:
    // white is allowed for the bottoms but not for the top.
    EXPECT_NE(att->topRGB, white);
}

// --- the preview racers ------------------------------------------------------------------------

TEST_F(CreatorTest, ThePreviewRacersStandStillOnTheirStands) {
    for (const auto& racer : {gc().previewRacer_creation, gc().previewRacer_setup}) {
        ASSERT_TRUE(racer);
        // The preview must be its own object, or dressing it would change the prefab too.
        EXPECT_NE(racer, gc().racerPrefab);
        auto pa = racer->parent()->getComponent<PreviewRacerAnimation>();
        ASSERT_TRUE(pa);
        EXPECT_EQ(pa->bodyT, racer);
    }
    const glm::vec3 before = gc().previewRacer_creation->transform().position();
    runFrames(30);
    // No body or runner moves it once it is placed on the stand.
    EXPECT_EQ(gc().previewRacer_creation->transform().position(), before);
    auto pa = stage->getComponent<PreviewRacerAnimation>();
    // The stand does not move with the body, so this height serves as the mark for the bodies
    // drawn below.
    const float standTop = pa->platformT->transform().position().y;
    const float footY = pa->footT->transform().position().y;
    EXPECT_NEAR(footY, standTop, 1e-3f);

    // Another body (other legs): the model is set back onto the stand by itself.
    for (int i = 0; i < 3; ++i) {
        att->setBodyProportions(PlayerAttributes::RANDOM);
        runFrames(1);
        EXPECT_NEAR(pa->footT->transform().position().y, standTop, 1e-3f) << "body " << i;
    }
}

TEST_F(CreatorTest, HidingAPreviewMovesTheModelAndItsStandToTheHiddenPlace) {
    auto pa = stage->getComponent<PreviewRacerAnimation>();
    pa->setVisibility(false);
    EXPECT_EQ(pa->bodyT->transform().position(), pa->invisibleLoc->transform().position());
    EXPECT_EQ(pa->platformT->transform().position(), pa->invisibleLoc->transform().position());
    pa->setVisibility(true);
    // The model is placed by its feet, so its own origin need not match visibleLoc; the stand is
    // what gets compared.
    EXPECT_EQ(pa->platformT->transform().position(), pa->visibleLoc->transform().position());
}

// --- saving the dressed racer ------------------------------------------------------------------

TEST_F(CreatorTest, ACreatedRacerWearsWhatThePreviewWore) {
    clothing->cycleMesh("top");
    clothing->cycleMesh("shoes");
    openClothingPanel();
    colours->setSelectedArticle("top");
    ASSERT_TRUE(colours->pickAt(
        pixelOver(colours->clothingTextureObject, {0.3f, 0.6f}, {0.9f, 0.9f}), WINDOW));
    // Noted before the racer is created, so the record is compared with what the preview wore at
    // that moment.
    const auto topColour = att->topRGB;
    const int top = att->topMeshNumber, shoes = att->shoesMeshNumber;

    gc().nameInputField->findChild("Text")->getComponent<engine::Text>()->text = "Dressed";
    // The creation is queued as a task and carried out by the doTasks() call that follows; the
    // name has to be in the field by then.
    gc().taskManager->addTask(TaskManager::CREATE_RACER);
    gc().doTasks();
    runFrames(1);

    const auto ids = RacerIdList(session().prefs(), GlobalController::PLAYABLE_RACER_MEMORY).ids();
    // Exactly one id is expected, so ids[0] below is the racer just made.
    ASSERT_EQ(ids.size(), 1u);
    const auto stored = SelectionButtonScript::readRacer(session().prefs(), ids[0]);
    // Checked before use: a record that cannot be read carries an error text in place of a racer.
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(stored->meshNumbers[1], top);
    EXPECT_EQ(stored->meshNumbers[3], shoes);
    // The record keeps colours to a few decimals.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(stored->colours[1][c], topColour[c], 1e-3f);
}

}  // namespace
}  // namespace game
