/*
 * Answers look-ups into the wardrobe's lists and rolls the numbers and colours of random outfits.
 * Article names lead to a list through meshes and materials, and the public look-ups and counts
 * build on those two. The random results are parallel arrays in the order of ARTICLES, so position
 * 1 is the top in each of them. Every draw takes its values from one generator in a fixed order,
 * and moving a draw changes what the later ones receive. The lists have to be filled before
 * drawing.
 */
#include "game/creator/clothing_manager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/random.h"
#include "engine/core/services.h"
#include "engine/render/material.h"
#include "game/creator/article_renderer.h"
#include "game/creator/clothing_catalogue.h"
#include "game/creator/clothing_mesh.h"
#include "game/racer/player_attributes.h"

namespace game {
namespace {

/// The last index of a list of n entries (0 for an empty list, whose look-ups give null).
int last(int n) {
    return std::max(n - 1, 0);
}

// An unknown article arrives here as a null list, so a wrong name and a wrong index both end in an
// empty pointer.
template <class List>
auto entry(const List* list, int index) -> typename List::value_type {
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->size())) {
        return nullptr;
    }
    return (*list)[static_cast<std::size_t>(index)];
}

}  // namespace

void ClothingManager::buildCatalogue() {
    ClothingCatalogue::fill(*this);
    numberOfArticles = static_cast<int>(ARTICLES.size());
}

const ClothingManager::MeshList* ClothingManager::meshes(std::string_view article) const {
    // The names must match ARTICLES: one listed there without a branch here and in materials would
    // count as having no entries.
    if (article == "dummy")
        return &dummyMeshes;
    if (article == "top")
        return &topMeshes;
    if (article == "bottoms")
        return &bottomsMeshes;
    if (article == "shoes")
        return &shoesMeshes;
    if (article == "socks")
        return &socksMeshes;
    if (article == "headband")
        return &headbandMeshes;
    if (article == "sleeve")
        return &sleeveMeshes;
    return nullptr;
}

const ClothingManager::MaterialList* ClothingManager::materials(std::string_view article) const {
    if (article == "dummy")
        return &dummyMaterials;
    if (article == "top")
        return &topMaterials;
    if (article == "bottoms")
        return &bottomsMaterials;
    if (article == "shoes")
        return &shoesMaterials;
    if (article == "socks")
        return &socksMaterials;
    if (article == "headband")
        return &headbandMaterials;
    if (article == "sleeve")
        return &sleeveMaterials;
    return nullptr;
}

std::shared_ptr<const ClothingMesh> ClothingManager::getMesh(std::string_view article,
                                                             int index) const {
    return entry(meshes(article), index);
}

std::shared_ptr<const engine::Material> ClothingManager::getMaterial(std::string_view article,
                                                                     int index) const {
    return entry(materials(article), index);
}

int ClothingManager::meshCount(std::string_view article) const {
    const auto* list = meshes(article);
    return list ? static_cast<int>(list->size()) : 0;
}

int ClothingManager::materialCount(std::string_view article) const {
    const auto* list = materials(article);
    return list ? static_cast<int>(list->size()) : 0;
}

engine::Random& ClothingManager::random() const {
    // Only the overloads without a generator come here; passing one works without the scene's
    // service.
    engine::Random* r = services().random;
    if (r == nullptr) {
        throw std::logic_error("ClothingManager: the scene has no random service to draw from");
    }
    return *r;
}

std::vector<int> ClothingManager::getRandomMeshNumbers() const {
    return getRandomMeshNumbers(random());
}

std::vector<int> ClothingManager::getRandomMeshNumbers(engine::Random& u) const {
    // The upper bound of an integer range is exclusive, so this is true for one value out of 0 to
    // 3.
    const bool longOutfit = u.range(0, 4) == 3;
    const int dummy = u.range(0, static_cast<int>(dummyMeshes.size()));
    const int topAndBottoms = longOutfit ? 1 : 0;
    const int shoes = u.range(0, static_cast<int>(shoesMeshes.size()));

    const int socksCount = static_cast<int>(socksMeshes.size());
    // The inner range stops before the last entry. With two kinds of socks it can only give 0, so
    // long and short come up equally often.
    const int socks = u.range(0, 2) != 0 ? u.range(0, socksCount - 1) : last(socksCount);

    const int headbandCount = static_cast<int>(headbandMeshes.size());
    // Three in four racers get the last entry, none; thin and wide share the rest at one in eight
    // each.
    const int headband = u.range(0, 4) >= 3 ? u.range(0, headbandCount - 1) : last(headbandCount);

    const int sleeveCount = static_cast<int>(sleeveMeshes.size());
    int sleeve = last(sleeveCount);
    // A long outfit skips this draw altogether, so it takes fewer values from the generator. Among
    // short outfits one in seven wears a sleeve, on either arm.
    if (!longOutfit && u.range(0, 7) >= 6) {
        sleeve = u.range(0, sleeveCount - 1);
    }
    return {dummy, topAndBottoms, topAndBottoms, shoes, socks, headband, sleeve};
}

std::vector<int> ClothingManager::getRandomMaterialNumbers() const {
    return getRandomMaterialNumbers(random());
}

std::vector<int> ClothingManager::getRandomMaterialNumbers(engine::Random& u) const {
    std::vector<int> numbers;
    for (std::string_view article : ARTICLES) {
        numbers.push_back(u.range(0, materialCount(article)));
    }
    return numbers;
}

std::vector<ClothingManager::Colour> ClothingManager::getRandomColors() const {
    return getRandomColors(random());
}

std::vector<ClothingManager::Colour> ClothingManager::getRandomColors(engine::Random& u) const {
    const Colour black{0.0f, 0.0f, 0.0f};
    const Colour white{1.0f, 1.0f, 1.0f};

    // The hue falls between 0.05 and 0.07, a narrow band of orange.
    const float h = u.range(0.35f, 0.37f) - 0.3f;
    const float k = u.range(-0.4f, 0.4f);
    // Saturation and brightness always add up to 1.2. For example h = 0.05 and k = 0.2 give s =
    // 0.8 and v = 0.4, which converts to about (0.4, 0.176, 0.08), a dark brown.
    const Colour skin = hsvToRgb(h, 0.6f + k, 0.6f - k);  // darker skins are more saturated

    const float topHue = u.range(0.0f, 1.0f);
    const Colour top = hsvToRgb(topHue, 1.0f, u.range(1.0f, 1.0f));

    const int bottomsChoice = u.range(0, 3);
    const Colour bottoms = bottomsChoice == 0 ? top : bottomsChoice == 1 ? black : white;
    const int shoesChoice = u.range(0, 3);
    // Taking the bottoms' colour can repeat the top's or white, so black shoes come up only once
    // in nine.
    const Colour shoes = shoesChoice == 0 ? top : shoesChoice == 1 ? bottoms : white;

    const int v = u.range(0, 2);
    const int w = u.range(0, 3);
    const int a = u.range(0, 2);
    const Colour socks = v != 0 ? white : shoes;
    const Colour headband = w == 0 ? top : w == 1 ? bottoms : white;
    const Colour sleeve = a != 0 ? white : top;
    return {skin, top, bottoms, shoes, socks, headband, sleeve};
}

ClothingManager::Colour ClothingManager::hsvToRgb(float h, float s, float v) {
    // Keeps the fraction, also below zero: 1.25 becomes 0.25 and -0.25 becomes 0.75.
    h = h - std::floor(h);
    const float sector = h * 6.0f;
    // Rounding can turn a tiny negative hue into exactly 1, which gives sector 6; the remainder
    // brings it back to 0, red.
    const int i = static_cast<int>(std::floor(sector)) % 6;
    const float f = sector - std::floor(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    // In each sector one channel holds v, one holds p and the third moves between them, falling as
    // q or rising as t. With h = 0.25 and s = v = 1 the sector is 1 and f is 0.5, which gives
    // (0.5, 1, 0).
    switch (i) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

void ClothingManager::dressTemplate(engine::GameObject& racer) {
    auto attributes = racer.getComponent<PlayerAttributes>();
    if (!attributes) {
        throw std::invalid_argument("ClothingManager::dressTemplate: " + racer.name() +
                                    " has no PlayerAttributes");
    }
    for (auto* article : {&attributes->smr_dummy, &attributes->smr_top, &attributes->smr_bottoms,
                          &attributes->smr_shoes, &attributes->smr_socks, &attributes->smr_headband,
                          &attributes->smr_sleeve}) {
        // A template may leave article objects unset; those are skipped.
        if (!*article) {
            continue;
        }
        auto renderer = (*article)->getComponent<ArticleRenderer>();
        // An existing renderer is reused, so dressing the same template again adds no second one.
        if (!renderer) {
            renderer = (*article)->addComponent<ArticleRenderer>();
        }
        // Set before any clothes go on, as the renderer would otherwise search for bones under the
        // article object's parent.
        renderer->rootBone = racer.ref();
    }
    attributes->clothingManager = selfRef<ClothingManager>();
    // Comes last, when the renderers, their root and the manager are all in place.
    attributes->setClothing(PlayerAttributes::DEFAULT);
}

}  // namespace game
