#include "game/scene/crowd_builder.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/math3d.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/race/spectator_animator.h"
#include "game/race/spectator_controller.h"
#include "game/scene/stadium_builder.h"

namespace game {

namespace {

using S = StadiumBuilder;

constexpr int SEATS_PER_TIER = static_cast<int>(S::STAND_LENGTH / CrowdBuilder::SEAT_SPACING);

/// A box of `colour`, `size` units, its middle at `centre`, added to `mesh`.
void addBox(engine::Mesh& mesh, glm::vec3 size, glm::vec3 centre, glm::vec4 colour) {
    auto box = engine::Mesh::box(size);
    box->setColor(colour);
    mesh.append(*box, glm::translate(glm::mat4(1.0f), centre));
}

/// Every triangle once more, wound the other way with the same outward normals. Half of the
/// crowd is mirrored by a negative x scale, which turns a mesh's winding inside out; with
/// both windings each figure shows its outside, lit the right way, mirrored or not (the
/// inside-out copy is culled as a back face).
void windBothWays(engine::Mesh& mesh) {
    const std::size_t n = mesh.indices.size();
    mesh.indices.reserve(n * 2);
    for (std::size_t k = 0; k < n; k += 3)
        mesh.indices.insert(mesh.indices.end(),
                            {mesh.indices[k], mesh.indices[k + 2], mesh.indices[k + 1]});
}

/// Both arms hanging from the shoulders at the origin, a flag on a pole in the right hand, so
/// a mirrored figure holds it in the other hand.
engine::Mesh arms() {
    engine::Mesh mesh;
    for (const float x : {-0.26f, 0.26f})
        addBox(mesh, {0.1f, 0.55f, 0.1f}, {x, -0.26f, 0.0f}, CrowdBuilder::SHIRT_COLOUR);
    addBox(mesh, {0.03f, 0.5f, 0.03f}, {0.26f, -0.72f, 0.0f}, CrowdBuilder::TROUSERS_COLOUR);
    addBox(mesh, {0.02f, 0.22f, 0.34f}, {0.26f, -0.85f, 0.18f}, CrowdBuilder::FLAG_COLOUR);
    return mesh;
}

/// A seated figure, hips at the origin on the seat, facing +z: torso, head, thighs and shins
/// down to the tier in front of the seat, and its arms turned `armsRaised` degrees up and
/// forward about the shoulders.
std::shared_ptr<engine::Mesh> figureMesh(const char* name, float armsRaised) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = name;
    addBox(*mesh, {0.42f, 0.6f, 0.26f}, {0.0f, 0.32f, 0.0f}, CrowdBuilder::SHIRT_COLOUR);
    addBox(*mesh, {0.2f, 0.24f, 0.22f}, {0.0f, 0.76f, 0.0f}, CrowdBuilder::SKIN_COLOUR);
    addBox(*mesh, {0.38f, 0.16f, 0.46f}, {0.0f, 0.06f, 0.2f}, CrowdBuilder::TROUSERS_COLOUR);
    const float shin = S::SEAT_HEIGHT + 0.12f;
    addBox(*mesh, {0.34f, shin, 0.14f}, {0.0f, 0.12f - shin * 0.5f, 0.4f},
           CrowdBuilder::TROUSERS_COLOUR);
    const glm::mat4 shoulders =
        glm::translate(glm::mat4(1.0f), {0.0f, CrowdBuilder::SHOULDER_HEIGHT, 0.0f}) *
        glm::mat4_cast(engine::euler(-armsRaised, 0.0f, 0.0f));
    mesh->append(arms(), shoulders);
    windBothWays(*mesh);
    return mesh;
}

}  // namespace

CrowdBuilder::CrowdBuilder(engine::Scene& scene, std::shared_ptr<engine::Random> random)
    : scene_(scene),
      random_(std::move(random)),
      seated_(figureMesh("Spectator Seated", 0.0f)),
      cheering_(figureMesh("Spectator Cheering", ARMS_RAISED)) {
    material_ = std::make_shared<engine::Material>(glm::vec4(1.0f));
    material_->name = "Spectator";
}

std::vector<engine::Ref<engine::GameObject>> CrowdBuilder::build(const Stadium& stadium) {
    std::vector<engine::Ref<engine::GameObject>> crowds;
    for (const auto& stand : stadium.stands) {
        if (!stand)
            continue;
        const bool home = stand->name() == "Home Stand";
        auto crowd = scene_.createObject("Crowd", stand);
        fill(crowd, home ? 1.0f : -1.0f, home ? HOME_STAND_FIGURES : BACK_STAND_FIGURES);
        crowds.push_back(crowd);
    }
    return crowds;
}

void CrowdBuilder::fill(engine::Ref<engine::GameObject> crowd, float side, int figures) {
    std::vector<bool> taken(static_cast<std::size_t>(S::STAND_TIERS * SEATS_PER_TIER), false);
    for (int placed = 0; placed < figures && placed < static_cast<int>(taken.size());) {
        const int seat = random_->range(0, static_cast<int>(taken.size()));
        if (taken[static_cast<std::size_t>(seat)])
            continue;
        taken[static_cast<std::size_t>(seat)] = true;
        figure(crowd, side, seat / SEATS_PER_TIER, seat % SEATS_PER_TIER);
        ++placed;
    }
}

void CrowdBuilder::figure(engine::Ref<engine::GameObject> crowd, float side, int tier, int seat) {
    auto person = scene_.createObject("Spectator", crowd);
    const float seatTop = S::TIER_RISE * static_cast<float>(tier + 1) + S::SEAT_HEIGHT;
    const float along = S::standMiddleZ() - S::STAND_LENGTH * 0.5f +
                        SEAT_SPACING * (static_cast<float>(seat) + 0.5f);
    person->transform().setPosition({side * (S::tierMiddle(tier) + S::SEAT_BACK), seatTop, along});
    // Facing the track, across the stand's tiers.
    person->transform().setEulerAngles({0.0f, side > 0.0f ? -90.0f : 90.0f, 0.0f});
    auto animator = person->addComponent<SpectatorAnimator>();
    animator->body = person->addComponent<engine::MeshRenderer>(seated_, material_);
    animator->cheeringMesh = cheering_;
    animator->phase = random_->value();
    auto spectator = person->addComponent<SpectatorController>();
    spectator->animator = animator;
    spectator->random = random_;
}

}  // namespace game
