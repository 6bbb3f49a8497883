#include "engine/anim/skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/anim/biped_rig.h"
#include "engine/anim/lanes.h"
#include "engine/core/game_object.h"
#include "engine/core/math3d.h"

namespace engine {

namespace {

constexpr glm::quat IDENTITY{1.0f, 0.0f, 0.0f, 0.0f};

// Bit for bit, as a recomputation would see the values.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
// A leg is never solved quite straight, so the knee always knows which way to bend.
constexpr float MAX_REACH = 0.9995f;

// The placement of `node` in the owner's space, walking up the parents (the owner's own
// placement is not included).
glm::mat4 ownerMatrix(const GameObject& node, const GameObject& owner) {
    glm::mat4 m(1.0f);
    for (const GameObject* o = &node; o != nullptr && o != &owner; o = o->parentObject())
        m = o->transform().localMatrix() * m;
    return m;
}

// The last column of `m` times a matrix whose last column is `c`, summed as glm multiplies
// matrices: a chain of these gives exactly the last column of the chained product.
glm::vec4 lastColumn(const glm::mat4& m, const glm::vec4& c) {
    return m[0] * c[0] + m[1] * c[1] + m[2] * c[2] + m[3] * c[3];
}

// `unturned`, if given, counts as not rotated (the hips node: its rotation is a lean, never
// part of the rest pose).
glm::quat ownerRotation(const GameObject& node, const GameObject& owner,
                        const GameObject* unturned = nullptr) {
    glm::quat q = IDENTITY;
    for (const GameObject* o = &node; o != nullptr && o != &owner; o = o->parentObject())
        if (o != unturned)
            q = o->transform().localRotation * q;
    return q;
}

glm::vec3 ownerScale(const GameObject& node, const GameObject& owner) {
    glm::vec3 s(1.0f);
    for (const GameObject* o = &node; o != nullptr && o != &owner; o = o->parentObject())
        s *= o->transform().localScale;
    return s;
}

// ownerMatrix(node, owner)'s translation, bit for bit, without the rotation columns (the IK
// asks for it several times a step).
glm::vec3 ownerPosition(const GameObject& node, const GameObject& owner) {
    glm::vec4 c(0.0f, 0.0f, 0.0f, 1.0f);
    for (const GameObject* o = &node; o != nullptr && o != &owner; o = o->parentObject())
        c = lastColumn(o->transform().localMatrix(), c);
    return glm::vec3(c);
}

// The same for a node whose own rotation and scale are about to change (a thigh before its
// solve): its origin is its local position, so its own local matrix is never built.
glm::vec3 ownerOrigin(const GameObject& node, const GameObject& owner) {
    glm::vec4 c(node.transform().localPosition, 1.0f);
    for (const GameObject* o = node.parentObject(); o != nullptr && o != &owner;
         o = o->parentObject())
        c = lastColumn(o->transform().localMatrix(), c);
    return glm::vec3(c);
}

// Length of a bone in the owner's space (the bone's owner scale given), from the scales and
// the child's offset only, so that it never depends on the rotations the last pose left behind.
float boneLength(glm::vec3 boneOwnerScale, const GameObject& child) {
    return glm::length(boneOwnerScale * child.transform().localPosition);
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

// The transposed frame of `bone` as it lies at rest: along its child's offset, its hinge on
// the rest x axis (boneRotation turns this frame onto the solved one).
glm::mat3 restFrame(const GameObject& bone, const GameObject& child, const glm::quat& restOwner) {
    glm::vec3 along = bone.transform().localScale * child.transform().localPosition;
    if (glm::length(along) < 1e-6f)
        along = glm::vec3(0.0f, -1.0f, 0.0f);
    return glm::transpose(frame(along, glm::inverse(restOwner) * VEC_RIGHT));
}

// The sole's lowest points in the foot bone's space.
constexpr glm::vec3 HEEL_POINT{0.0f, -BipedRig::ANKLE_HEIGHT, -BipedRig::HEEL_LENGTH};
constexpr glm::vec3 TOE_POINT{0.0f, -BipedRig::ANKLE_HEIGHT, BipedRig::TOE_LENGTH};
// Non-uniform scales on rotated leg bones skew the chain a little; a few corrections of the
// target bring the ankle onto it.
constexpr int IK_PASSES = 6;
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
        hipsRestInverse_ = glm::inverse(hipsRest_.rotation);
    }
    int found = 0;
    for (int i = 0; i < BONE_COUNT; ++i) {
        bones_[i] = owner.findDescendant(BipedRig::BONE_NAMES[i]);
        if (GameObject* b = bones_[i].get()) {
            rest_[i] = {b->transform().localPosition, b->transform().localRotation,
                        ownerRotation(*b, owner, h)};
            parentRest_[i] = rest_[i].ownerRotation * glm::inverse(rest_[i].rotation);
            parentRestInverse_[i] = glm::inverse(parentRest_[i]);
            unturnedRest_[i] = parentRest_[i] == IDENTITY && rest_[i].rotation == IDENTITY;
            ++found;
        }
    }
    int legs = 0;
    for (int side = 0; side < 2; ++side) {
        const int si = static_cast<int>(SHIN[side]);
        const int fi = static_cast<int>(FOOT[side]);
        restLeg_[static_cast<std::size_t>(side)] =
            bones_[si] && bones_[fi]
                ? glm::length(rest_[si].position) + glm::length(rest_[fi].position)
                : 0.0f;
        if (restLeg_[static_cast<std::size_t>(side)] > 0.0f) {
            restLegLength_ += restLeg_[static_cast<std::size_t>(side)];
            ++legs;
        }
    }
    if (legs > 0)
        restLegLength_ /= static_cast<float>(legs);
    bound_ = found > 0;
    return found;
}

void Skeleton::clear() {
    bones_.fill({});
    rest_.fill({});
    parentRest_.fill(IDENTITY);
    parentRestInverse_.fill(IDENTITY);
    unturnedRest_.fill(false);
    legRest_ = {};
    hips_ = {};
    hipsRest_ = {};
    hipsRestInverse_ = IDENTITY;
    hipsRestZ_ = 0.0f;
    restLeg_ = {};
    restLegLength_ = 0.0f;
    stretch_ = {};
    torsoLean_ = {};
    parentInverse_ = {};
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
    if (const GameObject* parent = h->parentObject(); parent != nullptr && parent != &owner)
        local = glm::vec3(glm::inverse(ownerMatrix(*parent, owner)) * glm::vec4(offset, 0.0f));
    h->transform().localPosition = hipsRest_.position + local;
}

Skeleton::Leg Skeleton::leg(const Bones& bones, Side side, const FootPlan& plan,
                            const GameObject& owner, const Leg* other) const {
    const int sd = static_cast<int>(side);
    const int ti = static_cast<int>(THIGH[sd]);
    const int si = static_cast<int>(SHIN[sd]);
    const int fi = static_cast<int>(FOOT[sd]);
    Leg leg;
    leg.thigh = bones[ti];
    leg.shin = bones[si];
    leg.foot = bones[fi];
    leg.footOwner = angleAxis(plan.pitch, VEC_RIGHT) * rest_[fi].ownerRotation;
    if (leg.thigh == nullptr || leg.shin == nullptr || leg.foot == nullptr)
        return leg;
    const LegRest& r = legRest(sd, leg, owner);
    leg.rest = &r;
    const GameObject* parent = leg.thigh->parentObject();
    if (other != nullptr && other->thigh != nullptr && other->thigh->parentObject() == parent) {
        leg.parentOwnerInverse = other->parentOwnerInverse;
    } else {
        const glm::quat parentOwner =
            parent != nullptr && parent != &owner ? ownerRotation(*parent, owner) : IDENTITY;
        leg.parentOwnerInverse = inverseOfParent(parentOwner);
    }
    leg.unskewed = r.unskewed;
    return leg;
}

const Skeleton::LegRest& Skeleton::legRest(int side, const Leg& leg,
                                           const GameObject& owner) const {
    const Transform& thigh = leg.thigh->transform();
    const Transform& shin = leg.shin->transform();
    const Transform& foot = leg.foot->transform();
    const glm::vec3 thighOwnerScale = ownerScale(*leg.thigh, owner);
    const glm::vec3 shinOwnerScale = ownerScale(*leg.shin, owner);
    LegRest& r = legRest_[static_cast<std::size_t>(side)];
    if (r.valid && sameBits(r.thighOwnerScale, thighOwnerScale) &&
        sameBits(r.shinOwnerScale, shinOwnerScale) && sameBits(r.thighScale, thigh.localScale) &&
        sameBits(r.shinScale, shin.localScale) && sameBits(r.shinOffset, shin.localPosition) &&
        sameBits(r.footOffset, foot.localPosition))
        return r;
    r.valid = true;
    r.thighOwnerScale = thighOwnerScale;
    r.shinOwnerScale = shinOwnerScale;
    r.thighScale = thigh.localScale;
    r.shinScale = shin.localScale;
    r.shinOffset = shin.localPosition;
    r.footOffset = foot.localPosition;
    r.thighLength = boneLength(thighOwnerScale, *leg.shin);
    r.shinLength = boneLength(shinOwnerScale, *leg.foot);
    const glm::vec3 above = thighOwnerScale / thigh.localScale;
    r.unskewed =
        thigh.localScale.y == thigh.localScale.z && above.x == above.y && above.y == above.z;
    r.thighRest =
        restFrame(*leg.thigh, *leg.shin, rest_[static_cast<int>(THIGH[side])].ownerRotation);
    r.shinRest = restFrame(*leg.shin, *leg.foot, rest_[static_cast<int>(SHIN[side])].ownerRotation);
    return r;
}

glm::vec3 Skeleton::ankleTarget(const Leg& leg, const FootPlan& plan, const GameObject& owner,
                                float stride) const {
    const glm::vec3 scale = leg.foot != nullptr ? ownerScale(*leg.foot, owner) : glm::vec3(1.0f);
    const glm::vec3 heel = leg.footOwner * (scale * HEEL_POINT);
    const glm::vec3 toe = leg.footOwner * (scale * TOE_POINT);
    const float lowest = std::min(heel.y, toe.y);
    return {plan.x, plan.clearance * stride - lowest, plan.z * stride + hipsRestZ_};
}

namespace {

// x over y of a bone's owner scale: how much longer the bone is than its y scale makes it.
float lengthRatio(glm::vec3 ownerScaleOfBone) {
    const float r = ownerScaleOfBone.x / ownerScaleOfBone.y;
    return std::isfinite(r) && r > 0.0f ? r : 1.0f;
}

void setIfDifferent(glm::vec3& value, glm::vec3 wanted) {
    if (!sameBits(value, wanted))
        value = wanted;
}

// The bone's children other than `next` (its mesh pieces) stretch along the bone by the
// ratio and give back the girth the bone's x scale put on them.
void stretchPieces(const GameObject& bone, const GameObject* next, float ratio) {
    const glm::vec3 scale(1.0f / ratio, ratio, 1.0f);
    for (std::size_t i = 0; i < bone.childCount(); ++i) {
        GameObject* c = bone.child(i).get();
        if (c != nullptr && c != next)
            setIfDifferent(c->transform().localScale, scale);
    }
}

}  // namespace

float Skeleton::stretchLegs(const Bones& bones, const GameObject& owner, float& stride) const {
    stride = 1.0f;
    if (restLegLength_ <= 0.0f)
        return 0.0f;
    float gain = 0.0f;
    int legs = 0;
    for (int side = 0; side < 2; ++side) {
        GameObject* thigh = bones[static_cast<int>(THIGH[side])];
        GameObject* shin = bones[static_cast<int>(SHIN[side])];
        GameObject* foot = bones[static_cast<int>(FOOT[side])];
        const float restLeg = restLeg_[static_cast<std::size_t>(side)];
        if (thigh == nullptr || shin == nullptr || foot == nullptr || restLeg <= 0.0f)
            continue;
        // Proportions seldom change: the ratios, the pieces and the length are redone only
        // when the leg's scales or its bones' children do.
        Stretch& st = stretch_[static_cast<std::size_t>(side)];
        const glm::vec3 thighScale = ownerScale(*thigh, owner);
        const glm::vec3 shinScale = thighScale * shin->transform().localScale;
        const bool same =
            st.valid && sameBits(st.thighScale, thighScale) && sameBits(st.shinScale, shinScale) &&
            st.thighChildren == thigh->childCount() && st.shinChildren == shin->childCount();
        if (!same) {
            st.valid = true;
            st.thighScale = thighScale;
            st.shinScale = shinScale;
            st.thighChildren = thigh->childCount();
            st.shinChildren = shin->childCount();
            st.thighRatio = lengthRatio(thighScale);
            st.shinRatio = lengthRatio(shinScale);
            stretchPieces(*thigh, shin, st.thighRatio);
            stretchPieces(*shin, foot, st.shinRatio);
        }
        setIfDifferent(shin->transform().localPosition,
                       rest_[static_cast<int>(SHIN[side])].position * st.thighRatio);
        setIfDifferent(foot->transform().localPosition,
                       rest_[static_cast<int>(FOOT[side])].position * st.shinRatio);
        if (!same)
            st.length = boneLength(thighScale, *shin) + boneLength(shinScale, *foot);
        gain += st.length - restLeg;
        ++legs;
    }
    if (legs == 0)
        return 0.0f;
    gain /= static_cast<float>(legs);
    stride = (restLegLength_ + gain) / restLegLength_;
    if (!std::isfinite(stride) || stride <= 0.0f) {
        stride = 1.0f;
        return 0.0f;
    }
    return gain;
}

const glm::quat& Skeleton::inverseOfParent(const glm::quat& parentOwner) const {
    ParentInverse& p = parentInverse_;
    if (!p.valid || !sameBits(p.rotation, parentOwner))
        p = {true, parentOwner, glm::inverse(parentOwner)};
    return p.inverse;
}

const glm::quat& Skeleton::torsoLean(const glm::quat& turn, float follow) const {
    TorsoLean& t = torsoLean_;
    if (t.valid && sameBits(t.turn, turn) && sameBits(t.follow, follow))
        return t.shown;
    const glm::quat lean = hipsRestInverse_ * turn;
    t = {true, turn, follow, glm::inverse(turn) * slerp(IDENTITY, lean, follow)};
    return t.shown;
}

void Skeleton::apply(const Pose& pose, GameObject& owner, float torsoFollowsLean) const {
    if (!bound_)
        return;
    // The bones as they resolve for this apply (the hierarchy holds still while it runs).
    Bones bones;
    for (int i = 0; i < BONE_COUNT; ++i)
        bones[i] = bones_[i].get();
    float stride = 1.0f;
    const float legGain = stretchLegs(bones, owner, stride);
    const glm::vec3 hipsOffset =
        legGain != 0.0f ? pose.hipsOffset + glm::vec3(0.0f, legGain, 0.0f) : pose.hipsOffset;
    placeHips(hipsOffset, owner);

    for (Bone b : POSED) {
        const int i = static_cast<int>(b);
        if (GameObject* o = bones[i]) {
            // The pose turns the bone about the owner's axes as they were at rest, whatever
            // way the rig's bones are oriented: conjugate by the parent's rest rotation.
            o->transform().localRotation =
                unturnedRest_[i] ? glm::normalize(pose.rotations[i])
                                 : glm::normalize(parentRestInverse_[i] * pose.rotations[i] *
                                                  parentRest_[i] * rest_[i].rotation);
        }
    }
    GameObject* torso = bones[static_cast<int>(Bone::Torso)];
    GameObject* hips = hips_.get();
    const float follow =
        std::isfinite(torsoFollowsLean) ? std::clamp(torsoFollowsLean, 0.0f, 1.0f) : 1.0f;
    if (torso != nullptr && hips != nullptr && torso->parentObject() == hips) {
        // The torso shows `follow` of the hips' turn away from their rest, and none of the
        // rest rotation itself.
        torso->transform().localRotation = glm::normalize(
            torsoLean(hips->transform().localRotation, follow) * torso->transform().localRotation);
    }

    // Legs: where each ankle must go, lowering the hips when a planted foot is out of reach.
    std::array<Leg, 2> legs;
    legs[0] = leg(bones, Side::Right, pose.feet[0], owner, nullptr);
    legs[1] = leg(bones, Side::Left, pose.feet[1], owner, &legs[0]);
    std::array<glm::vec3, 2> ankles;
    float drop = 0.0f;
    for (int side = 0; side < 2; ++side) {
        const FootPlan& plan = pose.feet[side];
        Leg& l = legs[side];
        ankles[side] = ankleTarget(l, plan, owner, stride);
        if (l.rest == nullptr)
            continue;
        l.hip = ownerOrigin(*l.thigh, owner);
        if (!plan.planted())
            continue;
        const float reach = MAX_REACH * (l.rest->thighLength + l.rest->shinLength);
        const glm::vec3 d = l.hip - ankles[side];
        const float across = d.x * d.x + d.z * d.z;
        if (across < reach * reach)
            drop = std::max(drop, d.y - std::sqrt(reach * reach - across));
    }
    if (drop > 0.0f) {
        placeHips(hipsOffset - glm::vec3(0.0f, drop, 0.0f), owner);
        for (Leg& l : legs)
            if (l.rest != nullptr)
                l.hip = ownerOrigin(*l.thigh, owner);
    }
    // The legs hang apart: both are solved together, and a skewed one is corrected on its
    // own until its ankle lands.
    std::array<glm::vec3, 2> aims = ankles;
    std::array<bool, 2> solving = {legs[0].rest != nullptr, legs[1].rest != nullptr};
    for (int pass = 0; pass < IK_PASSES && (solving[0] || solving[1]); ++pass) {
        solveLegs(legs, aims, solving);
        for (int side = 0; side < 2; ++side) {
            const Leg& l = legs[side];
            if (!solving[side] || l.unskewed) {
                solving[side] = false;
                continue;
            }
            const glm::vec3 miss = ankles[side] - ownerPosition(*l.foot, owner);
            if (glm::length(miss) < IK_TOLERANCE)
                solving[side] = false;
            else
                aims[side] += miss;
        }
    }
}

namespace {

// The rotation (in the owner's space) that lays each lane's bone with rest frame `rest` along
// `axis` with its rest hinge on `hinge`: the frame of the axis and the hinge (columns: along,
// side, their cross) times the transposed rest frame, as a unit quaternion.
lanes::Q4 boneRotations(const lanes::M3& rest, const lanes::V3& axis, const lanes::V3& hinge) {
    using namespace lanes;
    const V3 along = normalize(axis);
    V3 side = hinge - along * dot(hinge, along);
    const F4 len = length(side);
    side = select(len > F4::all(1e-6f), side / len, V3::all(VEC_RIGHT));
    const M3 target{along, side, cross(along, side)};
    return normalize(quatCast(target * rest));
}

}  // namespace

void Skeleton::solveLegs(const std::array<Leg, 2>& legs, const std::array<glm::vec3, 2>& ankles,
                         std::array<bool, 2> wanted) const {
    using namespace lanes;
    std::array<bool, 2> solve{};
    for (int side = 0; side < 2; ++side) {
        const Leg& l = legs[side];
        solve[side] = wanted[side] && l.rest != nullptr &&
                      !(l.rest->thighLength < 1e-5f || l.rest->shinLength < 1e-5f);
    }
    if (!solve[0] && !solve[1])
        return;
    // Lanes: right thigh, right shin, left thigh, left shin. A leg left alone lends the other
    // one its numbers and is not written.
    const int r = solve[0] ? 0 : 1;
    const int l = solve[1] ? 1 : 0;
    const Leg& right = legs[r];
    const Leg& left = legs[l];
    const V3 hip = V3::of(right.hip, right.hip, left.hip, left.hip);
    const F4 a = F4::of(right.rest->thighLength, right.rest->thighLength, left.rest->thighLength,
                        left.rest->thighLength);
    const F4 b = F4::of(right.rest->shinLength, right.rest->shinLength, left.rest->shinLength,
                        left.rest->shinLength);
    const V3 toAnkle = V3::of(ankles[r], ankles[r], ankles[l], ankles[l]) - hip;
    const F4 length = lanes::length(toAnkle);
    const V3 u =
        select(length > F4::all(1e-6f), toAnkle / length, V3::all(glm::vec3(0.0f, -1.0f, 0.0f)));
    const F4 d = clamp(length, abs(a - b) + 1e-4f, MAX_REACH * (a + b));

    // The knee bends forward: it lies in the plane of the leg and the body's forward.
    const V3 forward = V3::all(VEC_FORWARD);
    const V3 up = V3::all(VEC_UP);
    V3 pole = forward - u * dot(forward, u);
    pole = select(lanes::length(pole) < F4::all(1e-4f), up - u * dot(up, u), pole);
    pole = normalize(pole);
    const F4 cosHip =
        clamp((a * a + d * d - b * b) / (2.0f * a * d), F4::all(-1.0f), F4::all(1.0f));
    const F4 sinHip = sqrt(maxZero(1.0f - cosHip * cosHip));
    const V3 knee = hip + a * (cosHip * u + sinHip * pole);
    const V3 reached = hip + d * u;
    const V3 hinge = normalize(cross(pole, u));

    const Mask thighs = lanesOf(0b0101);
    const M3 rest = M3::of(right.rest->thighRest, right.rest->shinRest, left.rest->thighRest,
                           left.rest->shinRest);
    const Q4 owners = boneRotations(rest, select(thighs, knee - hip, reached - knee), hinge);
    // Thighs under their parent, shins under their thighs, feet under their shins.
    const Q4 inverse = lanes::inverse(owners);
    const Q4 parents = Q4::of(right.parentOwnerInverse, right.parentOwnerInverse,
                              left.parentOwnerInverse, left.parentOwnerInverse);
    const Q4 bones = normalize(select(thighs, parents, inverse.pick<0, 0, 2, 2>()) * owners);
    const Q4 feet = normalize(inverse.pick<1, 3, 1, 3>() * Q4::of(right.footOwner, left.footOwner,
                                                                  right.footOwner, left.footOwner));
    for (int side = 0; side < 2; ++side) {
        if (!solve[side])
            continue;
        const Leg& leg = legs[side];
        leg.thigh->transform().localRotation = bones.lane(2 * side);
        leg.shin->transform().localRotation = bones.lane(2 * side + 1);
        leg.foot->transform().localRotation = feet.lane(side);
    }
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
