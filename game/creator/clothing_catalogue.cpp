/*
 * Builds the wardrobe's meshes from capsules, cylinders, boxes and spheres and puts them, with
 * plain white materials, into a ClothingManager's lists. Each builder function collects parts in
 * an Outfit, which merges them into one mesh per bone, and build turns the result into a
 * ClothingMesh. The garments take their sizes from the body constants plus a small margin, so a
 * change to the body carries over to the clothes. The order within the lists matters, because the
 * manager's random draws give meaning to the first, second and last entries.
 */
#include "game/creator/clothing_catalogue.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/anim/pose.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "game/creator/clothing_manager.h"
#include "game/creator/clothing_mesh.h"

namespace game {
namespace {

using engine::Bone;

// Sizes in each bone's own space (engine::BipedRig: +y up the body, +z forward, metres).
// Clothing sits this much outside the skin, so it never flickers against it.
constexpr float OVER = 0.012f;

// The body.
constexpr float CHEST_RADIUS = 0.16f;
constexpr float CHEST_BOTTOM = 0.0f, CHEST_TOP = 0.48f;
/// Chest and pelvis are flatter front to back than across.
constexpr float CHEST_DEPTH_SCALE = 0.62f;
constexpr float PELVIS_RADIUS = 0.14f;
// The pelvis reaches up to 0.13 while the chest starts at 0, so the two capsules overlap at the
// waist and leave no gap.
constexpr float PELVIS_BOTTOM = -0.17f, PELVIS_TOP = 0.13f;
constexpr float PELVIS_DEPTH_SCALE = 0.72f;
constexpr float NECK_RADIUS = 0.055f;
/// The shoulder girdle: a rounded bar across the top of the chest out to the arms.
constexpr float SHOULDER_RADIUS = 0.06f;
constexpr float SHOULDER_Y = 0.41f;
// Measured from tip to tip: the bar runs from x = -0.21 to 0.21.
constexpr float SHOULDER_SPAN = 0.42f;
constexpr float HEAD_RADIUS = 0.11f;
// With a half height of 0.11 * 1.05 = 0.1155 this centre puts the chin about at the head bone's
// origin.
constexpr glm::vec3 HEAD_CENTRE{0.0f, 0.11f, 0.0f};
constexpr glm::vec3 HEAD_SHAPE{0.88f, 1.05f, 1.0f};
constexpr float UPPER_ARM_RADIUS = 0.045f, UPPER_ARM_LENGTH = 0.29f;
constexpr float LOWER_ARM_RADIUS = 0.04f, LOWER_ARM_LENGTH = 0.27f;
constexpr float THIGH_RADIUS = 0.078f, THIGH_LENGTH = 0.44f;
constexpr float SHIN_RADIUS = 0.055f, SHIN_LENGTH = 0.41f;
/// The foot's sole box round the ankle (the foot bone's origin).
constexpr glm::vec3 FOOT_SIZE{0.085f, 0.065f, 0.24f};
constexpr glm::vec3 FOOT_CENTRE{0.0f, -0.035f, 0.065f};

/// Hair is dark whatever the skin: its vertex colour darkens the skin material's colour.
constexpr glm::vec4 HAIR_SHADE{0.16f, 0.11f, 0.08f, 1.0f};
/// Spike plates and soles are darker than the shoe's upper.
constexpr glm::vec4 SOLE_SHADE{0.22f, 0.22f, 0.24f, 1.0f};

// The scale applies first, about the part's own origin, and the move after it, so `centre` is not
// scaled.
glm::mat4 at(glm::vec3 centre, glm::vec3 scale = glm::vec3(1.0f)) {
    return glm::scale(glm::translate(glm::mat4(1.0f), centre), scale);
}

/// An entry under construction: a mesh per bone.
class Outfit {
  public:
    explicit Outfit(std::string name) { mesh_.name = std::move(name); }

    void add(Bone bone, const engine::Mesh& part, const glm::mat4& placement,
             glm::vec4 shade = glm::vec4(1.0f)) {
        auto& piece = parts_[static_cast<int>(bone)];
        if (!piece) {
            piece = std::make_shared<engine::Mesh>();
            piece->name = mesh_.name;
        }
        // Colouring works on a copy, since the same part may be added to several bones. The shade
        // is stored in the vertices because parts of different shades end up in one mesh under one
        // material.
        engine::Mesh shaded = part;
        shaded.setColor(shade);
        piece->append(shaded, placement);
    }
    void add(std::initializer_list<Bone> bones, const engine::Mesh& part,
             const glm::mat4& placement, glm::vec4 shade = glm::vec4(1.0f)) {
        for (Bone b : bones) {
            add(b, part, placement, shade);
        }
    }
    /// A capsule along the bone from y = `from` to y = `to`.
    void capsule(std::initializer_list<Bone> bones, float radius, float from, float to,
                 glm::vec3 shape = glm::vec3(1.0f)) {
        // A capsule cannot be shorter than its two caps. The seat of the bottoms meets this limit:
        // -0.178 to 0.10 is 0.278, less than 2 * 0.152, so it becomes 0.304 long around the same
        // middle, y = -0.039.
        const float length = std::max(to - from, 2.0f * radius);
        add(bones, *engine::Mesh::capsule(radius, length),
            at({0.0f, (from + to) * 0.5f, 0.0f}, shape));
    }
    /// A capsule across the body (along x) at height `y`, `span` long caps included.
    void bar(std::initializer_list<Bone> bones, float radius, float y, float span,
             glm::vec3 shape = glm::vec3(1.0f)) {
        // The rotation is the innermost step, so `shape` acts along the body's axes: x stretches
        // the bar's length and z flattens it front to back.
        const glm::mat4 across = glm::rotate(at({0.0f, y, 0.0f}, shape), glm::radians(90.0f),
                                             glm::vec3(0.0f, 0.0f, 1.0f));
        add(bones, *engine::Mesh::capsule(radius, std::max(span, 2.0f * radius)), across);
    }
    /// An open-looking sleeve: a closed cylinder round the bone from `from` to `to`.
    void tube(std::initializer_list<Bone> bones, float radius, float from, float to,
              glm::vec3 shape = glm::vec3(1.0f)) {
        add(bones, *engine::Mesh::cylinder(radius, to - from, 20),
            at({0.0f, (from + to) * 0.5f, 0.0f}, shape));
    }
    void box(std::initializer_list<Bone> bones, glm::vec3 size, glm::vec3 centre,
             glm::vec4 shade = glm::vec4(1.0f)) {
        add(bones, *engine::Mesh::box(size), at(centre), shade);
    }

    // Bones without a part keep a null piece, which tells ArticleRenderer to show nothing there.
    // The pieces are shared with this Outfit, not copied, so a part added after this call would
    // also change the mesh already returned.
    std::shared_ptr<const ClothingMesh> build() {
        for (int i = 0; i < engine::BONE_COUNT; ++i) {
            mesh_.pieces[i] = parts_[i];
        }
        return std::make_shared<const ClothingMesh>(mesh_);
    }

  private:
    ClothingMesh mesh_;
    std::array<std::shared_ptr<engine::Mesh>, engine::BONE_COUNT> parts_{};
};

// Left and right share one part without mirroring, as the limb shapes are centred across the bone.
constexpr auto ARMS_UPPER = {Bone::UpperArmRight, Bone::UpperArmLeft};
constexpr auto ARMS_LOWER = {Bone::LowerArmRight, Bone::LowerArmLeft};
constexpr auto THIGHS = {Bone::ThighRight, Bone::ThighLeft};
constexpr auto SHINS = {Bone::ShinRight, Bone::ShinLeft};
constexpr auto FEET = {Bone::FootRight, Bone::FootLeft};

/// Only the triangles of `mesh` whose centre passes `keep`.
engine::Mesh trimmed(const engine::Mesh& mesh, const std::function<bool(glm::vec3)>& keep) {
    engine::Mesh out;
    out.name = mesh.name;
    // All vertices are kept so that the copied indices stay valid; those of dropped triangles are
    // simply not referenced.
    out.vertices = mesh.vertices;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::vec3 c =
            (mesh.vertices[mesh.indices[i]].position + mesh.vertices[mesh.indices[i + 1]].position +
             mesh.vertices[mesh.indices[i + 2]].position) /
            3.0f;
        if (keep(c)) {
            out.indices.insert(out.indices.end(), mesh.indices.begin() + static_cast<long>(i),
                               mesh.indices.begin() + static_cast<long>(i) + 3);
        }
    }
    return out;
}

void addBody(Outfit& o) {
    o.capsule({Bone::Torso}, CHEST_RADIUS, CHEST_BOTTOM, CHEST_TOP,
              {1.0f, 1.0f, CHEST_DEPTH_SCALE});
    o.capsule({Bone::Torso}, PELVIS_RADIUS, PELVIS_BOTTOM, PELVIS_TOP,
              {1.0f, 1.0f, PELVIS_DEPTH_SCALE});
    o.bar({Bone::Torso}, SHOULDER_RADIUS, SHOULDER_Y, SHOULDER_SPAN, {1.0f, 1.0f, 0.8f});
    o.tube({Bone::Neck}, NECK_RADIUS, -0.04f, 0.12f);
    o.add(Bone::Head, *engine::Mesh::sphere(HEAD_RADIUS), at(HEAD_CENTRE, HEAD_SHAPE));
    // The nose shows which way the head faces.
    o.box({Bone::Head}, {0.025f, 0.04f, 0.03f}, {0.0f, 0.1f, HEAD_RADIUS * HEAD_SHAPE.z});
    // Limb capsules run slightly past the joints, here from -0.31 to 0.02 for an arm of 0.29, so
    // that neighbouring pieces overlap when the joint bends.
    o.capsule(ARMS_UPPER, UPPER_ARM_RADIUS, -UPPER_ARM_LENGTH - 0.02f, 0.02f);
    o.capsule(ARMS_LOWER, LOWER_ARM_RADIUS, -LOWER_ARM_LENGTH, 0.02f);
    // The hand: a ball centred at y = -0.30 that reaches up to about -0.247 and so overlaps the
    // end of the forearm.
    o.add(ARMS_LOWER, *engine::Mesh::sphere(0.048f, 12, 8),
          at({0.0f, -LOWER_ARM_LENGTH - 0.03f, 0.0f}, {0.8f, 1.1f, 1.0f}));
    o.capsule(THIGHS, THIGH_RADIUS, -THIGH_LENGTH - 0.02f, 0.03f);
    o.capsule(SHINS, SHIN_RADIUS, -SHIN_LENGTH - 0.01f, 0.02f);
    o.box(FEET, FOOT_SIZE, FOOT_CENTRE);
}

std::shared_ptr<const ClothingMesh> body(bool withHair) {
    Outfit o(withHair ? "Body With Hair" : "Body");
    addBody(o);
    // The test sees positions before the cap is placed on the head. A triangle low on the front,
    // such as one centred at y = 0, z = 0.1, fails both conditions and leaves the face open.
    if (withHair) {
        // A cap over the top and back of the head, leaving the face free.
        const engine::Mesh cap = trimmed(*engine::Mesh::sphere(HEAD_RADIUS + 0.008f),
                                         [](glm::vec3 c) { return c.y > 0.03f || c.z < -0.02f; });
        o.add(Bone::Head, cap, at(HEAD_CENTRE + glm::vec3(0.0f, 0.012f, -0.006f), HEAD_SHAPE),
              HAIR_SHADE);
    }
    return o.build();
}

void addVest(Outfit& o) {
    // The extra 0.03 of depth makes up for the flattening, which would shrink the margin too: the
    // front lies at 0.172 * 0.65 = 0.112 against the skin's 0.099, where 0.62 would leave only
    // about 0.007 between them.
    o.capsule({Bone::Torso}, CHEST_RADIUS + OVER, CHEST_BOTTOM + 0.02f, CHEST_TOP - 0.01f,
              {1.0f, 1.0f, CHEST_DEPTH_SCALE + 0.03f});
}

// `variant` indexes the names unchecked and must be 0 to 2. Variant 1 is the long one here and in
// bottoms, which lets a random outfit use one number for both.
std::shared_ptr<const ClothingMesh> top(int variant) {
    static const char* names[] = {"Vest", "Long Sleeve", "Tee"};
    Outfit o(names[variant]);
    addVest(o);
    const float upper = UPPER_ARM_RADIUS + OVER;
    if (variant != 0) {
        // Sleeved tops cover the shoulders too; the vest leaves them bare.
        o.bar({Bone::Torso}, SHOULDER_RADIUS + OVER, SHOULDER_Y, SHOULDER_SPAN + 2.0f * OVER,
              {1.0f, 1.0f, 0.8f});
    }
    if (variant == 1) {
        o.tube(ARMS_UPPER, upper, -UPPER_ARM_LENGTH - 0.02f, 0.03f);
        // The cuff ends at -0.25, 0.02 short of the forearm's length, so the hand stays free.
        o.tube(ARMS_LOWER, LOWER_ARM_RADIUS + OVER, -LOWER_ARM_LENGTH + 0.02f, 0.01f);
    } else if (variant == 2) {
        // The tee's sleeve covers a little under half of the 0.29 upper arm.
        o.tube(ARMS_UPPER, upper, -0.13f, 0.03f);
    }
    return o.build();
}

std::shared_ptr<const ClothingMesh> bottoms(int variant) {
    static const char* names[] = {"Briefs", "Long Tights", "Shorts"};
    Outfit o(names[variant]);
    o.capsule({Bone::Torso}, PELVIS_RADIUS + OVER, PELVIS_BOTTOM - 0.008f, PELVIS_TOP - 0.03f,
              {1.0f, 1.0f, PELVIS_DEPTH_SCALE + 0.03f});
    const float thigh = THIGH_RADIUS + OVER;
    if (variant == 0) {
        o.tube(THIGHS, thigh, -0.06f, 0.03f);
    } else if (variant == 1) {
        // Tights fit slightly closer than briefs, 0.088 against 0.09, and the shorts below hang
        // wider at 0.096.
        o.tube(THIGHS, thigh - 0.002f, -THIGH_LENGTH, 0.03f);
        o.tube(SHINS, SHIN_RADIUS + OVER, -SHIN_LENGTH + 0.04f, 0.02f);
    } else {
        o.tube(THIGHS, thigh + 0.006f, -0.22f, 0.03f);
    }
    return o.build();
}

std::shared_ptr<const ClothingMesh> shoes(bool high) {
    Outfit o(high ? "High Spikes" : "Low Spikes");
    o.box(FEET, FOOT_SIZE + glm::vec3(0.02f, 0.015f, 0.03f), FOOT_CENTRE + glm::vec3(0, 0.005f, 0));
    // The sole, with the spike plate under the ball of the foot.
    o.box(FEET, {FOOT_SIZE.x + 0.025f, 0.018f, FOOT_SIZE.z + 0.04f},
          {0.0f, FOOT_CENTRE.y - FOOT_SIZE.y * 0.5f - 0.004f, FOOT_CENTRE.z}, SOLE_SHADE);
    // The plate spans y = -0.0895 to -0.0775 and the sole above it ends at -0.0805, so they
    // overlap by 0.003 and no gap shows between them.
    o.box(FEET, {FOOT_SIZE.x, 0.012f, 0.09f},
          {0.0f, FOOT_CENTRE.y - FOOT_SIZE.y * 0.5f - 0.016f, 0.13f}, SOLE_SHADE);
    if (high) {
        // The collar is the outermost layer on the shin: skin 0.055, socks 0.061, tights 0.067,
        // collar 0.079. Keep these radii apart, or layers worn together will flicker.
        o.tube(SHINS, SHIN_RADIUS + 2.0f * OVER, -SHIN_LENGTH - 0.01f, -SHIN_LENGTH + 0.07f);
    }
    return o.build();
}

std::shared_ptr<const ClothingMesh> socks(bool longSocks) {
    Outfit o(longSocks ? "Long Socks" : "Short Socks");
    // Short socks end at -0.33, just above the high spikes' collar at -0.34, so a thin rim stays
    // visible.
    o.tube(SHINS, SHIN_RADIUS + OVER * 0.5f, -SHIN_LENGTH,
           longSocks ? -0.14f : -SHIN_LENGTH + 0.08f);
    return o.build();
}

std::shared_ptr<const ClothingMesh> headband(float height, const char* name) {
    Outfit o(name);
    // The band is centred at y = 0.15 on the head bone; a height of 0.05 covers 0.125 to 0.175.
    // The y scale stays 1 so that the height is not stretched.
    o.tube({Bone::Head}, HEAD_RADIUS + OVER * 0.5f, HEAD_CENTRE.y + 0.04f - height * 0.5f,
           HEAD_CENTRE.y + 0.04f + height * 0.5f,
           {HEAD_SHAPE.x + 0.02f, 1.0f, HEAD_SHAPE.z + 0.02f});
    return o.build();
}

std::shared_ptr<const ClothingMesh> sleeve(Bone upper, Bone lower, const char* name) {
    Outfit o(name);
    // At 0.0546 the sleeve is thinner than a top's 0.057, so a tee's sleeve covers its upper end.
    o.tube({upper}, UPPER_ARM_RADIUS + OVER * 0.8f, -UPPER_ARM_LENGTH - 0.01f, 0.0f);
    o.tube({lower}, LOWER_ARM_RADIUS + OVER * 0.8f, -LOWER_ARM_LENGTH + 0.02f, 0.0f);
    return o.build();
}

// A valid mesh without pieces, so choosing it clears the article from every bone.
std::shared_ptr<const ClothingMesh> none() {
    return Outfit("None").build();
}

std::shared_ptr<const engine::Material> fabric(const char* name, float glossiness) {
    auto m = std::make_shared<engine::Material>(glm::vec4(1.0f));
    m->name = name;
    m->glossiness = glossiness;
    return m;
}

}  // namespace

void ClothingCatalogue::fill(ClothingManager& m) {
    m.dummyMeshes = {body(false), body(true)};
    m.topMeshes = {top(0), top(1), top(2)};
    m.bottomsMeshes = {bottoms(0), bottoms(1), bottoms(2)};
    m.shoesMeshes = {shoes(false), shoes(true)};
    // The last entry of socks, headbands and sleeves is the usual choice, so new variants belong
    // before it.
    m.socksMeshes = {socks(true), socks(false)};
    m.headbandMeshes = {headband(0.022f, "Thin Headband"), headband(0.05f, "Wide Headband"),
                        none()};
    m.sleeveMeshes = {sleeve(Bone::UpperArmRight, Bone::LowerArmRight, "Right Arm Sleeve"),
                      sleeve(Bone::UpperArmLeft, Bone::LowerArmLeft, "Left Arm Sleeve"), none()};

    // One cotton and one lycra object serve several articles, so tinting them directly would
    // colour all of those at once.
    const auto cotton = fabric("Cotton", 0.08f);
    const auto lycra = fabric("Lycra", 0.55f);
    m.dummyMaterials = {fabric("Skin", 0.25f)};
    m.topMaterials = {cotton, lycra};
    m.bottomsMaterials = {lycra, cotton};
    m.shoesMaterials = {fabric("Synthetic", 0.45f), fabric("Patent", 0.8f)};
    m.socksMaterials = {cotton};
    m.headbandMaterials = {fabric("Terry", 0.02f), lycra};
    m.sleeveMaterials = {lycra, cotton};
    m.shader_renderOnTop = std::string(engine::Material::SHADER_RENDER_ON_TOP);
}

}  // namespace game
