/*
 * Builds the two preview stages, the creator's outfit and colour controls, and later the racers
 * that stand on the stages. Each stage is a child of its camera object and is found again by the
 * name "Preview Stage", both when the buttons are wired and when the racers are made, so that name
 * links the steps. The creator's stage also carries the clothing and colour pickers, which the
 * button listeners call; the setup stage has only a stand and its animation component. Stages must
 * exist before controls, and both before makePreviewRacers, which returns early without a racer
 * template.
 */
#include "game/scene/creator_screen_builder.h"

#include <array>
#include <limits>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/anim/biped_rig.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/creator/article_renderer.h"
#include "game/creator/clothing_picker.h"
#include "game/creator/color_picker.h"
#include "game/creator/preview_racer_animation.h"
#include "game/creator/swatch_textures.h"
#include "game/racer/player_attributes.h"
#include "game/shell/global_controller.h"
#include "game/ui/selection_list_script.h"

namespace game {

namespace {

/// The stage root sits this far in front of (and below) its camera: a whole racer in view.
constexpr glm::vec3 STAGE_FROM_CAMERA{0.0f, -1.05f, 3.6f};
constexpr float PREVIEW_FIELD_OF_VIEW = 38.0f;
constexpr int PREVIEW_CAMERA_DEPTH = 50;
constexpr glm::vec4 PREVIEW_BACKGROUND{0.80f, 0.84f, 0.90f, 1.0f};
/// Viewports (fractions from the bottom-left): right of the creator's controls, under its
/// name field; on the setup screen at its right edge.
constexpr glm::vec4 CREATION_VIEWPORT{0.37f, 0.20f, 0.60f, 0.57f};
constexpr glm::vec4 SETUP_VIEWPORT{0.70f, 0.22f, 0.28f, 0.58f};
/// Apart along x, so neither preview camera sees the other stage.
constexpr float CREATION_STAGE_X = 0.0f;
constexpr float SETUP_STAGE_X = 100.0f;

constexpr float STAND_RADIUS = 0.55f;
constexpr float STAND_HEIGHT = 0.2f;
constexpr glm::vec4 STAND_COLOUR{0.35f, 0.37f, 0.42f, 1.0f};
/// A hidden model waits this far below its stand's place.
constexpr float HIDDEN_DEPTH = 50.0f;

/// The swatch quads stand left of the racer, facing the camera.
constexpr glm::vec3 SWATCH_POSITION{-1.15f, 1.0f, 0.0f};
constexpr glm::vec2 CLOTHING_SWATCH_SIZE{0.9f, 0.9f};
constexpr glm::vec2 SKIN_SWATCH_SIZE{0.9f, 0.45f};

/// The stage's floor collider (under the visible stand): wide enough for any foot's ray.
constexpr glm::vec3 STAGE_FLOOR_SIZE{3.0f, STAND_HEIGHT, 3.0f};

// Row columns inside the 700 wide panel: the arrows are centred at x 70 and 430 with the label
// between them at 250, and the colour button at 590 ends at 655.
constexpr glm::vec2 ARROW_BUTTON{110.0f, 80.0f};
constexpr glm::vec2 COLOUR_BUTTON{130.0f, 80.0f};
constexpr glm::vec2 RANDOM_BUTTON{210.0f, 90.0f};
constexpr glm::vec2 LABEL_SIZE{260.0f, 80.0f};
constexpr float FIRST_ROW_Y = 960.0f;
constexpr float ROW_STEP = 95.0f;
/// The controls panel's left, bottom, right and top on the screen: its bottom stays above the
/// screen's Back Button (y 105 to 195), which a panel over it would keep from every click.
constexpr glm::vec4 CONTROLS_RECT{10.0f, 220.0f, 710.0f, 1060.0f};
constexpr int LABEL_FONT_SIZE = 36;

struct ArticleRow {
    // The key handed to cycleMesh and setSelectedArticle; the label is only what the player reads.
    std::string_view article;
    std::string_view label;
    std::string_view buttonStem;  // "Dummy" -> "Dummy Prev Button"
};
/// The rows in screen order; the body ("dummy") first. Colour button n colours row n.
constexpr std::array<ArticleRow, 7> ROWS = {{{"dummy", "身体", "Dummy"},
                                             {"headband", "头带", "Headband"},
                                             {"top", "上衣", "Top"},
                                             {"sleeve", "袖套", "Sleeve"},
                                             {"bottoms", "下装", "Bottoms"},
                                             {"shoes", "鞋子", "Shoes"},
                                             {"socks", "袜子", "Socks"}}};

// The position is relative to the parent, so the object must be parented before it is set.
engine::Ref<engine::GameObject> child(engine::Scene& scene, const char* name,
                                      engine::Ref<engine::GameObject> parent, glm::vec3 local) {
    auto o = scene.createObject(name, parent);
    o->transform().localPosition = local;
    return o;
}

/// A textured quad with a mesh collider under `panel`.
engine::Ref<engine::GameObject> swatch(engine::Scene& scene, const char* name,
                                       engine::Ref<engine::GameObject> panel, glm::vec2 size,
                                       std::shared_ptr<engine::Texture> texture) {
    auto o = child(scene, name, panel, glm::vec3(0.0f));
    // Unlit and tinted white, so the texture's colours appear as they are, without the scene's
    // light changing them.
    auto material = std::make_shared<engine::Material>(glm::vec4(1.0f),
                                                       std::string(engine::Material::SHADER_UNLIT));
    material->mainTexture = std::move(texture);
    o->addComponent<engine::MeshRenderer>(engine::Mesh::quad(size), material);
    // The collider has the same width and height as the visible quad, so a ray hits it exactly
    // where the swatch is drawn.
    o->addComponent<engine::MeshCollider>(engine::CollisionMesh::quad(size.x, size.y));
    return o;
}

/// A node on the lowest corner of the foot's box in the rest pose, facing the world's axes:
/// its down ray measures straight down from the sole (the rest pose points the toes).
engine::Ref<engine::GameObject> soleOf(engine::Scene& scene, engine::Ref<engine::GameObject> foot) {
    // A racer without this foot gets an empty reference instead of a sole.
    if (!foot)
        return {};
    const glm::mat4 toWorld = foot->transform().localToWorldMatrix();
    const glm::vec3 half = 0.5f * engine::BipedRig::FOOT_COLLIDER_SIZE;
    // Starting at the largest float makes the first corner replace this placeholder, whatever its
    // height.
    glm::vec3 lowest{0.0f, std::numeric_limits<float>::max(), 0.0f};
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the corner number choose the signs of x, y and z: corner 5 is binary
        // 101, so it gives +x, -y, +z. Counting 0 to 7 visits each corner of the box once.
        const glm::vec3 sign(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f,
                             corner & 4 ? 1.0f : -1.0f);
        const glm::vec3 p =
            toWorld * glm::vec4(engine::BipedRig::FOOT_COLLIDER_CENTER + sign * half, 1.0f);
        if (p.y < lowest.y)
            lowest = p;
    }
    // Parented to the foot first, then placed in world space: the node keeps its offset as the
    // foot moves, while its rotation starts as the world's identity and not the foot's. The result
    // depends on the pose at this moment, so it must be called while the racer is still in its
    // rest pose.
    auto sole = scene.createObject("Preview Sole", foot);
    sole->transform().setPosition(lowest);
    sole->transform().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    return sole;
}

}  // namespace

CreatorScreenBuilder::CreatorScreenBuilder(engine::Scene& scene, UiBuilder& ui,
                                           engine::Ref<GlobalController> gc,
                                           engine::Ref<engine::GameObject> screen)
    : scene_(scene), ui_(ui), gc_(std::move(gc)), screen_(std::move(screen)) {}

// The stages come first because buildControls looks up the creator's stage and takes both pickers
// from it.
void CreatorScreenBuilder::build() {
    buildStage(gc_->previewCamera_creation, CREATION_STAGE_X, true);
    buildStage(gc_->previewCamera_setup, SETUP_STAGE_X, false);
    buildControls();
}

// The flag separates the two uses: the creator's stage gets the wide viewport, the swatches and
// the pickers, while the setup stage stops after the stand. A missing camera object skips its
// stage, and later steps then find no stage there.
void CreatorScreenBuilder::buildStage(engine::Ref<engine::GameObject> cameraObject, float x,
                                      bool withSwatches) {
    if (!cameraObject)
        return;
    // The camera is moved back by the same offset the stage is given below it, so the stage's root
    // lands on round coordinates. For the creator the camera is at (4000, 1.05, 3996.4), and
    // adding (0, -1.05, 3.6) gives (4000, 0, 4000). This holds as long as the camera object is
    // neither turned nor scaled.
    cameraObject->transform().setPosition(glm::vec3(STAGE_DISTANCE + x, 0.0f, STAGE_DISTANCE) -
                                          STAGE_FROM_CAMERA);
    auto camera = cameraObject->addComponent<engine::Camera>();
    camera->fieldOfView = PREVIEW_FIELD_OF_VIEW;
    camera->nearClipPlane = 0.1f;
    // Shorter than the 100 units between the stages, so the far plane also cuts off the other one.
    camera->farClipPlane = 50.0f;
    camera->depth = PREVIEW_CAMERA_DEPTH;
    camera->clearFlags = engine::CameraClear::SolidColor;
    camera->backgroundColor = PREVIEW_BACKGROUND;
    camera->viewportRect = withSwatches ? CREATION_VIEWPORT : SETUP_VIEWPORT;
    // The viewport's own shape on a 16:9 screen, as its fractions alone are not a ratio of
    // lengths: the creator's 0.60 by 0.57 gives 9.6 / 5.13, about 1.87, and the setup screen's
    // 0.28 by 0.58 gives 4.48 / 5.22, about 0.86. Changing a viewport changes this with it.
    camera->aspect = (camera->viewportRect.z * 16.0f) / (camera->viewportRect.w * 9.0f);

    auto stage = child(scene_, "Preview Stage", cameraObject, STAGE_FROM_CAMERA);
    auto pa = stage->addComponent<PreviewRacerAnimation>();
    pa->visibleLoc = child(scene_, "Visible Location", stage, glm::vec3(0.0f));
    pa->invisibleLoc = child(scene_, "Invisible Location", stage, {0.0f, -HIDDEN_DEPTH, 0.0f});
    // The stand's origin is its top face, where the racer's origin stands.
    pa->platformT = child(scene_, "Stand", stage, glm::vec3(0.0f));
    // Lowered by half its height, 0.1, so that the top of both the cylinder and the floor box is
    // at the stand's origin. The box is wider than the cylinder seen above it: 3 units across
    // against 1.1.
    auto standMesh = child(scene_, "Stand Mesh", pa->platformT, {0.0f, -0.5f * STAND_HEIGHT, 0.0f});
    standMesh->addComponent<engine::MeshRenderer>(
        engine::Mesh::cylinder(STAND_RADIUS, STAND_HEIGHT),
        std::make_shared<engine::Material>(STAND_COLOUR));
    standMesh->addComponent<engine::BoxCollider>(STAGE_FLOOR_SIZE);
    // The setup stage has no pickers, which is why makePreviewRacers tests for each before wiring
    // it.
    if (!withSwatches)
        return;

    auto picker = stage->addComponent<ColorPicker>();
    picker->camera = camera;
    // Both holders stand at the same place, so only one should be visible at a time; they are
    // switched off below once their swatches are attached.
    picker->colorPicker_skin = child(scene_, "Color Picker Skin", stage, SWATCH_POSITION);
    picker->colorPicker_clothing = child(scene_, "Color Picker Clothing", stage, SWATCH_POSITION);
    picker->skinTextureObject = swatch(scene_, "Skin Texture", picker->colorPicker_skin,
                                       SKIN_SWATCH_SIZE, SwatchTextures::skin());
    picker->clothingTextureObject = swatch(scene_, "Clothing Texture", picker->colorPicker_clothing,
                                           CLOTHING_SWATCH_SIZE, SwatchTextures::clothing());
    picker->colorPicker_skin->setActive(false);
    picker->colorPicker_clothing->setActive(false);
    auto clothing = stage->addComponent<ClothingPicker>();
    clothing->pa = pa;
}

// Lays out one row per article and connects the buttons to the pickers on the creator's stage.
// Listeners hold references to the pickers by value and test them at each click.
void CreatorScreenBuilder::buildControls() {
    auto stage = gc_->previewCamera_creation
                     ? gc_->previewCamera_creation->findChild("Preview Stage")
                     : engine::Ref<engine::GameObject>{};
    // Without the creator's stage there is nothing for the buttons to act on, so no controls are
    // made. When it exists, buildStage has given it both pickers, so they are used below without a
    // test.
    if (!stage)
        return;
    engine::Ref<ClothingPicker> clothing = stage->getComponent<ClothingPicker>();
    engine::Ref<ColorPicker> colours = stage->getComponent<ColorPicker>();

    const glm::vec2 controlsSize{CONTROLS_RECT.z - CONTROLS_RECT.x,
                                 CONTROLS_RECT.w - CONTROLS_RECT.y};
    // The panel is placed by its middle: the rectangle gives a size of 700 by 840 and a centre at
    // (360, 640).
    const glm::vec2 controlsCentre{CONTROLS_RECT.x + 0.5f * controlsSize.x,
                                   CONTROLS_RECT.y + 0.5f * controlsSize.y};
    auto controls = ui_.panel("Creator Controls", screen_, controlsCentre, controlsSize,
                              glm::vec4(0.08f, 0.1f, 0.16f, 0.6f));
    // Covers the whole controls panel, so the colour buttons under it use the same local heights
    // as the arrows in their rows.
    auto grid = ui_.fullPanel("Color Button Grid", controls);
    colours->colorButtonGrid = grid;
    // Addresses of the picker's button fields in the order of ROWS, previous before next. Row i
    // fills entries 2i and 2i + 1, so the shoes in row 5 take 10 and 11. A new or moved row needs
    // the same change here, and the array must keep two entries per row.
    std::array<engine::Ref<engine::Button>*, 14> arrows = {
        &clothing->buttonDummy_prev,    &clothing->buttonDummy_next,
        &clothing->buttonHeadband_prev, &clothing->buttonHeadband_next,
        &clothing->buttonTop_prev,      &clothing->buttonTop_next,
        &clothing->buttonSleeve_prev,   &clothing->buttonSleeve_next,
        &clothing->buttonBottoms_prev,  &clothing->buttonBottoms_next,
        &clothing->buttonShoes_prev,    &clothing->buttonShoes_next,
        &clothing->buttonSocks_prev,    &clothing->buttonSocks_next};
    for (std::size_t i = 0; i < ROWS.size(); ++i) {
        const ArticleRow& row = ROWS[i];
        // Panel-local: FIRST_ROW_Y and the rows below it are screen heights.
        const float y = FIRST_ROW_Y - CONTROLS_RECT.y - ROW_STEP * static_cast<float>(i);
        const std::string stem(row.buttonStem);
        // An owned copy, which each listener captures in turn, so a click never depends on this
        // loop's variables.
        const std::string article(row.article);
        // Every article has one catalogue direction: both arrows step to the next entry.
        auto prev = ui_.button(stem + " Prev Button", controls, {70.0f, y}, ARROW_BUTTON, "<");
        auto next = ui_.button(stem + " Next Button", controls, {430.0f, y}, ARROW_BUTTON, ">");
        ui_.text(stem + " Label", controls, {250.0f, y}, LABEL_SIZE, std::string(row.label),
                 LABEL_FONT_SIZE);
        *arrows[2 * i] = prev;
        *arrows[2 * i + 1] = next;
        // Both arrows get the same listener, as the catalogue is stepped through in one direction.
        for (const auto& b : {prev, next})
            b->onClick.addListener([clothing, article] {
                if (!clothing)
                    return;
                clothing->cycleMesh(article);
                // A new body has other leg lengths: back onto the stand.
                if (article == "dummy")
                    clothing->previewResetPos();
            });
        // The number in the button's name is the row's index, and the panel name ends in the same
        // number: row 0 opens "skin_0", row 2 opens "clothing_2". The prefix tells the body's skin
        // colours from those of the clothes.
        const std::string buttonName = "ColorPickerButton (" + std::to_string(i) + ")";
        const std::string panel = (i == 0 ? "skin_" : "clothing_") + std::to_string(i);
        auto colourButton = ui_.button(buttonName, grid, {590.0f, y}, COLOUR_BUTTON, "颜色");
        colourButton->onClick.addListener([colours, article, panel] {
            if (!colours)
                return;
            // The article is chosen before the panel opens, so the picker already knows what the
            // opened swatch is to colour.
            colours->setSelectedArticle(article);
            colours->openColorPicker(panel);
        });
    }
    // One step below the last row and 20 more: 960 - 220 - 665 - 20 = 55 in the panel. The buttons
    // are 90 high, so they reach from 10 to 100 and stay inside it, below the last row's buttons,
    // which end at 130.
    const float randomY =
        FIRST_ROW_Y - CONTROLS_RECT.y - ROW_STEP * static_cast<float>(ROWS.size()) - 20.0f;
    ui_.button("Random Outfit Button", controls, {120.0f, randomY}, RANDOM_BUTTON, "随机服装")
        ->onClick.addListener([clothing] {
            if (clothing)
                clothing->setRandomClothing();
        });
    ui_.button("Random Body Button", controls, {350.0f, randomY}, RANDOM_BUTTON, "随机身材")
        ->onClick.addListener([clothing] {
            if (!clothing)
                return;
            // New proportions can change the leg length too, so the racer is set back onto the
            // stand afterwards, as with a new body.
            clothing->setRandomBodyProportions();
            clothing->previewResetPos();
        });
    ui_.button("Random Colors Button", controls, {580.0f, randomY}, RANDOM_BUTTON, "随机颜色")
        ->onClick.addListener([colours] {
            if (colours)
                colours->setRandomColors();
        });
    // A child of the screen and not of the controls, so its position is in screen units: it covers
    // heights 105 to 195, just under the preview's viewport, which begins at 0.20 of 1080, or 216.
    ui_.button("Close Colors Button", screen_, {960.0f, 150.0f}, {300.0f, 90.0f}, "关闭颜色")
        ->onClick.addListener([colours] {
            if (colours)
                colours->closeColorPicker();
        });
}

// Static, because it runs once the template exists and needs only the controller: the stages are
// found again through its camera objects.
void CreatorScreenBuilder::makePreviewRacers(GlobalController& gc) {
    if (!gc.racerPrefab)
        return;
    engine::Scene& scene = gc.scene();
    // Makes one racer for one stage and returns it, or an empty reference when the camera, its
    // stage or the animation component is missing. One stage can therefore fail without stopping
    // the other.
    auto make = [&](const engine::Ref<engine::GameObject>& cameraObject) {
        engine::Ref<engine::GameObject> stage = cameraObject
                                                    ? cameraObject->findChild("Preview Stage")
                                                    : engine::Ref<engine::GameObject>{};
        auto pa = stage ? stage->getComponent<PreviewRacerAnimation>()
                        : engine::Ref<PreviewRacerAnimation>{};
        if (!pa)
            return engine::Ref<engine::GameObject>{};
        auto racer = scene.instantiate(gc.racerPrefab, stage);
        racer->setName("Preview Racer");
        // The stage's origin is the top of the stand, so a zero offset puts the racer's origin on
        // it.
        racer->transform().localPosition = glm::vec3(0.0f);
        // A still model: only its looks run (no body, colliders, animator or runner scripts).
        for (const auto& c : racer->getComponentsInChildren<engine::Component>(true)) {
            // The kept types are matched with dynamic_cast, so classes derived from them stay
            // enabled too. A new component that the preview's looks depend on must be added to
            // this test, or it is switched off here.
            const engine::Component* p = c.get();
            if (!dynamic_cast<const PlayerAttributes*>(p) &&
                !dynamic_cast<const ArticleRenderer*>(p) &&
                !dynamic_cast<const engine::MeshRenderer*>(p))
                c->setEnabled(false);
        }
        // Extras that belong to a racer on the track; a template without them is accepted.
        for (const char* extra : {"HUD Indicator", "Marker"})
            if (auto o = racer->findDescendant(extra))
                o->setActive(false);
        pa->bodyT = racer;
        // Measured right after the copy is made and its other components are disabled, before
        // anything can pose it, because soleOf needs the rest pose.
        pa->footT = soleOf(scene, racer->findDescendant("footLeft"));
        // Activated only after the disabling above, so if the template is inactive, its copy does
        // not become active with the unwanted components still enabled.
        racer->setActive(true);
        if (auto clothing = stage->getComponent<ClothingPicker>())
            clothing->previewRacer = racer;
        if (auto colours = stage->getComponent<ColorPicker>())
            colours->previewRacer = racer;
        return racer;
    };
    // Assigned even when empty, so a missing stage leaves its field without a racer.
    gc.previewRacer_creation = make(gc.previewCamera_creation);
    gc.previewRacer_setup = make(gc.previewCamera_setup);
    // The player list was built before the racer existed: it shows its selection on it now.
    if (gc.playerSelectButtonList)
        gc.playerSelectButtonList->previewRacer = gc.previewRacer_setup;
}

}  // namespace game
