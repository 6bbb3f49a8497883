/*
 * Opens and closes the swatch panels and turns a held pointer into a colour on the preview racer.
 * While a panel is open, update() hands the pointer to pickAt, which casts a ray through the
 * camera, reads the swatch pixel it meets and stores it in the colour array named by
 * selectedArticle. setClothing(FROM_THIS) then makes the racer show it. The article therefore has
 * to be selected before a pick for the racer's colours to change.
 */
#include "game/creator/color_picker.h"

#include <charconv>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "engine/core/services.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "game/creator/clothing_manager.h"
#include "game/creator/swatch_textures.h"
#include "game/racer/player_attributes.h"

namespace game {

namespace {

/// The colour array of `article`; null for a name that is not an article.
PlayerAttributes::Colour* colourOf(PlayerAttributes& a, std::string_view article) {
    // These names must match the strings given to setSelectedArticle; an empty or unknown one
    // falls through to null, and pickAt then leaves the racer's colours alone.
    if (article == "dummy")
        return &a.dummyRGB;
    if (article == "headband")
        return &a.headbandRGB;
    if (article == "top")
        return &a.topRGB;
    if (article == "sleeve")
        return &a.sleeveRGB;
    if (article == "bottoms")
        return &a.bottomsRGB;
    if (article == "shoes")
        return &a.shoesRGB;
    if (article == "socks")
        return &a.socksRGB;
    return nullptr;
}

void setActive(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o)
        o->setActive(on);
}

}  // namespace

void ColorPicker::setSelectedArticle(std::string_view article) {
    selectedArticle = std::string(article);
}

bool ColorPicker::openColorPicker(std::string_view s) {
    // "skin_3" splits into kind "skin" and digits "3". Without an underscore the whole string is
    // the kind and the digits are empty, which is rejected below.
    const auto cut = s.find('_');
    const std::string_view kind = s.substr(0, cut);
    const std::string_view digits = cut == std::string_view::npos ? "" : s.substr(cut + 1);
    int number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The number must use up all the digits: "skin_3x" parses as 3 but stops before the "x", so it
    // is refused. This test comes before any panel is touched, so a bad name leaves the open panel
    // open.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        (kind != SKIN && kind != CLOTHING)) {
        if (services().log)
            services().log->error("ColorPicker: not a swatch panel: \"{}\"", s);
        return false;
    }
    // The button is looked up to check the name; the panel does not depend on it.
    if (colorButtonGrid)
        (void)colorButtonGrid->findChild("ColorPickerButton (" + std::to_string(number) + ")");
    // Closing first keeps the two panels exclusive when the kind changes from skin to clothing or
    // back.
    if (colorPickerOpen)
        closeColorPicker();
    setActive(kind == SKIN ? colorPicker_skin : colorPicker_clothing, true);
    colorPickerOpen = true;
    return true;
}

void ColorPicker::closeColorPicker() {
    setActive(colorPicker_skin, false);
    setActive(colorPicker_clothing, false);
    colorPickerOpen = false;
}

void ColorPicker::setRandomColors() {
    if (!previewRacer)
        return;
    auto att = previewRacer->getComponent<PlayerAttributes>();
    if (!att || !att->clothingManager)
        return;
    const std::vector<ClothingManager::Colour> c = att->clothingManager->getRandomColors();
    // Checked before the first write, so a short list cannot leave the outfit half recoloured.
    if (c.size() < 7)
        return;
    att->dummyRGB = c[0];
    att->topRGB = c[1];
    att->bottomsRGB = c[2];
    att->shoesRGB = c[3];
    att->socksRGB = c[4];
    att->headbandRGB = c[5];
    att->sleeveRGB = c[6];
    att->setClothing(PlayerAttributes::FROM_THIS);
}

bool ColorPicker::pickAt(glm::vec2 pointer, glm::vec2 windowSize) {
    engine::PhysicsWorld* physics = services().physics;
    // An empty window is refused here because its size is a divisor below.
    if (!camera || !physics || windowSize.x <= 0.0f || windowSize.y <= 0.0f)
        return false;
    // 1. The ray through the pointer, within the camera's viewport.
    const glm::vec4 rect = camera->viewportRect;
    // viewportRect holds the left, bottom, width and height as fractions of the window. With a
    // viewport covering the right half (x 0.5, width 0.5), a pointer at 750 of 1000 pixels gives
    // (0.75 - 0.5) / 0.5 = 0.5, the middle of the view.
    const glm::vec2 inView{(pointer.x / windowSize.x - rect.x) / rect.z,
                           (pointer.y / windowSize.y - rect.y) / rect.w};
    if (inView.x < 0.0f || inView.x > 1.0f || inView.y < 0.0f || inView.y > 1.0f)
        return false;
    // The aspect is that of the viewport in pixels, not of the window: half the width of a 1600 by
    // 800 window gives 800 / 800 = 1.
    const float aspect = (rect.z * windowSize.x) / (rect.w * windowSize.y);
    const glm::mat4 toWorld = glm::inverse(camera->projectionFor(aspect) * camera->viewMatrix());
    const glm::vec2 ndc = inView * 2.0f - 1.0f;
    // The same screen point is taken at depth -1 and at depth 1; the two world points give the ray
    // its start and direction.
    glm::vec4 nearPoint = toWorld * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = toWorld * glm::vec4(ndc, 1.0f, 1.0f);
    // The inverse projection leaves a w other than 1, so both points need this division before
    // they are positions in the world.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    const auto hit =
        physics->raycast(glm::vec3(nearPoint), glm::vec3(farPoint) - glm::vec3(nearPoint));
    // A hit on some other object ends the pick here or at the next test, without searching behind
    // it for a swatch.
    if (!hit || !hit->gameObject)
        return false;
    // 2. Only a swatch surface with a texture, hit on its mesh collider.
    if (hit->gameObject != skinTextureObject && hit->gameObject != clothingTextureObject)
        return false;
    const auto renderer = hit->gameObject->getComponent<engine::MeshRenderer>();
    if (!renderer || !renderer->material || !renderer->material->mainTexture)
        return false;
    if (!hit->collider || !dynamic_cast<const engine::MeshCollider*>(hit->collider.get()))
        return false;
    // 3-4. The touched pixel colours the selected article; the clothing is re-applied anyway.
    selectedColor = SwatchTextures::pixelAt(*renderer->material->mainTexture, hit->textureCoord.x,
                                            hit->textureCoord.y);
    // selectedColor is already updated by now, and the result is true even without a preview
    // racer.
    if (previewRacer) {
        if (auto att = previewRacer->getComponent<PlayerAttributes>()) {
            if (PlayerAttributes::Colour* c = colourOf(*att, selectedArticle))
                *c = {selectedColor.r, selectedColor.g, selectedColor.b};
            att->setClothing(PlayerAttributes::FROM_THIS);
        }
    }
    return true;
}

void ColorPicker::update() {
    const engine::Input* input = services().input;
    if (!colorPickerOpen || !input)
        return;
    const glm::vec2 window(static_cast<float>(input->windowWidth()),
                           static_cast<float>(input->windowHeight()));
    // The held pointer takes precedence, and the return keeps it to one pick per update even if
    // that pick misses.
    if (input->pointerHeld()) {
        pickAt(input->pointerPosition(), window);
        return;
    }
    // Without a held pointer, the first touch that has not ended is used and later ones are
    // ignored.
    for (const engine::Touch& t : input->touches()) {
        if (t.phase != engine::TouchPhase::Ended) {
            pickAt(t.position, window);
            return;
        }
    }
}

void ColorPicker::remapRefs(const engine::RefRemap& remap) {
    remap.remap(camera);
    remap.remap(previewRacer);
    remap.remap(colorButtonGrid);
    remap.remap(colorPicker_skin);
    remap.remap(colorPicker_clothing);
    remap.remap(skinTextureObject);
    remap.remap(clothingTextureObject);
}

}  // namespace game
