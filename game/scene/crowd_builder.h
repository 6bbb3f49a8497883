#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {
class Material;
class Mesh;
class Random;
}  // namespace engine

namespace game {

struct Stadium;

/// The crowd in the stands: seated figures on random seats of both stands, facing the track,
/// each with its SpectatorController and SpectatorAnimator. Every seated figure draws the
/// same mesh, every cheering one the same other mesh, all with one material, so a renderer
/// that batches identical draws draws the whole crowd in two.
class CrowdBuilder {
  public:
    /// Figures in the stand beside the home straight, where the races start and finish, and
    /// in the one across the infield.
    static constexpr int HOME_STAND_FIGURES = 360;
    static constexpr int BACK_STAND_FIGURES = 160;
    /// Seats along a tier: a seated person takes about 0.9 units of bench.
    static constexpr float SEAT_SPACING = 0.9f;
    /// Where the shoulders are above the hips (the arms turn about them), and how far a
    /// cheering figure raises its arms: up and a little forward, the flag above its head.
    static constexpr float SHOULDER_HEIGHT = 0.58f;
    static constexpr float ARMS_RAISED = 160.0f;
    static constexpr glm::vec4 SHIRT_COLOUR{0.78f, 0.16f, 0.14f, 1.0f};
    static constexpr glm::vec4 SKIN_COLOUR{0.86f, 0.66f, 0.5f, 1.0f};
    static constexpr glm::vec4 TROUSERS_COLOUR{0.18f, 0.19f, 0.24f, 1.0f};
    static constexpr glm::vec4 FLAG_COLOUR{0.98f, 0.85f, 0.15f, 1.0f};

    /// `random` places the figures and is shared by their cheering (it should not be the
    /// race's own sequence).
    CrowdBuilder(engine::Scene& scene, std::shared_ptr<engine::Random> random);

    /// "Crowd" under each of the stadium's stands, its figures named "Spectator".
    std::vector<engine::Ref<engine::GameObject>> build(const Stadium& stadium);

  private:
    void fill(engine::Ref<engine::GameObject> crowd, float side, int figures);
    void figure(engine::Ref<engine::GameObject> crowd, float side, int tier, int seat);

    engine::Scene& scene_;
    std::shared_ptr<engine::Random> random_;
    std::shared_ptr<engine::Mesh> seated_, cheering_;
    std::shared_ptr<engine::Material> material_;
};

}  // namespace game
