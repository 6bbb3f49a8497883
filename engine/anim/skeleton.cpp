#include "engine/anim/skeleton.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/anim/biped_rig.h"
#include "engine/core/game_object.h"
#include "engine/core/math3d.h"

namespace engine {

namespace {

constexpr glm::quat IDENTITY{1.0f, 0.0f, 0.0f, 0.0f};
// A leg is never solved quite straight, so the knee always knows which way to bend.
constexpr float MAX_REACH = 0.9995f;

// The placement of `node` in the owner's space, walking up the parents (the owner's own
// placement is not included).
glm::mat4 ownerMatrix(const GameObject& node, const GameObject& owner) {
    glm::mat4 m(1.0f);
    for (const GameObject* o = &node; o != nullptr && o != &owner; o = o->parent().get())
        m = o->transform().localMatrix() * m;
    return m;
}

// `unturned`, if given, counts as not rotated (the hips node: its rotation is a lean, never
// part of the rest pose).
glm::quat ownerRotation(const GameObject& node, const GameObject& owner,
                        const GameObject* unturned = nullptr) {
    glm::quat q = IDENTITY;
    for (const GameObject* o = &node; o != nullptr && o != &owner; o = o->parent().get())
        if (o != unturned)
            q = o->transform().localRotation * q;
    return q;
}

glm::vec3 ownerScale(const GameObject& node, const GameObject& owner) {
    glm::vec3 s(1.0f);
    for (const GameObject* o = &node; o != nullptr && o != &owner; o = o->parent().get())
        s *= o->transform().localScale;
    return s;
}

glm::vec3 ownerPosition(const GameObject& node, const GameObject& owner) {
    return glm::vec3(ownerMatrix(node, owner)[3]);
}

// Length of a bone in the owner's space, from the scales and the child's offset only, so that
// it never depends on the rotations the last pose left behind.
float boneLength(const GameObject& bone, const GameObject& child, const GameObject& owner) {
    return glm::length(ownerScale(bone, owner) * child.transform().localPosition);
}

// Orthonormal frame with the bone along `axis` and `side` as the knee's hinge (columns:
// along, side, their cross).
glm::mat3 frame(glm::vec3 axis, glm::vec3 side) {
    const glm::vec3 a = glm::normalize(axis);
    glm::vec3 s = side - a * glm::dot(side, a);
    const float len = glm::length(s);
    s = len > 1e-6f ? s / len : glm::vec3(1.0f, 0.0f, 0.0f);
    return glm::mat3(a, s, glm::cross(a, s));
}

// The rotation (in the owner's space) that lays `bone`, whose child sits at `child`, along
// `axis` with its rest hinge on `hinge`.
glm::quat boneRotation(const GameObject& bone, const GameObject& child, const glm::quat& restOwner,
                       glm::vec3 axis, glm::vec3 hinge) {
    glm::vec3 along = bone.transform().localScale * child.transform().localPosition;
    if (glm::length(along) < 1e-6f)
        along = glm::vec3(0.0f, -1.0f, 0.0f);
    const glm::mat3 local = frame(along, glm::inverse(restOwner) * VEC_RIGHT);
    const glm::mat3 target = frame(axis, hinge);
    return glm::normalize(glm::quat_cast(target * glm::transpose(local)));
}

// The sole's lowest points in the foot bone's space.
constexpr glm::vec3 HEEL_POINT{0.0f, -BipedRig::ANKLE_HEIGHT, -BipedRig::HEEL_LENGTH};
constexpr glm::vec3 TOE_POINT{0.0f, -BipedRig::ANKLE_HEIGHT, BipedRig::TOE_LENGTH};
// Non-uniform scales on rotated leg bones skew the chain a little; a few corrections of the
// target bring the ankle onto it.
constexpr int IK_PASSES = 4;
constexpr float IK_TOLERANCE = 1e-5f;

constexpr Bone THIGH[2] = {Bone::ThighRight, Bone::ThighLeft};
constexpr Bone SHIN[2] = {Bone::ShinRight, Bone::ShinLeft};
constexpr Bone FOOT[2] = {Bone::FootRight, Bone::FootLeft};
constexpr Bone POSED[] = {Bone::Torso,         Bone::Neck,         Bone::Head,
                          Bone::UpperArmRight, Bone::UpperArmLeft, Bone::LowerArmRight,
                          Bone::LowerArmLeft};

}  // namespace

int Skeleton::bind(GameObject& owner, const std::string& hipsName) {
    clear();
    if (!hipsName.empty())
        hips_ = owner.findDescendant(hipsName);
    const GameObject* h = hips_.get();
    if (h != nullptr) {
        hipsRest_ = {h->transform().localPosition, h->transform().localRotation,
                     ownerRotation(*h, owner)};
        hipsRestZ_ = ownerPosition(*h, owner).z;
    }
    int found = 0;
    for (int i = 0; i < BONE_COUNT; ++i) {
        bones_[i] = owner.findDescendant(BipedRig::BONE_NAMES[i]);
        if (GameObject* b = bones_[i].get()) {
            rest_[i] = {b->transform().localPosition, b->transform().localRotation,
                        ownerRotation(*b, owner, h)};
            ++found;
        }
    }
    bound_ = found > 0;
    return found;
}

void Skeleton::clear() {
    bones_.fill({});
    rest_.fill({});
    hips_ = {};
    hipsRest_ = {};
    hipsRestZ_ = 0.0f;
    bound_ = false;
}

void Skeleton::remapRefs(const RefRemap& remap) {
    for (auto& b : bones_)
        remap.remap(b);
    remap.remap(hips_);
}

void Skeleton::placeHips(glm::vec3 offset, const GameObject& owner) const {
    GameObject* h = hips_.get();
    if (h == nullptr)
        return;
    glm::vec3 local = offset;
    if (const GameObject* parent = h->parent().get(); parent != nullptr && parent != &owner)
        local = glm::vec3(glm::inverse(ownerMatrix(*parent, owner)) * glm::vec4(offset, 0.0f));
    h->transform().localPosition = hipsRest_.position + local;
}

glm::vec3 Skeleton::ankleTarget(Side side, const FootPlan& plan, const GameObject& owner) const {
    const int f = static_cast<int>(FOOT[static_cast<int>(side)]);
    const GameObject* foot = bones_[f].get();
    const glm::vec3 scale = foot != nullptr ? ownerScale(*foot, owner) : glm::vec3(1.0f);
    const glm::quat rotation = angleAxis(plan.pitch, VEC_RIGHT) * rest_[f].ownerRotation;
    const glm::vec3 heel = rotation * (scale * HEEL_POINT);
    const glm::vec3 toe = rotation * (scale * TOE_POINT);
    const float lowest = std::min(heel.y, toe.y);
    return {plan.x, plan.clearance - lowest, plan.z + hipsRestZ_};
}

void Skeleton::apply(const Pose& pose, GameObject& owner, float torsoFollowsLean) const {
    if (!bound_)
        return;
    placeHips(pose.hipsOffset, owner);

    for (Bone b : POSED) {
        const int i = static_cast<int>(b);
        if (GameObject* o = bones_[i].get()) {
            // The pose turns the bone about the owner's axes as they were at rest, whatever
            // way the rig's bones are oriented: conjugate by the parent's rest rotation.
            const glm::quat parentRest = rest_[i].ownerRotation * glm::inverse(rest_[i].rotation);
            o->transform().localRotation = glm::normalize(
                glm::inverse(parentRest) * pose.rotations[i] * parentRest * rest_[i].rotation);
        }
    }
    GameObject* torso = bones_[static_cast<int>(Bone::Torso)].get();
    GameObject* hips = hips_.get();
    const float follow =
        std::isfinite(torsoFollowsLean) ? std::clamp(torsoFollowsLean, 0.0f, 1.0f) : 1.0f;
    if (torso != nullptr && hips != nullptr && torso->parent().get() == hips) {
        // The torso shows `follow` of the hips' turn away from their rest, and none of the
        // rest rotation itself.
        const glm::quat turn = hips->transform().localRotation;
        const glm::quat lean = glm::inverse(hipsRest_.rotation) * turn;
        torso->transform().localRotation = glm::normalize(
            glm::inverse(turn) * slerp(IDENTITY, lean, follow) * torso->transform().localRotation);
    }

    // Legs: where each ankle must go, lowering the hips when a planted foot is out of reach.
    std::array<glm::vec3, 2> ankles;
    float drop = 0.0f;
    for (int side = 0; side < 2; ++side) {
        const FootPlan& plan = pose.feet[side];
        ankles[side] = ankleTarget(static_cast<Side>(side), plan, owner);
        const GameObject* thigh = bones_[static_cast<int>(THIGH[side])].get();
        const GameObject* shin = bones_[static_cast<int>(SHIN[side])].get();
        const GameObject* foot = bones_[static_cast<int>(FOOT[side])].get();
        if (!plan.planted() || thigh == nullptr || shin == nullptr || foot == nullptr)
            continue;
        const glm::vec3 hip = ownerPosition(*thigh, owner);
        const float reach =
            MAX_REACH * (boneLength(*thigh, *shin, owner) + boneLength(*shin, *foot, owner));
        const glm::vec3 d = hip - ankles[side];
        const float across = d.x * d.x + d.z * d.z;
        if (across < reach * reach)
            drop = std::max(drop, d.y - std::sqrt(reach * reach - across));
    }
    if (drop > 0.0f)
        placeHips(pose.hipsOffset - glm::vec3(0.0f, drop, 0.0f), owner);
    for (int side = 0; side < 2; ++side) {
        const GameObject* foot = bones_[static_cast<int>(FOOT[side])].get();
        glm::vec3 aim = ankles[side];
        for (int pass = 0; pass < IK_PASSES; ++pass) {
            solveLeg(static_cast<Side>(side), aim, pose.feet[side], owner);
            if (foot == nullptr)
                break;
            const glm::vec3 miss = ankles[side] - ownerPosition(*foot, owner);
            if (glm::length(miss) < IK_TOLERANCE)
                break;
            aim += miss;
        }
    }
}

void Skeleton::solveLeg(Side side, glm::vec3 ankle, const FootPlan& plan,
                        const GameObject& owner) const {
    const int s = static_cast<int>(side);
    const int ti = static_cast<int>(THIGH[s]);
    const int si = static_cast<int>(SHIN[s]);
    const int fi = static_cast<int>(FOOT[s]);
    GameObject* thigh = bones_[ti].get();
    GameObject* shin = bones_[si].get();
    GameObject* foot = bones_[fi].get();
    if (thigh == nullptr || shin == nullptr || foot == nullptr)
        return;

    const glm::vec3 hip = ownerPosition(*thigh, owner);
    const float a = boneLength(*thigh, *shin, owner);
    const float b = boneLength(*shin, *foot, owner);
    if (a < 1e-5f || b < 1e-5f)
        return;
    const glm::vec3 toAnkle = ankle - hip;
    const float length = glm::length(toAnkle);
    const glm::vec3 u = length > 1e-6f ? toAnkle / length : glm::vec3(0.0f, -1.0f, 0.0f);
    const float d = std::clamp(length, std::fabs(a - b) + 1e-4f, MAX_REACH * (a + b));

    // The knee bends forward: it lies in the plane of the leg and the body's forward.
    glm::vec3 pole = VEC_FORWARD - u * glm::dot(VEC_FORWARD, u);
    if (glm::length(pole) < 1e-4f)
        pole = VEC_UP - u * glm::dot(VEC_UP, u);
    pole = glm::normalize(pole);
    const float cosHip = std::clamp((a * a + d * d - b * b) / (2.0f * a * d), -1.0f, 1.0f);
    const float sinHip = std::sqrt(std::max(0.0f, 1.0f - cosHip * cosHip));
    const glm::vec3 knee = hip + a * (cosHip * u + sinHip * pole);
    const glm::vec3 reached = hip + d * u;
    const glm::vec3 hinge = glm::normalize(glm::cross(pole, u));

    const glm::quat thighOwner =
        boneRotation(*thigh, *shin, rest_[ti].ownerRotation, knee - hip, hinge);
    const glm::quat shinOwner =
        boneRotation(*shin, *foot, rest_[si].ownerRotation, reached - knee, hinge);
    const glm::quat footOwner = angleAxis(plan.pitch, VEC_RIGHT) * rest_[fi].ownerRotation;

    const GameObject* parent = thigh->parent().get();
    const glm::quat parentOwner =
        parent != nullptr && parent != &owner ? ownerRotation(*parent, owner) : IDENTITY;
    thigh->transform().localRotation = glm::normalize(glm::inverse(parentOwner) * thighOwner);
    shin->transform().localRotation = glm::normalize(glm::inverse(thighOwner) * shinOwner);
    foot->transform().localRotation = glm::normalize(glm::inverse(shinOwner) * footOwner);
}

glm::vec3 Skeleton::soleBottom(Side side) const {
    const GameObject* foot = bones_[static_cast<int>(FOOT[static_cast<int>(side)])].get();
    if (foot == nullptr)
        return glm::vec3(0.0f);
    // As a rigid collider on the bone sees it: position, rotation, size times the lossy scale.
    const Transform& t = foot->transform();
    const glm::vec3 scale = t.lossyScale();
    const glm::vec3 heel = t.position() + t.rotation() * (scale * HEEL_POINT);
    const glm::vec3 toe = t.position() + t.rotation() * (scale * TOE_POINT);
    return heel.y <= toe.y ? heel : toe;
}

}  // namespace engine
