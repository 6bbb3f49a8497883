/*
 * Checks rotation conventions, parent-child composition and placement arithmetic against
 * hand-worked vectors and plain GLM expressions. The rotation tests judge a quaternion by where it
 * sends the axes, by its Euler angles, or by the absolute dot product with another one, so that
 * both signs of one rotation count as equal. The hierarchy test sets local values and reads world
 * values back, so its steps build on each other and their order matters. The last test allows no
 * tolerance and compares bit patterns.
 */
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/core/math3d.h"
#include "engine/core/world.h"

namespace {

using glm::vec3;

// Absolute tolerance per component, suited to the small coordinates used here. Angles in degrees
// mostly get 1e-3 instead, since neighbouring floats near 90 already lie about 8e-6 apart.
constexpr float EPS = 1e-5f;

void expectNear(vec3 got, vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, EPS) << what;
    EXPECT_NEAR(got.y, want.y, EPS) << what;
    EXPECT_NEAR(got.z, want.z, EPS) << what;
}

std::string str(vec3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}

constexpr float S = 0.70710678f;  // sin 45
// Cosine of 30 degrees; its partner, the sine, is written out as 0.5f in the tables.
constexpr float C30 = 0.8660254f;

TEST(Rotation, EulerAnglesTurnTheAxesTheGamesWay) {
    struct Case {
        vec3 euler;
        vec3 forward, right, up;
    };
    // Roll is applied first, then pitch, then yaw. For {30, 90, 0} the pitch takes forward (0, 0,
    // 1) to (0, -0.5, C30), and the yaw then carries z onto x, giving (C30, -0.5, 0).
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  // +y turns forward towards right
        {{90, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  // +x pitches forward down
        {{0, 0, 90}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  // +z turns right towards up
        {{30, 90, 0}, {C30, -0.5f, 0}, {0, 0, -1}, {0.5f, C30, 0}},  // pitch, then yaw
        {{45, 0, 90}, {0, -S, S}, {0, S, S}, {-1, 0, 0}},            // roll, then pitch
        {{0, -90, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    };
    engine::World w;
    auto o = w.scene.createObject("O");
    for (const Case& c : cases) {
        o->transform().setEulerAngles(c.euler);
        const std::string what = "euler " + str(c.euler);
        expectNear(o->transform().forward(), c.forward, what + " forward");
        expectNear(o->transform().right(), c.right, what + " right");
        expectNear(o->transform().up(), c.up, what + " up");
    }
}

TEST(Rotation, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        vec3 in, out;
    };
    // Pitch comes back within 90 degrees of level, so {100, 0, 0} returns as the same rotation
    // spelled with pitch 80 and half turns of yaw and roll. Whole turns are lost in the
    // quaternion: 450 reads as 90.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},  {{-90, 0, 0}, {270, 0, 0}},
        {{0, -30, 0}, {0, 330, 0}},    {{0, 450, 0}, {0, 90, 0}},
        {{360, 360, 360}, {0, 0, 0}},  {{0, 0, -45}, {0, 0, 315}},
        {{100, 0, 0}, {80, 180, 180}}, {{-10, -20, -30}, {350, 340, 330}},
    };
    for (const Case& c : cases) {
        const vec3 got = engine::eulerAngles(engine::euler(c.in));
        for (int i = 0; i < 3; ++i) {
            // The wrapped comparison below would accept 360 for 0, so the half-open range needs
            // checks of its own.
            EXPECT_GE(got[i], 0.0f);
            EXPECT_LT(got[i], 360.0f);
            // 359.99997 and 0 are the same angle.
            const float d = std::fmod(std::abs(got[i] - c.out[i]) + 180.0f, 360.0f) - 180.0f;
            // The wrap brings the difference into -180 to 180. Got 359.99997 against 0 becomes
            // 539.99997, then 179.99997 after fmod, and finally about -0.00003.
            EXPECT_NEAR(d, 0.0f, 1e-3f) << "in " << str(c.in) << " got " << str(got);
        }
    }
}

TEST(Rotation, EulerRoundTripGivesTheSameRotation) {
    std::mt19937 gen(7);
    // Pitch stops short of 90 degrees, where yaw and roll merge; that case is tested separately
    // below. Yaw and roll span two turns each way to exercise wrapping.
    std::uniform_real_distribution<float> pitch(-89.0f, 89.0f), any(-720.0f, 720.0f);
    for (int i = 0; i < 500; ++i) {
        const glm::quat q = engine::euler(pitch(gen), any(gen), any(gen));
        const glm::quat back = engine::euler(engine::eulerAngles(q));
        // A quaternion and its negative are the same rotation, so a dot product of 1 or -1 passes.
        // Comparing the angles themselves would fail whenever they wrap.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f);
    }
    // Straight down: yaw and roll share an axis; the rotation still comes back.
    const glm::quat down = engine::euler(90, 30, 20);
    // At pitch 90 just yaw minus roll matters: (90, 30, 20) is the same rotation as (90, 10, 0).
    // The angles may therefore come back split differently, and only the rotation is compared.
    EXPECT_NEAR(std::abs(glm::dot(down, engine::euler(engine::eulerAngles(down)))), 1.0f, 1e-5f);
}

TEST(Rotation, OwnAxisPostMultipliesWorldAxisPreMultiplies) {
    engine::World w;
    auto o = w.scene.createObject("O");
    auto& t = o->transform();
    t.setEulerAngles({0, 90, 0});                          // facing +x
    t.rotate(engine::VEC_RIGHT, 30, engine::Space::Self);  // about its own right, (0, 0, -1)
    // The same result as the {30, 90, 0} row of the table above, reached by a yaw followed by a
    // turn about the object's own right.
    expectNear(t.forward(), {C30, -0.5f, 0}, "own axis");

    t.setEulerAngles({0, 90, 0});
    t.rotate(engine::VEC_RIGHT, 30, engine::Space::World);  // about world x: forward stays
    expectNear(t.forward(), {1, 0, 0}, "world axis forward");
    // Turning 30 degrees about world x tips up from (0, 1, 0) towards +z, which gives (0, cos 30,
    // sin 30).
    expectNear(t.up(), {0, C30, 0.5f}, "world axis up");

    // Under a turned parent the world axis is still the world's.
    auto p = w.scene.createObject("P");
    p->transform().setEulerAngles({0, 90, 0});
    auto c = w.scene.createObject("C", p);
    c->transform().rotate(engine::VEC_UP, 90, engine::Space::World);
    // The parent's yaw of 90 plus the world yaw of 90 makes 180, so forward is reversed.
    expectNear(c->transform().forward(), {0, 0, -1}, "child world yaw");
    // Identity, with w first in the constructor; it drops the yaw made above so that the next
    // checks start from the parent's rotation alone.
    c->transform().localRotation = glm::quat(1, 0, 0, 0);
    // Zero angles must change nothing. The pitch of 90 that follows then points forward straight
    // down, whatever the parent's yaw.
    c->transform().rotate({0, 0, 0}, engine::Space::Self);
    c->transform().rotate(vec3(90, 0, 0), engine::Space::Self);
    expectNear(c->transform().forward(), {0, -1, 0}, "child own pitch");
}

TEST(Rotation, LookAtAndLookRotation) {
    engine::World w;
    auto o = w.scene.createObject("O");
    auto& t = o->transform();
    t.setPosition({1, 0, 1});
    t.lookAt({11, 0, 11});
    // The offset is (10, 0, 10), which normalises to (S, 0, S), a yaw of 45 degrees.
    expectNear(t.forward(), {S, 0, S}, "look at");
    EXPECT_NEAR(t.eulerAngles().y, 45.0f, 1e-3f);
    t.lookAt({1, -10, 11});
    EXPECT_NEAR(t.eulerAngles().x, 45.0f, 1e-3f) << "looking down is a positive pitch";
    const glm::quat before = t.rotation();
    // The offset is zero and cannot be normalised, so the rotation left by the previous lookAt has
    // to survive.
    t.lookAt(t.position());  // no direction: keeps the rotation
    EXPECT_NEAR(std::abs(glm::dot(before, t.rotation())), 1.0f, 1e-6f);

    const glm::quat upward = engine::lookRotation({0, 1, 0});
    // With forward along up the roll is undetermined, so forward is the only axis checked.
    expectNear(upward * engine::VEC_FORWARD, {0, 1, 0}, "forward parallel to up");
    // The direction has length 5, so callers need not normalise it. The custom up is perpendicular
    // to it and therefore comes back unchanged.
    expectNear(engine::lookRotation({0, 0, 5}, {1, 0, 0}) * engine::VEC_UP, {1, 0, 0}, "custom up");
}

TEST(Rotation, InterpolationClampsT) {
    const glm::quat a = engine::euler(0, 0, 0), b = engine::euler(0, 90, 0);
    EXPECT_NEAR(engine::eulerAngles(engine::slerp(a, b, 0.5f)).y, 45.0f, 1e-3f);
    // Without the clamp, t = 2 would carry on to a yaw of 180 instead of stopping at b.
    EXPECT_NEAR(std::abs(glm::dot(engine::slerp(a, b, 2.0f), b)), 1.0f, 1e-6f);
    EXPECT_NEAR(std::abs(glm::dot(engine::slerp(a, b, -1.0f), a)), 1.0f, 1e-6f);
    // Exact comparison works because a clamped t lands on an end point.
    EXPECT_EQ(engine::lerp(vec3(0), vec3(10), 1.5f), vec3(10));
    EXPECT_EQ(engine::lerp(vec3(0), vec3(10), -0.5f), vec3(0));
    EXPECT_EQ(engine::lerp(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_NEAR(engine::angleBetween(a, b), 90.0f, 1e-3f);
    expectNear(engine::fromToRotation({0, 0, 1}, {1, 0, 0}) * vec3(0, 0, 1), {1, 0, 0}, "from-to");
    // Opposite vectors have a zero cross product and so give no unique axis; the test checks where
    // the vector ends up, not which way it turned.
    expectNear(engine::fromToRotation({0, 0, 1}, {0, 0, -1}) * vec3(0, 0, 1), {0, 0, -1},
               "half turn");
}

TEST(TransformHierarchy, LocalScaleMultipliesChildrenAndWorldValuesRoundTrip) {
    engine::World w;
    auto p = w.scene.createObject("P");
    p->transform().localPosition = {0, 1, 0};
    p->transform().localScale = {2, 1, 1};
    auto c = w.scene.createObject("C", p);
    c->transform().localPosition = {1, 0, 0};
    c->transform().localScale = {1, 3, 1};
    // The parent's scale stretches the local offset (1, 0, 0) to (2, 0, 0) before its position (0,
    // 1, 0) is added.
    expectNear(c->transform().position(), {2, 1, 0}, "scaled child position");
    expectNear(c->transform().lossyScale(), {2, 3, 1}, "lossy scale");
    p->transform().setEulerAngles({0, 90, 0});
    // The yaw sends the stretched offset (2, 0, 0) to (0, 0, -2), and the parent's y of 1 is added
    // afterwards.
    expectNear(c->transform().position(), {0, 1, -2}, "turned parent");
    // The setter has to undo the parent's position, rotation and scale in turn. Here the local
    // position becomes (-2.5, 4, 5), its x halved by the parent's scale of 2.
    c->transform().setPosition({5, 5, 5});
    expectNear(c->transform().position(), {5, 5, 5}, "set world position");
    c->transform().setRotation(engine::euler(10, 20, 30));
    expectNear(c->transform().eulerAngles(), {10, 20, 30}, "set world rotation");
    expectNear(c->transform().inverseTransformPoint(c->transform().transformPoint({1, 2, 3})),
               {1, 2, 3}, "point round trip");

    auto o = w.scene.createObject("O");
    o->transform().setPosition({1, 0, 0});
    o->transform().rotateAround({0, 0, 0}, engine::VEC_UP, 90);
    // A quarter turn about y through the origin takes (1, 0, 0) to (0, 0, -1).
    expectNear(o->transform().position(), {0, 0, -1}, "rotate around");
    expectNear(o->transform().forward(), {1, 0, 0}, "rotate around turns it too");
    // Without a space argument the move follows the object's own axes: forward is now +x, so x
    // grows by 2 and z stays.
    o->transform().translate({0, 0, 2});
    expectNear(o->transform().position(), {2, 0, -1}, "translate along own forward");
}

}  // namespace

namespace {

// Every bit (a zero's sign included), except that any not-a-number matches any other: which
// operand's payload survives is not something either side promises.
template <int N>
bool sameValues(const float* a, const float* b) {
    // memcmp tells 0 from -0, which == treats as equal, and the isnan test has to come first
    // because payload bits may differ.
    for (int i = 0; i < N; ++i)
        if (!(std::isnan(a[i]) && std::isnan(b[i])) && std::memcmp(a + i, b + i, sizeof(float)))
            return false;
    return true;
}
bool sameValue(const vec3& a, const vec3& b) {
    return sameValues<3>(&a.x, &b.x);
}
bool sameValue(const glm::quat& a, const glm::quat& b) {
    // Reads four floats starting at x, so it relies on GLM storing x first and w last.
    return sameValues<4>(&a.x, &b.x);
}

}  // namespace

// Physics and the animator compose the same chains apart and must agree to the bit: the
// lanes must give exactly GLM's scalar results, signed zeros and infinities included.
TEST(Placement, ThenAndPointAtAreGlmsScalarArithmeticBitForBit) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Chosen to expose shortcuts: signed zeros, a value below the smallest normal float, one whose
    // products can overflow to infinity, and non-finite inputs.
    std::vector<vec3> vectors = {vec3(0.0f),
                                 vec3(-0.0f, 0.0f, -0.0f),
                                 vec3(1.0f),
                                 vec3(0.0f, -0.44f, 0.0f),
                                 vec3(1e-39f, -3.0f, 1e38f),
                                 vec3(inf, -0.0f, 2.0f),
                                 vec3(nan, 1.0f, -1.0f)};
    // These special quaternions are mostly not unit length, and one is all zeros, so the code
    // under test cannot count on normalised input.
    std::vector<glm::quat> quats = {
        glm::quat(1.0f, 0.0f, 0.0f, 0.0f),  glm::quat(-0.0f, 0.0f, -0.0f, 0.0f),
        glm::quat(0.0f, -0.0f, 1.0f, 0.0f), glm::quat(2.0f, 0.2f, -0.4f, 0.1f),
        glm::quat(nan, 0.0f, 1.0f, 0.0f),   glm::quat(1.0f, inf, 0.0f, -0.0f)};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    for (int i = 0; i < 40; ++i) {
        vectors.emplace_back(u(rng), u(rng), u(rng));
        quats.push_back(glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng))));
    }
    // Grouping nodes, which composing in lanes may pass over: no offset (of either sign of
    // zero), no turn, unit scale.
    engine::World w;
    auto plain = w.scene.createObject("plain");
    auto signedZeros = w.scene.createObject("signed zeros");
    signedZeros->transform().localPosition = vec3(-0.0f, 0.0f, -0.0f);
    // These values equal the identity under ==, yet multiplying by them can change the sign of a
    // zero, so skipping such a node is allowed just when the bits still agree.
    signedZeros->transform().localRotation = glm::quat(1.0f, -0.0f, 0.0f, -0.0f);
    int checked = 0;
    for (std::size_t i = 0; i < vectors.size(); ++i)
        for (std::size_t k = 0; k < quats.size(); ++k) {
            const engine::Placement p{vectors[i], quats[k], vectors[(i + 3) % vectors.size()]};
            for (const auto& node : {plain, signedZeros}) {
                const engine::Transform& t = node->transform();
                const engine::Placement viaLanes =
                    t.composedOn(engine::PlacementLanes::of(p)).placement();
                // The grouping is part of the contract: scale, rotate, then shift. Float
                // arithmetic is not associative, so regrouping could change the last bits.
                const vec3 position = p.position + p.rotation * (p.scale * t.localPosition);
                ASSERT_TRUE(sameValue(viaLanes.position, position)) << i << " " << k;
                ASSERT_TRUE(sameValue(viaLanes.rotation, p.rotation * t.localRotation))
                    << i << " " << k;
                ASSERT_TRUE(sameValue(viaLanes.scale, p.scale * t.localScale)) << i << " " << k;
            }
            // Different strides pair each parent with varied local values. For i = 0 and k = 0
            // they pick vector 0, quaternion 1 and vector 5.
            const vec3 lp = vectors[(i + k) % vectors.size()];
            const glm::quat lr = quats[(i * 7 + k + 1) % quats.size()];
            const vec3 ls = vectors[(i + 2 * k + 5) % vectors.size()];
            const engine::Placement got = p.then(lp, lr, ls);
            const vec3 wantPosition = p.position + p.rotation * (p.scale * lp);
            const glm::quat wantRotation = p.rotation * lr;
            const vec3 wantScale = p.scale * ls;
            ASSERT_TRUE(sameValue(got.position, wantPosition)) << i << " " << k;
            // pointAt must match the position from then exactly, as either may be used to place
            // the same point.
            ASSERT_TRUE(sameValue(p.pointAt(lp), wantPosition)) << i << " " << k;
            ASSERT_TRUE(sameValue(got.rotation, wantRotation)) << i << " " << k;
            ASSERT_TRUE(sameValue(got.scale, wantScale)) << i << " " << k;
            ++checked;
        }
    // 47 vectors times 46 quaternions gives 2162 combinations.
    EXPECT_EQ(checked, static_cast<int>(vectors.size() * quats.size()));
}
