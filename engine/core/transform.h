#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/math3d.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

class GameObject;

/// A placement composed down a chain of Transforms from some frame: position, rotation and
/// lossy scale. Composing the same chain with `then` always gives the same bits, so a pose
/// composed in one place (an animator) is exactly the pose composed in another (physics).
struct Placement {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    /// This placement followed by a child's local values: a node's scale multiplies its
    /// children's positions and scales, not their rotations. Bit for bit GLM's
    /// {position + rotation * (scale * p), rotation * r, scale * s}.
    Placement then(glm::vec3 localPosition, const glm::quat& localRotation,
                   glm::vec3 localScale) const;
    /// Where a point given in this placement's frame lies: bit for bit GLM's
    /// position + rotation * (scale * p), the position `then` would give.
    glm::vec3 pointAt(glm::vec3 local) const;
};

#if defined(__SSE2__) && !defined(GLM_FORCE_QUAT_DATA_WXYZ)

static_assert(sizeof(glm::quat) == 4 * sizeof(float), "a quaternion is x, y, z, w");

/// A Placement in SSE lanes (x, y, z and w), for composing a chain level by level without a
/// trip through memory at each. Each lane does the IEEE operation GLM's scalar code does for
/// that component, on the same operands in the same order (nothing fused, no sign tricks), so
/// it holds exactly what the scalar formula gives, signed zeros included (a not-a-number stays
/// one, though which operand's payload it carries may differ).
struct PlacementLanes {
    __m128 position, rotation, scale;

    static __m128 of(const glm::vec3& v) {
        // x and y in one 8-byte load that may be unaligned (a vec3 is aligned to 4 bytes only).
        const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.x)));
        return _mm_movelh_ps(xy, _mm_load_ss(&v.z));
    }
    static __m128 of(const glm::quat& q) { return _mm_loadu_ps(&q.x); }
    static PlacementLanes of(const Placement& p) {
        return {of(p.position), of(p.rotation), of(p.scale)};
    }
    Placement placement() const {
        alignas(16) float pf[4], rf[4], sf[4];
        _mm_store_ps(pf, position);
        _mm_store_ps(rf, rotation);
        _mm_store_ps(sf, scale);
        return {
            {pf[0], pf[1], pf[2]}, glm::quat(rf[3], rf[0], rf[1], rf[2]), {sf[0], sf[1], sf[2]}};
    }

    /// position + rotation * (scale * local), in the x, y and z lanes.
    __m128 pointAt(__m128 local) const { return _mm_add_ps(position, turn(local)); }

    /// Whether `then` with no offset, no turn and unit scale gives back exactly this
    /// placement: it adds zeros to the position and the turn, which changes nothing but a
    /// negative zero (to a positive one), and multiplies by zeros, which makes an infinity or
    /// a not-a-number of what it touches.
    bool keptByIdentity() const {
        const __m128 inf = _mm_set1_ps(std::numeric_limits<float>::infinity());
        const __m128i negativeZero = _mm_set1_epi32(static_cast<int>(0x80000000u));
        const auto usable = [&](__m128 v) {
            const __m128 finite = _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), v), inf);
            const __m128 negZero =
                _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(v), negativeZero));
            return _mm_movemask_ps(_mm_andnot_ps(negZero, finite));
        };
        const int finiteScale =
            _mm_movemask_ps(_mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), scale), inf));
        return (usable(position) & 7) == 7 && usable(rotation) == 15 && (finiteScale & 7) == 7;
    }

    PlacementLanes then(__m128 localPosition, __m128 localRotation, __m128 localScale) const {
        const __m128 q = rotation;
        const __m128 qw = pick<3, 3, 3, 3>(q);
        const __m128 turned = turn(localPosition);
        // q * r as GLM multiplies quaternions, lanes x, y, z, w:
        //   q.w * r.x + q.x * r.w + q.y * r.z - q.z * r.y   (and y, z alike)
        //   q.w * r.w - q.x * r.x - q.y * r.y - q.z * r.z
        const __m128 r = localRotation;
        const __m128 t1 = _mm_mul_ps(qw, r);
        const __m128 t2 = _mm_mul_ps(pick<0, 1, 2, 0>(q), pick<3, 3, 3, 0>(r));
        const __m128 t3 = _mm_mul_ps(pick<1, 2, 0, 1>(q), pick<2, 0, 1, 1>(r));
        const __m128 t4 = _mm_mul_ps(pick<2, 0, 1, 2>(q), pick<1, 2, 0, 2>(r));
        const __m128 u = wLaneFrom(_mm_add_ps(t1, t2), _mm_sub_ps(t1, t2));
        const __m128 w = wLaneFrom(_mm_add_ps(u, t3), _mm_sub_ps(u, t3));
        return {_mm_add_ps(position, turned), _mm_sub_ps(w, t4), _mm_mul_ps(scale, localScale)};
    }

  private:
    // rotation * (scale * p) as GLM turns a vector: v + ((uv * q.w) + uuv) * 2.
    __m128 turn(__m128 p) const {
        const __m128 q = rotation;
        const __m128 v = _mm_mul_ps(scale, p);
        const __m128 uv = cross(q, v);
        const __m128 uuv = cross(q, uv);
        return _mm_add_ps(
            v, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(uv, pick<3, 3, 3, 3>(q)), uuv), _mm_set1_ps(2.0f)));
    }
    template <int I0, int I1, int I2, int I3>
    static __m128 pick(__m128 v) {
        return _mm_shuffle_ps(v, v, _MM_SHUFFLE(I3, I2, I1, I0));
    }
    // glm::cross: (x.y * y.z - y.y * x.z, x.z * y.x - y.z * x.x, x.x * y.y - y.x * x.y).
    static __m128 cross(__m128 x, __m128 y) {
        return _mm_sub_ps(_mm_mul_ps(pick<1, 2, 0, 3>(x), pick<2, 0, 1, 3>(y)),
                          _mm_mul_ps(pick<1, 2, 0, 3>(y), pick<2, 0, 1, 3>(x)));
    }
    // `minus` in the w lane, `plus` in the others.
    static __m128 wLaneFrom(__m128 plus, __m128 minus) {
        const __m128 w = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
        return _mm_or_ps(_mm_and_ps(w, minus), _mm_andnot_ps(w, plus));
    }
};

inline Placement Placement::then(glm::vec3 localPosition, const glm::quat& localRotation,
                                 glm::vec3 localScale) const {
    return PlacementLanes::of(*this)
        .then(PlacementLanes::of(localPosition), PlacementLanes::of(localRotation),
              PlacementLanes::of(localScale))
        .placement();
}

inline glm::vec3 Placement::pointAt(glm::vec3 local) const {
    alignas(16) float f[4];
    _mm_store_ps(f, PlacementLanes::of(*this).pointAt(PlacementLanes::of(local)));
    return {f[0], f[1], f[2]};
}

#else

/// Without SSE: the placement itself, composed by GLM.
struct PlacementLanes {
    Placement p;

    static glm::vec3 of(const glm::vec3& v) { return v; }
    static glm::quat of(const glm::quat& q) { return q; }
    static PlacementLanes of(const Placement& p) { return {p}; }
    Placement placement() const { return p; }
    bool keptByIdentity() const {
        const auto usable = [](float v) {
            return std::isfinite(v) && !(v == 0.0f && std::signbit(v));
        };
        return usable(p.position.x) && usable(p.position.y) && usable(p.position.z) &&
               usable(p.rotation.x) && usable(p.rotation.y) && usable(p.rotation.z) &&
               usable(p.rotation.w) && std::isfinite(p.scale.x) && std::isfinite(p.scale.y) &&
               std::isfinite(p.scale.z);
    }
    PlacementLanes then(glm::vec3 localPosition, const glm::quat& localRotation,
                        glm::vec3 localScale) const {
        return {p.then(localPosition, localRotation, localScale)};
    }
};

inline Placement Placement::then(glm::vec3 localPosition, const glm::quat& localRotation,
                                 glm::vec3 localScale) const {
    return {position + rotation * (scale * localPosition), rotation * localRotation,
            scale * localScale};
}

inline glm::vec3 Placement::pointAt(glm::vec3 local) const {
    return position + rotation * (scale * local);
}

#endif

/// The placement of a GameObject relative to its parent (part of every object). World values
/// are computed from the chain of parents; set the local fields directly. A node's local scale
/// multiplies its children (position, and scale, not rotation).
///
/// World values (and the local matrix) are cached: a node remembers the local values they
/// came from and its parent's values, and recomputes only what changed, compared bit for bit,
/// so a cached value is always exactly the value a recomputation would give.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    GameObject& gameObject() const { return *owner_; }

    /// World position.
    glm::vec3 position() const;
    void setPosition(glm::vec3 p);
    /// World rotation.
    glm::quat rotation() const;
    void setRotation(const glm::quat& q);
    /// World Euler angles in degrees (z, x, y order), each read back in [0, 360).
    glm::vec3 eulerAngles() const { return engine::eulerAngles(rotation()); }
    void setEulerAngles(glm::vec3 degrees) { setRotation(euler(degrees)); }
    /// Local Euler angles in degrees, each in [0, 360).
    glm::vec3 localEulerAngles() const { return engine::eulerAngles(localRotation); }
    void setLocalEulerAngles(glm::vec3 degrees) { localRotation = euler(degrees); }
    /// Product of the local scales up the chain (exact without rotated non-uniform scale).
    glm::vec3 lossyScale() const;

    /// World directions of the node's own +z, +x and +y axes (unit length).
    glm::vec3 forward() const { return rotation() * VEC_FORWARD; }
    glm::vec3 right() const { return rotation() * VEC_RIGHT; }
    glm::vec3 up() const { return rotation() * VEC_UP; }
    /// Turns the node so that its forward is `direction` (world up kept as close as can be).
    void setForward(glm::vec3 direction) { setRotation(lookRotation(direction)); }

    /// Rotates by `degrees` about `axis`: the node's own axis (Self, post-multiplies the local
    /// rotation) or the world axis (World, pre-multiplies the world rotation).
    void rotate(glm::vec3 axis, float degrees, Space space = Space::Self);
    /// Rotates by Euler angles (z, x, y order) about own or world axes.
    void rotate(glm::vec3 eulerDegrees, Space space = Space::Self);
    /// Rotates about a world axis through a world point (position and rotation both change).
    void rotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
    /// Moves by `delta` along the own axes (Self) or the world axes (World).
    void translate(glm::vec3 delta, Space space = Space::Self);
    /// Turns forward towards world point `target`, with world up (or `up`).
    void lookAt(glm::vec3 target, glm::vec3 up = VEC_UP);

    /// Matrix from this node's local space to world space, and its inverse.
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    /// Local matrix: translate × rotate × scale.
    glm::mat4 localMatrix() const;
    /// Local point → world point (and back); directions ignore position and scale.
    glm::vec3 transformPoint(glm::vec3 p) const;
    glm::vec3 inverseTransformPoint(glm::vec3 p) const;
    glm::vec3 transformDirection(glm::vec3 d) const { return rotation() * d; }
    glm::vec3 inverseTransformDirection(glm::vec3 d) const;
    /// Local vector → world vector (rotation and scale, no position).
    glm::vec3 transformVector(glm::vec3 v) const;

    /// Copies the local placement of `other`.
    void copyLocal(const Transform& other);
    /// `parent` followed by this node's local values.
    Placement composedOn(const Placement& parent) const {
        return parent.then(localPosition, localRotation, localScale);
    }
    /// The same in lanes. A node of no offset, no turn and unit scale (a grouping node of a
    /// chain) hands its parent's placement on where that is exactly what composing gives.
    PlacementLanes composedOn(const PlacementLanes& parent) const {
        if (localPosition == glm::vec3(0.0f) && localScale == glm::vec3(1.0f) &&
            localRotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f) && parent.keptByIdentity())
            return parent;
        return parent.then(PlacementLanes::of(localPosition), PlacementLanes::of(localRotation),
                           PlacementLanes::of(localScale));
    }

  private:
    friend class GameObject;

    // What a node computed last, with the values it came from. Lazily filled: a value is
    // computed on first use after its inputs changed.
    struct Cache {
        // The local values the local matrix (and the world values) came from.
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        bool localValid = false;
        bool haveLocalMatrix = false;
        // World values: valid for this parent, at this stamp of the parent's world values and
        // this local stamp. `stamp` is bumped whenever they are dropped (children compare it).
        bool worldValid = false;
        std::uint8_t have = 0;         // World* bits of the values computed so far
        std::uint64_t localStamp = 0;  // bumped when the local values change
        const Transform* parent = nullptr;
        std::uint64_t parentStamp = 0;
        std::uint64_t worldLocalStamp = 0;
        std::uint64_t stamp = 0;
        // The values themselves (the checks above are read far more often).
        glm::mat4 localMatrix{1.0f};
        glm::mat4 world{1.0f};
        glm::mat4 inverseWorld{1.0f};
        glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 worldPosition{0.0f};
        glm::vec3 worldScale{1.0f};
    };
    enum World : std::uint8_t {
        WORLD_MATRIX = 1,
        WORLD_INVERSE = 2,
        WORLD_ROTATION = 4,
        WORLD_POSITION = 8,
        WORLD_SCALE = 16,
    };

    const Transform* parentTransform() const;
    /// Takes in changed local values (the local matrix is dropped).
    void refreshLocal() const;
    /// Takes in changes up the chain: afterwards the cached world values may be used.
    void refresh() const;
    /// The parent changed: world values are dropped even if the new parent looks the same.
    void invalidate() { cache_.worldValid = false; }
    // After refresh(): the world values, computed if not cached yet.
    const glm::mat4& cachedWorld() const;
    const glm::mat4& cachedInverseWorld() const;
    const glm::quat& cachedRotation() const;
    const glm::vec3& cachedScale() const;

    GameObject* owner_;
    mutable Cache cache_;
};

}  // namespace engine
