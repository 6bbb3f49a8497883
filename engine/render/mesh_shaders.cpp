/*
 * Builds GLSL mesh programs on demand from one vertex text and one fragment text, turning feature
 * bits into #define lines, and keeps each program in a slot indexed by those bits. beginView()
 * copies the view's uniforms and raises a stamp without sending anything. use() compiles the slot
 * if it is empty, binds it, and sends the uniforms when the slot's stamp is behind. So a view
 * costs uniform updates just for the programs it draws with, and beginView() has to come before
 * that view's first use().
 */
#include "engine/render/mesh_shaders.h"

#include <string>

namespace engine {

namespace {

// Both stages are compiled with a #define line per feature in front. Every draw is instanced:
// each instance brings its placement, its normals' matrix and its colour as attributes, so a
// batch of racers' limbs or a crowd goes out in one call. Varyings a program does not use are
// left out: software GL interpolates each one for every pixel.
const char* VERTEX_BODY = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
layout(location = 11) in vec4 aTint;
uniform mat4 uViewProj;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
#if defined(SPECULAR) || defined(FOG)
out vec3 vWorld;
#endif
#if defined(LIT) && !defined(VERTEX_LIT)
out vec3 vNormal;
#endif
#ifdef TEXTURE
out vec2 vUv;
#endif
out vec4 vColor;
void main() {
    vec4 world = aModel * vec4(aPos, 1.0);
#if defined(SPECULAR) || defined(FOG)
    vWorld = world.xyz;
#endif
    vColor = aTint * aColor;
#ifdef LIT
#ifdef VERTEX_LIT
    // Lit at the corners: small or far surfaces, and flat faces, look the same for less work.
    vec3 n = normalize(aNormalMatrix * aNormal);
    float diffuse = max(dot(n, -uSunDirection), 0.0);
    vColor.rgb *= uAmbient * (0.8 + 0.2 * n.y) + uSunColor * diffuse;
#else
    vNormal = aNormalMatrix * aNormal;
#endif
#endif
#ifdef TEXTURE
    vUv = aUv;
#endif
    gl_Position = uViewProj * world;
}
)";

// The per-pixel light turns the normal round on back faces, so both sides of a double-sided
// surface are lit. Ambient light is scaled from 0.6 for a normal pointing straight down to 1.0 for
// one pointing straight up. Fog falls with the square of distance: at density 0.01 and 100 units,
// d is 1 and exp(-1) keeps about 37% of the surface's colour.
const char* FRAGMENT_BODY = R"(
#if defined(SPECULAR) || defined(FOG)
in vec3 vWorld;
#endif
#if defined(LIT) && !defined(VERTEX_LIT)
in vec3 vNormal;
#endif
#ifdef TEXTURE
in vec2 vUv;
#endif
in vec4 vColor;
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
    vec4 base = vColor;
#ifdef TEXTURE
    base *= texture(uTexture, vUv);
#endif
    vec3 rgb = base.rgb;
#if defined(LIT) && !defined(VERTEX_LIT)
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

// Stamp and slots both start at 0, so the first call makes the stamp 1 and puts each slot,
// compiled or not, behind it.
void MeshShaders::beginView(const ViewUniforms& view) {
    view_ = view;
    ++stamp_;
}

GlProgram& MeshShaders::use(unsigned features) {
    // LIT | SPECULAR | VERTEX_LIT (19) becomes 17 and so shares the slot of LIT | VERTEX_LIT
    // instead of compiling a twin.
    if ((features & VERTEX_LIT) != 0)
        features &= ~SPECULAR;  // a highlight needs the light worked out per pixel
    // The mask keeps the index below 32 whatever bits come in; LIT | TEXTURE | FOG is 1 + 4 + 8,
    // slot 13.
    Slot& slot = slots_[features & (SLOT_COUNT - 1)];
    if (!slot.program) {
        // GLSL wants #version ahead of everything but comments and blanks, so the header is put
        // before the body and the defines follow this line.
        std::string header = "#version 330 core\n";
        std::string name = "mesh";
        const std::pair<unsigned, const char*> defines[] = {{LIT, "LIT"},
                                                            {SPECULAR, "SPECULAR"},
                                                            {TEXTURE, "TEXTURE"},
                                                            {FOG, "FOG"},
                                                            {VERTEX_LIT, "VERTEX_LIT"}};
        for (const auto& [bit, define] : defines) {
            if ((features & bit) == 0)
                continue;
            header += std::string("#define ") + define + "\n";
            name += std::string(" ") + define;
        }
        const std::string vertex = header + VERTEX_BODY;
        const std::string fragment = header + FRAGMENT_BODY;
        slot.program = std::make_unique<GlProgram>(name.c_str(), vertex.c_str(), fragment.c_str());
        slot.program->use();
        // A sampler's unit stays with its program, so setting it once after compiling is enough.
        slot.program->set("uTexture", 0);
    }
    GlProgram& p = *slot.program;
    p.use();
    // A program used again in the same view skips these uploads; a freshly compiled one still has
    // stamp 0 and gets them at once.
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
