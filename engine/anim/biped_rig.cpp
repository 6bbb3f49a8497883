/*
 * Lays out the skeleton in three passes: gather every node by name, hang them all directly on the
 * owner, then parent and place each from the rig's tables. A repeated run reuses the nodes it
 * finds.
 */
#include "engine/anim/biped_rig.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

namespace {

Ref<GameObject> findOrCreate(Scene& scene, GameObject& owner, std::string_view name) {
    Ref<GameObject> r = owner.findDescendant(name);
    if (!r)
        r = scene.createObject(std::string(name), owner.ref());
    return r;
}

// Position and rotation are set after the parent, since both are relative to it.
void place(GameObject& bone, Ref<GameObject> parent, glm::vec3 position) {
    bone.setParent(parent, false);
    bone.transform().localPosition = position;
    bone.transform().localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

Ref<GameObject> BipedRig::arrange(Scene& scene, GameObject& owner) {
    Ref<GameObject> hips = findOrCreate(scene, owner, HIPS_NAME);
    std::array<Ref<GameObject>, BONE_COUNT> bones;
    for (int i = 0; i < BONE_COUNT; ++i)
        bones[i] = findOrCreate(scene, owner, BONE_NAMES[i]);
    // Flatten first, so that no old parenting can make a cycle while re-parenting.
    hips->setParent(owner.ref(), false);
    for (auto& b : bones)
        b->setParent(owner.ref(), false);
    place(*hips, owner.ref(), HIPS_OFFSET);
    // A parent may come later than its child (head, 0, hangs on neck, 1), so all bones must exist
    // before this loop.
    for (int i = 0; i < BONE_COUNT; ++i)
        place(*bones[i], PARENTS[i] < 0 ? hips : bones[PARENTS[i]], REST_OFFSETS[i]);
    return hips;
}

}  // namespace engine
