#pragma once

#include <memory>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

namespace engine {
class Mesh;
class MeshRenderer;
}  // namespace engine

namespace game {

/// A spectator figure's animation: sits still until its bool parameter "cheer" is set, then
/// stands up with its arms raised (its renderer switches to the cheering figure's mesh) and
/// jumps and sways, each figure at its own phase. Hundreds of them fill the stands, so it does
/// nothing at all while seated, and every figure keeps to meshes shared by the whole crowd.
class SpectatorAnimator : public engine::Component {
  public:
    static constexpr std::string_view CHEER = "cheer";
    /// Jumps per second and their height (units); the sway from side to side (degrees).
    static constexpr float JUMP_RATE = 1.6f;
    static constexpr float JUMP_HEIGHT = 0.25f;
    static constexpr float SWAY_DEGREES = 12.0f;

    /// The parameters the figure's animation defines: "cheer" only. Other names are ignored.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;

    /// Where the jump starts in its cycle (0 to 1), set by the stands so neighbours differ.
    float phase = 0.0f;
    /// The figure's renderer, and the mesh it shows while cheering (null: it keeps its mesh).
    engine::Ref<engine::MeshRenderer> body;
    std::shared_ptr<const engine::Mesh> cheeringMesh;

    void start() override;
    void update() override;

  private:
    bool cheer_ = false;
    float restY_ = 0.0f;
    glm::quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    std::shared_ptr<const engine::Mesh> seatedMesh_;
    float clock_ = 0.0f;
};

}  // namespace game
