#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/anim/pose.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Material;
class MeshRenderer;
}  // namespace engine

namespace game {

struct ClothingMesh;

/// Draws one clothing article (or the body) of a racer: a skinned-mesh renderer made of one
/// MeshRenderer per bone the article covers. The pieces are child objects of the bones named
/// "<article object> (<bone>)", so they move and scale with the pose; they are made on first
/// use and reused, and a copy of the racer copies them with it.
class ArticleRenderer : public engine::Cloneable<ArticleRenderer> {
  public:
    /// The racer object whose descendants are the bones (found by name); null: the parent
    /// of this renderer's object.
    engine::Ref<engine::GameObject> rootBone;

    /// Shows `mesh` (null: nothing). Pieces the mesh lacks are cleared.
    void setSharedMesh(std::shared_ptr<const ClothingMesh> mesh);
    const std::shared_ptr<const ClothingMesh>& sharedMesh() const { return mesh_; }
    /// Every piece draws with `material` (shared, not copied).
    void setSharedMaterial(std::shared_ptr<engine::Material> material);
    const std::shared_ptr<engine::Material>& sharedMaterial() const { return material_; }
    /// Draws every piece after the scene over a cleared depth buffer (preview racers).
    void setForeground(bool foreground);
    bool foreground() const { return foreground_; }

    /// The piece renderer on `bone` (null when none was ever needed there).
    engine::Ref<engine::MeshRenderer> piece(engine::Bone bone) const;
    /// Pieces that draw something now.
    int visiblePieceCount() const;

    void remapRefs(const engine::RefRemap& remap) override;

  private:
    engine::Ref<engine::GameObject> findBone(engine::Bone bone) const;
    engine::Ref<engine::MeshRenderer> pieceFor(engine::Bone bone);

    std::shared_ptr<const ClothingMesh> mesh_;
    std::shared_ptr<engine::Material> material_;
    bool foreground_ = false;
    std::array<engine::Ref<engine::MeshRenderer>, engine::BONE_COUNT> pieces_{};
};

}  // namespace game
