#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {
class Material;
class Random;
}  // namespace engine

namespace game {

struct ClothingMesh;

/// The racer's wardrobe: for each of the seven articles the meshes and materials a racer may
/// wear, and the shader that draws a racer on top of everything. Answers look-ups by article
/// name and number and draws random outfits for new racers and bots.
///
/// Conventions the random draws rely on: in topMeshes and bottomsMeshes index 0 is the short
/// and index 1 the long variant; the last entry of socksMeshes, headbandMeshes and
/// sleeveMeshes is the choice a racer gets most often.
class ClothingManager : public engine::Cloneable<ClothingManager> {
  public:
    using MeshList = std::vector<std::shared_ptr<const ClothingMesh>>;
    using MaterialList = std::vector<std::shared_ptr<const engine::Material>>;
    /// Red, green, blue in [0, 1].
    using Colour = std::array<float, 3>;

    /// The articles in the order of the random draws and of the racer record.
    static constexpr std::array<std::string_view, 7> ARTICLES = {
        "dummy", "top", "bottoms", "shoes", "socks", "headband", "sleeve"};

    /// Length of the arrays the random draws return.
    int numberOfArticles = 7;
    MeshList dummyMeshes, topMeshes, bottomsMeshes, shoesMeshes, socksMeshes, headbandMeshes,
        sleeveMeshes;
    MaterialList dummyMaterials, topMaterials, bottomsMaterials, shoesMaterials, socksMaterials,
        headbandMaterials, sleeveMaterials;
    /// The draw-on-top shader renderInForeground gives a racer's materials.
    std::string shader_renderOnTop;

    /// Fills every list with the game's wardrobe (ClothingCatalogue) and the draw-on-top shader.
    void buildCatalogue();

    /// Entry `index` of the article's meshes; null for another article name or an index
    /// outside the list.
    std::shared_ptr<const ClothingMesh> getMesh(std::string_view article, int index) const;
    /// Likewise for materials.
    std::shared_ptr<const engine::Material> getMaterial(std::string_view article, int index) const;
    /// Sizes of the article's lists (0 for another name).
    int meshCount(std::string_view article) const;
    int materialCount(std::string_view article) const;

    /// Mesh numbers in the order dummy, top, bottoms, shoes, socks, headband, sleeve: one
    /// outfit in four is long (long top and bottoms, never a separate sleeve); socks, headband
    /// and sleeve are most often the last entry of their list. Uses the scene's random service.
    std::vector<int> getRandomMeshNumbers() const;
    std::vector<int> getRandomMeshNumbers(engine::Random& random) const;
    /// One uniform material number per article, same order.
    std::vector<int> getRandomMaterialNumbers() const;
    std::vector<int> getRandomMaterialNumbers(engine::Random& random) const;
    /// Skin, then a saturated top colour; bottoms take the top colour, black or white; shoes
    /// the top or bottoms colour or white; socks, headband and sleeve follow from those.
    std::vector<Colour> getRandomColors() const;
    std::vector<Colour> getRandomColors(engine::Random& random) const;

    /// The standard HSV to RGB conversion (h, s, v in [0, 1], h wrapping), unclamped.
    static Colour hsvToRgb(float h, float s, float v);

    /// Gives the racer template `racer` its article renderers: an ArticleRenderer on each of
    /// the seven article objects of its PlayerAttributes (bones found under `racer`), wires
    /// the attributes' clothingManager to this catalogue and dresses it in the default outfit
    /// (setClothing DEFAULT). Call it once the bones exist.
    void dressTemplate(engine::GameObject& racer);

  private:
    const MeshList* meshes(std::string_view article) const;
    const MaterialList* materials(std::string_view article) const;
    engine::Random& random() const;
};

}  // namespace game
