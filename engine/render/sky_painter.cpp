/*
 * Paints a sky gradient and, when there is a sun to show, a soft disc with a glow over it. The
 * constructor builds the gradient's grid once, and paint() then draws that grid and blends a small
 * sun patch on top. Both vertex shaders put their output exactly on the far plane, so paint()
 * belongs after the opaque surfaces and relies on the depth they left. It leaves depth writes,
 * blending and culling off, so a caller that clears depth or draws solids next must turn depth
 * writes back on.
 */
#include "engine/render/sky_painter.h"

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec2.hpp>

namespace engine {

namespace {

// Few triangles: software GL pays for every triangle over every tile it touches, and a
// finer grid showed no difference (at most 7 levels of 255); rows resolve the horizon band.
constexpr int GRID_COLUMNS = 4;
constexpr int GRID_ROWS = 16;
/// The glow around the disc reaches this many disc radii.
constexpr float GLOW_RADII = 5.0f;

// Unprojecting a far-plane point gives a view direction, since the matrix carries no camera
// position. Upwards, the colour reaches uTop once dir.y equals uBlend; downwards, it reaches
// uGround at dir.y = -0.06. The 0.001 floor avoids a division by zero when uBlend is 0.
const char* GRADIENT_VERTEX = R"(#version 330 core
layout(location = 0) in vec2 aNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uBlend;
out vec3 vColor;
void main() {
    vec4 far = uInverseViewProj * vec4(aNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w);
    float y = dir.y;
    vColor = y >= 0.0 ? mix(uHorizon, uTop, pow(clamp(y / max(uBlend, 0.001), 0.0, 1.0), 0.8))
                      : mix(uHorizon, uGround, clamp(-y / 0.06, 0.0, 1.0));
    gl_Position = vec4(aNdc, 1.0, 1.0);  // on the far plane, behind everything drawn
}
)";

const char* GRADIENT_FRAGMENT = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sun patch: a square of directions around the sun, placed in the sky by the view's
// rotation and projection, pushed to the far plane.
const char* SUN_VERTEX = R"(#version 330 core
uniform mat4 uViewProj;
uniform vec3 uSun;
uniform vec3 uAxisA;
uniform vec3 uAxisB;
out vec3 vDir;
void main() {
    vec2 c = vec2(float((gl_VertexID & 1) * 2 - 1), float((gl_VertexID >> 1) * 2 - 1));
    vDir = uSun + uAxisA * c.x + uAxisB * c.y;
    vec4 p = uViewProj * vec4(vDir, 1.0);
    gl_Position = vec4(p.xy, p.w, p.w);
}
)";

const char* SUN_FRAGMENT = R"(#version 330 core
in vec3 vDir;
uniform vec3 uSun;
uniform vec3 uSunColor;
uniform float uCosInner;
uniform float uCosOuter;
uniform float uStrength;
uniform float uGlowPower;
out vec4 fragColor;
void main() {
    float cosAngle = dot(normalize(vDir), uSun);
    float disc = smoothstep(uCosOuter, uCosInner, cosAngle) * uStrength;
    float glow = pow(max(cosAngle, 0.0), uGlowPower) * 0.35 * uStrength;
    // Premultiplied: the disc covers the sky, the glow adds to it.
    fragColor = vec4(uSunColor * (disc + glow), disc);
}
)";

}  // namespace

SkyPainter::SkyPainter()
    : gradient_("sky", GRADIENT_VERTEX, GRADIENT_FRAGMENT), sun_("sun", SUN_VERTEX, SUN_FRAGMENT) {
    // Each cell gets six corners of its own, so 4 × 16 cells make 384 vertices without an index
    // buffer. Column 0 maps to -1 and column 4 to 1, which covers the viewport exactly.
    std::vector<glm::vec2> grid;
    for (int r = 0; r < GRID_ROWS; ++r) {
        for (int c = 0; c < GRID_COLUMNS; ++c) {
            const auto at = [](int col, int row) {
                return glm::vec2(static_cast<float>(col) / GRID_COLUMNS * 2.0f - 1.0f,
                                 static_cast<float>(row) / GRID_ROWS * 2.0f - 1.0f);
            };
            grid.insert(grid.end(), {at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r),
                                     at(c + 1, r + 1), at(c, r + 1)});
        }
    }
    gridVertices_ = static_cast<int>(grid.size());
    glGenVertexArrays(1, &gridVao_);
    glGenBuffers(1, &gridVbo_);
    glBindVertexArray(gridVao_);
    glBindBuffer(GL_ARRAY_BUFFER, gridVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(glm::vec2)),
                 grid.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(glm::vec2), nullptr);
    // The sun patch has no attributes, as its corners come from gl_VertexID, but a core profile
    // still needs a vertex array bound to draw.
    glGenVertexArrays(1, &sunVao_);
    glBindVertexArray(0);
}

SkyPainter::~SkyPainter() {
    glDeleteBuffers(1, &gridVbo_);
    glDeleteVertexArrays(1, &gridVao_);
    glDeleteVertexArrays(1, &sunVao_);
}

int SkyPainter::paint(const glm::mat4& projection, const glm::mat4& view, const Sky& sky,
                      glm::vec3 sunDirection, float sunStrength) {
    // Only where nothing nearer was drawn: the depth buffer still holds the far plane there.
    glEnable(GL_DEPTH_TEST);
    // The sky's depth equals the cleared value of 1.0, so GL_LESS would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glm::mat4 rotationOnly = view;
    // Dropping the translation keeps the sky infinitely far away: it turns with the camera but
    // never shifts as the camera moves.
    rotationOnly[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const glm::mat4 viewProj = projection * rotationOnly;

    gradient_.use();
    gradient_.set("uInverseViewProj", glm::inverse(viewProj));
    gradient_.set("uTop", sky.topColor);
    gradient_.set("uHorizon", sky.horizonColor);
    gradient_.set("uGround", sky.groundColor);
    gradient_.set("uBlend", sky.horizonBlend);
    glBindVertexArray(gridVao_);
    glDrawArrays(GL_TRIANGLES, 0, gridVertices_);
    int calls = 1;

    // A zero direction cannot be normalized, so it counts as having no sun.
    if (sky.sunSize > 0.0f && sunStrength > 0.0f && glm::length(sunDirection) > 0.0f) {
        // The light travels away from the sun, so the sun is seen in the opposite direction.
        const glm::vec3 sun = -glm::normalize(sunDirection);
        // The helper must not be parallel to the sun, or the cross product vanishes. A sun
        // straight up, (0, 1, 0), takes the x axis and gives a = (0, 0, 1) and b = (1, 0, 0).
        const glm::vec3 helper = std::abs(sun.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        const glm::vec3 a = glm::normalize(glm::cross(helper, sun));
        const glm::vec3 b = glm::cross(sun, a);
        const float radius = glm::radians(std::min(sky.sunSize, 20.0f));
        // The patch lies on a plane one unit from the eye, where an angle becomes its tangent: a
        // sunSize of 2 gives a glow of 10 degrees and a reach of about 0.18.
        const float reach = std::tan(std::min(radius * GLOW_RADII, glm::radians(60.0f)));
        sun_.use();
        sun_.set("uViewProj", viewProj);
        sun_.set("uSun", sun);
        sun_.set("uAxisA", a * reach);
        sun_.set("uAxisB", b * reach);
        sun_.set("uSunColor", sky.sunColor);
        // Cosines fall as angles grow, so the inner edge has the larger value, and smoothstep
        // fades the disc between 0.85 and 1.15 radii.
        sun_.set("uCosInner", std::cos(radius * 0.85f));
        sun_.set("uCosOuter", std::cos(radius * 1.15f));
        sun_.set("uStrength", std::min(1.0f, sunStrength));
        // The glow fades to about 1 % at the patch's edge.
        sun_.set("uGlowPower", std::log(0.01f) / std::log(std::cos(radius * GLOW_RADII)));
        glEnable(GL_BLEND);
        // The colour is already multiplied by its coverage, hence GL_ONE; the alpha factors keep
        // the framebuffer's alpha as it was.
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glBindVertexArray(sunVao_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisable(GL_BLEND);
        ++calls;
    }
    glBindVertexArray(0);
    return calls;
}

}  // namespace engine
