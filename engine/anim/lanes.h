#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#else
#include <cmath>
#endif

/// Four single-precision lanes worked in step, for the bones of both legs at once. Every
/// operation is the IEEE operation GLM's scalar code does, in the same order and with nothing
/// fused (SSE adds, multiplies, divides and square roots round exactly as the scalar ones), so
/// each lane holds bit for bit what the same formula gives on floats; branches become selects
/// of both sides, worked out in every lane.
namespace engine::lanes {

#if defined(__SSE2__)

struct F4 {
    __m128 v;

    static F4 all(float x) { return {_mm_set1_ps(x)}; }
    static F4 of(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
    float lane(int i) const {
        alignas(16) float f[4];
        _mm_store_ps(f, v);
        return f[i];
    }
    /// Lanes (i0, i1, i2, i3) of this one.
    template <int I0, int I1, int I2, int I3>
    F4 pick() const {
        return {_mm_shuffle_ps(v, v, _MM_SHUFFLE(I3, I2, I1, I0))};
    }
};
/// Lanes where a comparison held: all bits set, else none.
struct Mask {
    __m128 v;
};

inline F4 operator+(F4 a, F4 b) {
    return {_mm_add_ps(a.v, b.v)};
}
inline F4 operator-(F4 a, F4 b) {
    return {_mm_sub_ps(a.v, b.v)};
}
inline F4 operator*(F4 a, F4 b) {
    return {_mm_mul_ps(a.v, b.v)};
}
inline F4 operator/(F4 a, F4 b) {
    return {_mm_div_ps(a.v, b.v)};
}
// Negation and fabs touch the sign bit only, as the scalar ones do.
inline F4 operator-(F4 a) {
    return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))};
}
inline F4 abs(F4 a) {
    return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)};
}
inline F4 sqrt(F4 a) {
    return {_mm_sqrt_ps(a.v)};
}
inline Mask operator<(F4 a, F4 b) {
    return {_mm_cmplt_ps(a.v, b.v)};
}
inline Mask operator>(F4 a, F4 b) {
    return {_mm_cmpgt_ps(a.v, b.v)};
}
inline Mask operator<=(F4 a, F4 b) {
    return {_mm_cmple_ps(a.v, b.v)};
}
inline Mask operator|(Mask a, Mask b) {
    return {_mm_or_ps(a.v, b.v)};
}
/// `a` in the lanes of `m`, `b` elsewhere.
inline F4 select(Mask m, F4 a, F4 b) {
    return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))};
}
/// A fixed mask: lane i is set when bit i of `bits` is.
inline Mask lanesOf(int bits) {
    return {_mm_castsi128_ps(_mm_setr_epi32(bits & 1 ? -1 : 0, bits & 2 ? -1 : 0, bits & 4 ? -1 : 0,
                                            bits & 8 ? -1 : 0))};
}

#else

struct F4 {
    float v[4];

    static F4 all(float x) { return {{x, x, x, x}}; }
    static F4 of(float a, float b, float c, float d) { return {{a, b, c, d}}; }
    float lane(int i) const { return v[i]; }
    template <int I0, int I1, int I2, int I3>
    F4 pick() const {
        return {{v[I0], v[I1], v[I2], v[I3]}};
    }
};
struct Mask {
    bool v[4];
};

template <class Op>
F4 eachLane(F4 a, F4 b, Op op) {
    return {{op(a.v[0], b.v[0]), op(a.v[1], b.v[1]), op(a.v[2], b.v[2]), op(a.v[3], b.v[3])}};
}
template <class Op>
Mask eachMask(F4 a, F4 b, Op op) {
    return {{op(a.v[0], b.v[0]), op(a.v[1], b.v[1]), op(a.v[2], b.v[2]), op(a.v[3], b.v[3])}};
}
inline F4 operator+(F4 a, F4 b) {
    return eachLane(a, b, [](float x, float y) { return x + y; });
}
inline F4 operator-(F4 a, F4 b) {
    return eachLane(a, b, [](float x, float y) { return x - y; });
}
inline F4 operator*(F4 a, F4 b) {
    return eachLane(a, b, [](float x, float y) { return x * y; });
}
inline F4 operator/(F4 a, F4 b) {
    return eachLane(a, b, [](float x, float y) { return x / y; });
}
inline F4 operator-(F4 a) {
    return {{-a.v[0], -a.v[1], -a.v[2], -a.v[3]}};
}
inline F4 abs(F4 a) {
    return {{std::fabs(a.v[0]), std::fabs(a.v[1]), std::fabs(a.v[2]), std::fabs(a.v[3])}};
}
inline F4 sqrt(F4 a) {
    return {{std::sqrt(a.v[0]), std::sqrt(a.v[1]), std::sqrt(a.v[2]), std::sqrt(a.v[3])}};
}
inline Mask operator<(F4 a, F4 b) {
    return eachMask(a, b, [](float x, float y) { return x < y; });
}
inline Mask operator>(F4 a, F4 b) {
    return eachMask(a, b, [](float x, float y) { return x > y; });
}
inline Mask operator<=(F4 a, F4 b) {
    return eachMask(a, b, [](float x, float y) { return x <= y; });
}
inline Mask operator|(Mask a, Mask b) {
    return {{a.v[0] || b.v[0], a.v[1] || b.v[1], a.v[2] || b.v[2], a.v[3] || b.v[3]}};
}
inline F4 select(Mask m, F4 a, F4 b) {
    return {{m.v[0] ? a.v[0] : b.v[0], m.v[1] ? a.v[1] : b.v[1], m.v[2] ? a.v[2] : b.v[2],
             m.v[3] ? a.v[3] : b.v[3]}};
}
inline Mask lanesOf(int bits) {
    return {{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0}};
}

#endif

inline F4 operator+(F4 a, float b) {
    return a + F4::all(b);
}
inline F4 operator-(float a, F4 b) {
    return F4::all(a) - b;
}
inline F4 operator*(float a, F4 b) {
    return F4::all(a) * b;
}
/// std::clamp(v, lo, hi) lane by lane: min(max(v, lo), hi) as the standard library writes it.
inline F4 clamp(F4 v, F4 lo, F4 hi) {
    const F4 m = select(v < lo, lo, v);
    return select(hi < m, hi, m);
}
/// std::max(0.0f, v) lane by lane.
inline F4 maxZero(F4 v) {
    const F4 zero = F4::all(0.0f);
    return select(zero < v, v, zero);
}

struct V3 {
    F4 x, y, z;

    static V3 all(glm::vec3 v) { return {F4::all(v.x), F4::all(v.y), F4::all(v.z)}; }
    static V3 of(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        return {F4::of(a.x, b.x, c.x, d.x), F4::of(a.y, b.y, c.y, d.y), F4::of(a.z, b.z, c.z, d.z)};
    }
    glm::vec3 lane(int i) const { return {x.lane(i), y.lane(i), z.lane(i)}; }
};

inline V3 operator+(const V3& a, const V3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(const V3& a, const V3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(const V3& a, F4 s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline V3 operator*(F4 s, const V3& a) {
    return {s * a.x, s * a.y, s * a.z};
}
inline V3 operator/(const V3& a, F4 s) {
    return {a.x / s, a.y / s, a.z / s};
}
inline V3 select(Mask m, const V3& a, const V3& b) {
    return {select(m, a.x, b.x), select(m, a.y, b.y), select(m, a.z, b.z)};
}
/// glm::dot: the products summed x, y, then z.
inline F4 dot(const V3& a, const V3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline F4 length(const V3& a) {
    return sqrt(dot(a, a));
}
/// glm::normalize: times one over the length.
inline V3 normalize(const V3& a) {
    return a * (F4::all(1.0f) / sqrt(dot(a, a)));
}
inline V3 cross(const V3& a, const V3& b) {
    return {a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y};
}

/// Four 3×3 matrices, by columns as GLM holds them.
struct M3 {
    V3 c0, c1, c2;

    static M3 of(const glm::mat3& a, const glm::mat3& b, const glm::mat3& c, const glm::mat3& d) {
        return {V3::of(a[0], b[0], c[0], d[0]), V3::of(a[1], b[1], c[1], d[1]),
                V3::of(a[2], b[2], c[2], d[2])};
    }
};

/// GLM's matrix product, entry by entry in its order of sums.
inline M3 operator*(const M3& a, const M3& b) {
    const auto column = [&a](const V3& c) {
        return V3{a.c0.x * c.x + a.c1.x * c.y + a.c2.x * c.z,
                  a.c0.y * c.x + a.c1.y * c.y + a.c2.y * c.z,
                  a.c0.z * c.x + a.c1.z * c.y + a.c2.z * c.z};
    };
    return {column(b.c0), column(b.c1), column(b.c2)};
}

struct Q4 {
    F4 w, x, y, z;

    static Q4 all(const glm::quat& q) {
        return {F4::all(q.w), F4::all(q.x), F4::all(q.y), F4::all(q.z)};
    }
    static Q4 of(const glm::quat& a, const glm::quat& b, const glm::quat& c, const glm::quat& d) {
        return {F4::of(a.w, b.w, c.w, d.w), F4::of(a.x, b.x, c.x, d.x), F4::of(a.y, b.y, c.y, d.y),
                F4::of(a.z, b.z, c.z, d.z)};
    }
    glm::quat lane(int i) const { return {w.lane(i), x.lane(i), y.lane(i), z.lane(i)}; }
    template <int I0, int I1, int I2, int I3>
    Q4 pick() const {
        return {w.pick<I0, I1, I2, I3>(), x.pick<I0, I1, I2, I3>(), y.pick<I0, I1, I2, I3>(),
                z.pick<I0, I1, I2, I3>()};
    }
};

inline Q4 select(Mask m, const Q4& a, const Q4& b) {
    return {select(m, a.w, b.w), select(m, a.x, b.x), select(m, a.y, b.y), select(m, a.z, b.z)};
}
/// GLM's quaternion product.
inline Q4 operator*(const Q4& p, const Q4& q) {
    return {p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z,
            p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
            p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
            p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x};
}
/// GLM's quaternion dot: (w² + x²) + (y² + z²).
inline F4 dot(const Q4& a, const Q4& b) {
    return (a.w * b.w + a.x * b.x) + (a.y * b.y + a.z * b.z);
}
/// glm::normalize: identity for a zero length.
inline Q4 normalize(const Q4& q) {
    const F4 len = sqrt(dot(q, q));
    const F4 one = F4::all(1.0f) / len;
    const Q4 unit{q.w * one, q.x * one, q.y * one, q.z * one};
    return select(len <= F4::all(0.0f), Q4::all(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)), unit);
}
/// glm::inverse: the conjugate over the squared length.
inline Q4 inverse(const Q4& q) {
    const F4 d = dot(q, q);
    return {q.w / d, -q.x / d, -q.y / d, -q.z / d};
}
/// glm::quat_cast of a rotation matrix: the largest of the four diagonal sums picks the
/// formula (the first one wins a tie, as GLM's chain of comparisons has it).
inline Q4 quatCast(const M3& m) {
    const F4 m00 = m.c0.x, m01 = m.c0.y, m02 = m.c0.z;
    const F4 m10 = m.c1.x, m11 = m.c1.y, m12 = m.c1.z;
    const F4 m20 = m.c2.x, m21 = m.c2.y, m22 = m.c2.z;
    const F4 fourX = m00 - m11 - m22;
    const F4 fourY = m11 - m00 - m22;
    const F4 fourZ = m22 - m00 - m11;
    const F4 fourW = m00 + m11 + m22;
    F4 biggest = fourW;
    const Mask isX = fourX > biggest;
    biggest = select(isX, fourX, biggest);
    const Mask isY = fourY > biggest;
    biggest = select(isY, fourY, biggest);
    const Mask isZ = fourZ > biggest;
    biggest = select(isZ, fourZ, biggest);
    const F4 value = sqrt(biggest + 1.0f) * F4::all(0.5f);
    const F4 mult = F4::all(0.25f) / value;
    const Q4 w{value, (m12 - m21) * mult, (m20 - m02) * mult, (m01 - m10) * mult};
    const Q4 x{(m12 - m21) * mult, value, (m01 + m10) * mult, (m20 + m02) * mult};
    const Q4 y{(m20 - m02) * mult, (m01 + m10) * mult, value, (m12 + m21) * mult};
    const Q4 z{(m01 - m10) * mult, (m20 + m02) * mult, (m12 + m21) * mult, value};
    return select(isZ, z, select(isY, y, select(isX, x, w)));
}

}  // namespace engine::lanes
