/*
 * Turns creator button presses into changes on the preview racer's attributes. Each action first
 * gets those attributes through one cached look-up and does nothing without them. Outfit changes
 * write mesh numbers there and then call setClothing to apply them, while body changes go through
 * setBodyProportions.
 */
#include "game/creator/clothing_picker.h"

#include <vector>

#include "engine/ui/button.h"
#include "game/creator/clothing_manager.h"
#include "game/creator/preview_racer_animation.h"
#include "game/racer/player_attributes.h"

namespace game {

namespace {

/// The mesh number field of a cyclable article; null for "dummy" and unknown names.
int* meshNumberOf(PlayerAttributes& a, std::string_view article) {
    if (article == "headband")
        return &a.headbandMeshNumber;
    if (article == "top")
        return &a.topMeshNumber;
    if (article == "sleeve")
        return &a.sleeveMeshNumber;
    if (article == "bottoms")
        return &a.bottomsMeshNumber;
    if (article == "shoes")
        return &a.shoesMeshNumber;
    if (article == "socks")
        return &a.socksMeshNumber;
    return nullptr;
}

}  // namespace

PlayerAttributes* ClothingPicker::attributes() {
    if (!previewRacer)
        return nullptr;
    // The cache holds only while the attributes belong to the current previewRacer. The catalogue
    // is fetched along with them, so mesh counts come from the same racer's wardrobe.
    if (!att || att->gameObject() != previewRacer) {
        att = previewRacer->getComponent<PlayerAttributes>();
        if (att)
            clothingManager = att->clothingManager;
    }
    return att.get();
}

void ClothingPicker::start() {
    attributes();
}

void ClothingPicker::cycleMesh(std::string_view article) {
    step(article, 1);
}

void ClothingPicker::cycleMeshBack(std::string_view article) {
    step(article, -1);
}

void ClothingPicker::step(std::string_view article, int by) {
    PlayerAttributes* a = attributes();
    if (!a)
        return;
    if (article == "dummy") {
        // Bodies are drawn, not listed: either way gives a new one.
        a->setBodyProportions(PlayerAttributes::RANDOM);
    } else if (int* n = meshNumberOf(*a, article)) {
        // Adding count before the second remainder keeps the result non-negative, since C++
        // remainders take the dividend's sign: with 3 meshes, stepping back from 0 gives -1, then
        // 2. A missing catalogue or empty list gives 0.
        const int count = clothingManager ? clothingManager->meshCount(article) : 0;
        *n = count > 0 ? ((*n + by) % count + count) % count : 0;
    }
    a->setClothing(PlayerAttributes::FROM_THIS);
}

void ClothingPicker::setRandomClothing() {
    PlayerAttributes* a = attributes();
    if (!a || !clothingManager)
        return;
    const std::vector<int> n = clothingManager->getRandomMeshNumbers();
    // Seven entries are read below in the catalogue's article order; a shorter draw leaves the
    // outfit untouched.
    if (n.size() < 7)
        return;
    a->dummyMeshNumber = n[0];
    a->topMeshNumber = n[1];
    a->bottomsMeshNumber = n[2];
    a->shoesMeshNumber = n[3];
    a->socksMeshNumber = n[4];
    a->headbandMeshNumber = n[5];
    a->sleeveMeshNumber = n[6];
    a->setClothing(PlayerAttributes::FROM_THIS);
}

void ClothingPicker::setRandomBodyProportions() {
    if (PlayerAttributes* a = attributes())
        a->setBodyProportions(PlayerAttributes::RANDOM);
}

void ClothingPicker::previewResetPos() {
    if (pa)
        pa->resetPos();
}

void ClothingPicker::remapRefs(const engine::RefRemap& remap) {
    remap.remap(previewRacer);
    remap.remap(att);
    remap.remap(pa);
    // The list holds pointers so that remapping changes the members themselves; a list of values
    // would update only copies.
    for (auto* b : {&buttonDummy_prev, &buttonDummy_next, &buttonHeadband_prev,
                    &buttonHeadband_next, &buttonTop_prev, &buttonTop_next, &buttonSleeve_prev,
                    &buttonSleeve_next, &buttonBottoms_prev, &buttonBottoms_next, &buttonShoes_prev,
                    &buttonShoes_next, &buttonSocks_prev, &buttonSocks_next})
        remap.remap(*b);
}

}  // namespace game
