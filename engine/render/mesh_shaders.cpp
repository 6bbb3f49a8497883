/*
 * Builds GLSL programs on demand from one vertex and one fragment source, switching features with
 * #define lines. beginView stores the view's uniforms and advances a stamp; use picks the slot for
 * a feature mask, compiles it if empty, binds it, and uploads the stored view only when the slot's
 * stamp is behind. Both stamps start at 0, so beginView must come before the first use for the
 * view to reach a program.
 */
#include "engine/render/mesh_shaders.h"

#include <string>

namespace engine {

namespace {

// The normal leaves here unnormalised; interpolation would change its length anyway, so the lit
// fragment code normalises it per pixel.
const char* VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

// Compiled with a #define line per feature in front.
const char* FRAGMENT_BODY = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform float uGloss;
uniform float uFogDensity;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec4 base = uColor * vColor;
#ifdef TEXTURE
    base *= texture(uTexture, vUv);
#endif
    vec3 rgb = base.rgb;
#ifdef LIT
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toSun = -uSunDirection;
    float diffuse = max(dot(n, toSun), 0.0);
    vec3 light = uAmbient * (0.8 + 0.2 * n.y) + uSunColor * diffuse;
    rgb *= light;
#ifdef SPECULAR
    vec3 halfway = normalize(toSun + normalize(uEye - vWorld));
    float shine = diffuse > 0.0 ? pow(max(dot(n, halfway), 0.0), mix(8.0, 96.0, uGloss)) * uGloss : 0.0;
    rgb += uSunColor * shine * 0.5;
#endif
#endif
#ifdef FOG
    float d = uFogDensity * length(uEye - vWorld);
    rgb = mix(uFogColor, rgb, exp(-d * d));
#endif
    fragColor = vec4(rgb, base.a);
}
)";

}  // namespace

void MeshShaders::beginView(const ViewUniforms& view) {
    view_ = view;
    ++stamp_;
}

GlProgram& MeshShaders::use(unsigned features) {
    // The mask keeps the index within the 16 slots; LIT | TEXTURE is 1 | 4, slot 5.
    Slot& slot = slots_[features & 15u];
    if (!slot.program) {
        // GLSL wants #version ahead of the #define lines, so it is added here and FRAGMENT_BODY
        // carries none.
        std::string fragment = "#version 330 core\n";
        std::string name = "mesh";
        const std::pair<unsigned, const char*> defines[] = {
            {LIT, "LIT"}, {SPECULAR, "SPECULAR"}, {TEXTURE, "TEXTURE"}, {FOG, "FOG"}};
        for (const auto& [bit, define] : defines) {
            if ((features & bit) == 0)
                continue;
            fragment += std::string("#define ") + define + "\n";
            name += std::string(" ") + define;
        }
        fragment += FRAGMENT_BODY;
        slot.program = std::make_unique<GlProgram>(name.c_str(), VERTEX, fragment.c_str());
        // A sampler uniform keeps its value in the program, so binding once here and setting unit
        // 0 is enough for its lifetime.
        slot.program->use();
        slot.program->set("uTexture", 0);
    }
    GlProgram& p = *slot.program;
    p.use();
    // Uniforms belong to a program, so each one needs its own upload per view; repeated draws in
    // that view skip it.
    if (slot.viewStamp != stamp_) {
        p.set("uViewProj", view_.viewProj);
        p.set("uEye", view_.eye);
        p.set("uSunDirection", view_.sunDirection);
        p.set("uSunColor", view_.sunColor);
        p.set("uAmbient", view_.ambient);
        p.set("uFogColor", view_.fogColor);
        p.set("uFogDensity", view_.fogDensity);
        slot.viewStamp = stamp_;
    }
    return p;
}

}  // namespace engine
