/*
 * Turns a Scene into OpenGL draw calls, one frame at a time. Views, mesh items and lighting are
 * first gathered into plain per-frame structs, then every view is drawn from the same items and
 * light, and the UI is painted once at the end. Off-screen views precede screen views, so a
 * material that samples a render target there shows this frame's picture. drawView sets
 * viewFeatures and drawingInto, which drawItem and drawParticles rely on, so those two belong
 * inside it.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stb/stb_image_write.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/gl_program.h"
#include "engine/render/gpu_resources.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/mesh_shaders.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/sky_painter.h"
#include "engine/render/ui_painter.h"

namespace engine {

namespace {

/// One camera's view of the frame, the scene's cameras and the default view alike.
struct View {
    glm::mat4 view{1.0f};
    // Filled in by drawView, since the aspect ratio is known only once the target's size is.
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};
    CameraClear clear = CameraClear::Sky;
    glm::vec4 background{0.0f};
    std::uint32_t mask = 0xFFFFFFFFu;
    std::shared_ptr<RenderTarget> target;
    // Left, bottom, width and height as fractions of the target.
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    float fieldOfView = 60.0f, nearPlane = 0.3f, farPlane = 1000.0f;
    // Borrowed from the scene and null for the default view, so check it before use.
    const Camera* camera = nullptr;
};

/// One MeshRenderer of this frame, placed.
struct DrawItem {
    const MeshRenderer* renderer;
    glm::mat4 model;
    glm::vec3 position;
    int queue;
    bool foreground;
};

/// The lighting of this frame.
struct Lighting {
    // The way the light travels. This default is not quite unit length, so collectLighting
    // normalises it when no light replaces it.
    glm::vec3 sunDirection{0.3f, -0.8f, 0.5f};
    glm::vec3 sunColor{1.0f};
    float sunIntensity = 1.0f;
    glm::vec3 ambient{0.45f, 0.47f, 0.5f};
    Sky sky;
    float fogDensity = 0.0f;
};

void applyBlend(BlendMode mode) {
    switch (mode) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha gets its own factors so that blending over an opaque target keeps it opaque:
            // source alpha 0.5 over 1 gives 0.5 + 1 × 0.5 = 1, where GL_SRC_ALPHA for both would
            // give 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
}

}  // namespace

// Members are destroyed in reverse order, so ui, which was given a raw pointer to font, goes
// before it; keep font declared first.
struct Renderer::Impl {
    Impl(Scene& s, glm::ivec2 size, const RendererOptions& options);

    void render();
    void copyPendingTargets(const std::vector<View>& views);
    std::vector<View> collectViews() const;
    std::vector<DrawItem> collectItems() const;
    Lighting collectLighting() const;
    void drawView(const View& v, const std::vector<DrawItem>& items, const Lighting& light);
    void drawSky(const View& v, const Lighting& light);
    void drawItem(const DrawItem& item);
    void drawParticles(const View& v);
    std::vector<std::uint8_t> readPixels();
    bool writePng(const std::filesystem::path& file);

    Scene& scene;
    glm::ivec2 framebuffer;
    std::unique_ptr<Font> font;
    GpuResources gpu;
    MeshShaders meshShaders;
    SkyPainter sky;
    std::unique_ptr<UiPainter> ui;
    // Refilled for each particle system drawn and released by ~Renderer, as Impl has no destructor
    // of its own.
    GpuMesh particleMesh;
    std::vector<Vertex> particleVertices;
    std::vector<std::uint32_t> particleIndices;
    glm::vec3 defaultEye{0.0f, 40.0f, -120.0f};
    glm::vec3 defaultTarget{0.0f};
    float defaultFov = 60.0f;
    const RenderTarget* drawingInto = nullptr;  // the target of the view being drawn
    unsigned viewFeatures = 0;                  // MeshShaders features of the whole view
    RenderStats stats;
    std::string error;
    long frame = 0;
};

namespace {

std::unique_ptr<Font> openFont(const RendererOptions& options) {
    try {
        return std::make_unique<Font>(options.fontFile, options.fontFace);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "renderer: %s; texts are not drawn\n", e.what());
        return nullptr;
    }
}

void checkContext() {
    // Without a current context every GL call (epoxy's included) would abort the program.
    if (SDL_GL_GetCurrentContext() == nullptr)
        throw RenderError(
            "the renderer needs a current OpenGL context (none is current on this thread)");
    // epoxy reports major × 10 + minor, so 3.3 is 33, and 32 is printed as 3.2. An OpenGL ES
    // context is refused whatever its number.
    if (epoxy_gl_version() < 33 || !epoxy_is_desktop_gl())
        throw RenderError("the renderer needs OpenGL 3.3 core; this context offers version " +
                          std::to_string(epoxy_gl_version() / 10) + "." +
                          std::to_string(epoxy_gl_version() % 10));
}

}  // namespace

Renderer::Impl::Impl(Scene& s, glm::ivec2 size, const RendererOptions& options)
    : scene(s), framebuffer(size), font(openFont(options)) {
    ui = std::make_unique<UiPainter>(font.get());
}

// Returns the views in drawing order: off-screen ones by rising camera depth, then screen ones by
// rising depth. The last one is always a screen view, because a default is added when no camera
// draws there.
std::vector<View> Renderer::Impl::collectViews() const {
    std::vector<View> offscreen, onscreen;
    for (const Ref<Camera>& c : scene.findComponents<Camera>()) {
        if (!c || !c->isActiveAndEnabled())
            continue;
        View v;
        v.camera = c.get();
        v.view = c->viewMatrix();
        v.eye = c->transform().position();
        v.clear = c->clearFlags;
        v.background = c->backgroundColor;
        v.mask = c->cullingMask;
        v.target = c->targetTexture;
        v.rect = c->viewportRect;
        (v.target ? offscreen : onscreen).push_back(v);
    }
    // Dereferences camera, so both sorts have to run before the default view, whose camera is
    // null, is added. Being stable, they keep cameras of equal depth in the order they were found.
    auto byDepth = [](const View& a, const View& b) { return a.camera->depth < b.camera->depth; };
    std::stable_sort(offscreen.begin(), offscreen.end(), byDepth);
    std::stable_sort(onscreen.begin(), onscreen.end(), byDepth);
    if (onscreen.empty()) {
        View v;
        v.eye = defaultEye;
        glm::vec3 forward = defaultTarget - defaultEye;
        if (glm::length(forward) < 1e-6f)
            forward = {0, 0, 1};
        // The same left-handed look as a camera: +z towards the target, y up.
        const glm::mat4 world =
            glm::translate(glm::mat4(1.0f), defaultEye) * glm::mat4_cast(lookRotation(forward));
        v.view = glm::inverse(world);
        v.fieldOfView = defaultFov;
        onscreen.push_back(v);
    }
    offscreen.insert(offscreen.end(), onscreen.begin(), onscreen.end());
    return offscreen;
}

std::vector<DrawItem> Renderer::Impl::collectItems() const {
    std::vector<DrawItem> items;
    for (const Ref<MeshRenderer>& r : scene.findComponents<MeshRenderer>()) {
        // drawView and drawItem dereference mesh and material without a test of their own, so
        // incomplete renderers have to be dropped here.
        if (!r || !r->isActiveAndEnabled() || !r->mesh || !r->material || r->mesh->indices.empty())
            continue;
        const Transform& t = r->transform();
        const bool onTop = r->foreground || r->material->shader == Material::SHADER_RENDER_ON_TOP;
        items.push_back(
            DrawItem{r.get(), t.localToWorldMatrix(), t.position(), r->effectiveQueue(), onTop});
    }
    return items;
}

// Takes ambient, sky and fog from enabled RenderSettings, or else keeps the defaults of Lighting.
// The sun is the one named there if active, otherwise the first active Light found, otherwise the
// default direction.
Lighting Renderer::Impl::collectLighting() const {
    Lighting l;
    const Ref<RenderSettings> settings = scene.findComponent<RenderSettings>();
    Ref<Light> sun;
    if (settings && settings->enabled()) {
        l.ambient = settings->ambientColor;
        l.sky = settings->activeSky();
        l.fogDensity = settings->fogDensity;
        sun = settings->sun;
    }
    if (!sun || !sun->isActiveAndEnabled()) {
        sun = {};
        for (const Ref<Light>& candidate : scene.findComponents<Light>())
            if (candidate && candidate->isActiveAndEnabled()) {
                sun = candidate;
                break;
            }
    }
    if (sun) {
        l.sunDirection = sun->direction();
        l.sunColor = sun->color;
        l.sunIntensity = std::max(0.0f, sun->intensity);
    } else {
        l.sunDirection = glm::normalize(l.sunDirection);
    }
    return l;
}

// Carries out the copies queued on render targets. It runs before any view is drawn, so a copy
// receives what its source held before this frame redraws it. Only targets that a view or a
// renderer's material refers to are looked at.
void Renderer::Impl::copyPendingTargets(const std::vector<View>& views) {
    std::set<std::shared_ptr<RenderTarget>> sources;
    for (const View& v : views)
        if (v.target)
            sources.insert(v.target);
    for (const Ref<MeshRenderer>& r : scene.findComponents<MeshRenderer>())
        if (r && r->material && r->material->renderTexture)
            sources.insert(r->material->renderTexture);
    for (const std::shared_ptr<RenderTarget>& source : sources) {
        for (const std::weak_ptr<RenderTarget>& weak : source->takePendingCopies()) {
            const std::shared_ptr<RenderTarget> dest = weak.lock();
            // The destination may have been dropped since the request, and blitting a target onto
            // itself is undefined in GL.
            if (!dest || dest == source)
                continue;
            const GpuTarget& from = gpu.target(source);
            const GpuTarget& to = gpu.target(dest);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, from.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.fbo);
            glBlitFramebuffer(0, 0, from.width, from.height, 0, 0, to.width, to.height,
                              GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Impl::drawSky(const View& v, const Lighting& light) {
    stats.drawCalls +=
        sky.paint(v.projection, v.view, light.sky, light.sunDirection, light.sunIntensity);
}

// Sets blend, depth-write and cull state anew for every item, so items do not depend on what was
// drawn before. Depth test, face winding and the view's uniforms come from drawView.
void Renderer::Impl::drawItem(const DrawItem& item) {
    const MeshRenderer& r = *item.renderer;
    const Material& m = *r.material;
    const GpuMesh& mesh = gpu.mesh(r.mesh);
    if (mesh.indexCount == 0)
        return;
    const BlendMode blend = m.effectiveBlend();
    applyBlend(blend);
    glDepthMask(m.depthWrite() ? GL_TRUE : GL_FALSE);
    if (m.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);

    // 0 means untextured. A render target is skipped while it is being drawn into, since sampling
    // from it then is undefined in GL; the main texture, if there is one, takes its place.
    GLuint texture = 0;
    if (m.renderTexture && m.renderTexture.get() != drawingInto)
        texture = gpu.target(m.renderTexture).color;
    else if (m.mainTexture)
        texture = gpu.texture(m.mainTexture);

    const bool lit = m.shader != Material::SHADER_UNLIT;
    const float gloss = std::clamp(m.glossiness, 0.0f, 1.0f);
    unsigned features = viewFeatures;
    if (lit)
        features |= MeshShaders::LIT;
    if (lit && gloss > 0.0f)
        features |= MeshShaders::SPECULAR;
    if (texture != 0)
        features |= MeshShaders::TEXTURE;
    GlProgram& program = meshShaders.use(features);
    program.set("uModel", item.model);
    // The inverse transpose keeps normals perpendicular under uneven scaling. With x scaled by 2,
    // the normal (1, 1, 0) becomes (0.5, 1, 0) and the tangent (1, -1, 0) becomes (2, -1, 0):
    // their dot product stays 0.
    program.set("uNormalMatrix", glm::inverseTranspose(glm::mat3(item.model)));
    program.set("uColor", m.color);
    program.set("uGloss", gloss);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += mesh.indexCount / 3;
}

// Builds one camera-facing quad per particle, stretched back along its velocity, and draws each
// system with one call. The quads depend on the eye, so they are rebuilt for each view.
void Renderer::Impl::drawParticles(const View& v) {
    for (const Ref<ParticleSystem>& ps : scene.findComponents<ParticleSystem>()) {
        if (!ps || !ps->isActiveAndEnabled() || ps->particles().empty())
            continue;
        particleVertices.clear();
        particleIndices.clear();
        const glm::vec4 tint = ps->material ? ps->material->color : glm::vec4(1.0f);
        const glm::vec4 head = ps->color * tint;
        const glm::vec4 tail{head.r, head.g, head.b, 0.0f};
        const float halfWidth = ps->streakWidth * 0.5f;
        for (const ParticleSystem::Particle& p : ps->particles()) {
            const glm::vec3 trail = p.velocity * ps->streakTime;
            // Perpendicular to both the motion and the line to the eye, which turns the quad's
            // broad side to the viewer.
            glm::vec3 side = glm::cross(p.velocity, v.eye - p.position);
            const float len = glm::length(side);
            // Scales side to half the width: for a width of 0.2 and a length of 4 the factor is
            // 0.1 / 4 = 0.025. The length is near zero when a particle rests or flies straight at
            // or away from the eye; the x axis then replaces it and avoids a division by zero.
            side = len > 1e-6f ? side * (halfWidth / len) : glm::vec3(halfWidth, 0.0f, 0.0f);
            const auto base = static_cast<std::uint32_t>(particleVertices.size());
            const glm::vec3 n{0.0f, 1.0f, 0.0f};
            particleVertices.push_back(Vertex{p.position - side, n, {0, 1}, head});
            particleVertices.push_back(Vertex{p.position + side, n, {1, 1}, head});
            particleVertices.push_back(Vertex{p.position + side - trail, n, {1, 0}, tail});
            particleVertices.push_back(Vertex{p.position - side - trail, n, {0, 0}, tail});
            particleIndices.insert(particleIndices.end(),
                                   {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        GpuResources::upload(particleMesh, particleVertices.data(), particleVertices.size(),
                             particleIndices.data(), particleIndices.size(), GL_STREAM_DRAW);
        applyBlend(ps->material ? ps->material->effectiveBlend() : BlendMode::Alpha);
        // Particles are hidden by nearer surfaces but leave no depth, so they do not cut holes
        // into one another.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        GlProgram& program = meshShaders.use(viewFeatures);
        // Vertices are in world space already and carry the tint, hence the identity matrices and
        // the white colour.
        program.set("uModel", glm::mat4(1.0f));
        program.set("uNormalMatrix", glm::mat3(1.0f));
        program.set("uColor", glm::vec4(1.0f));
        glBindVertexArray(particleMesh.vao);
        glDrawElements(GL_TRIANGLES, particleMesh.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.particles += static_cast<int>(ps->particles().size());
    }
}

void Renderer::Impl::drawView(const View& given, const std::vector<DrawItem>& items,
                              const Lighting& light) {
    View v = given;
    glm::ivec2 size = framebuffer;
    if (v.target) {
        const GpuTarget& t = gpu.target(v.target);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        size = {t.width, t.height};
        drawingInto = v.target.get();
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        drawingInto = nullptr;
    }
    const glm::vec4 r = glm::clamp(v.rect, glm::vec4(0.0f), glm::vec4(1.0f));
    // Fractions become pixels: on a target 1280 wide, x 0.5 and width 0.5 give 640 and 640. Sizes
    // are at least 1 so that the aspect ratio below never divides by zero.
    const glm::ivec4 vp{
        static_cast<int>(std::lround(r.x * static_cast<float>(size.x))),
        static_cast<int>(std::lround(r.y * static_cast<float>(size.y))),
        std::max(1, static_cast<int>(std::lround(r.z * static_cast<float>(size.x)))),
        std::max(1, static_cast<int>(std::lround(r.w * static_cast<float>(size.y))))};
    const float aspect = static_cast<float>(vp.z) / static_cast<float>(vp.w);
    v.projection = v.camera ? v.camera->projectionFor(aspect)
                            : glm::perspectiveLH_NO(glm::radians(v.fieldOfView), aspect,
                                                    v.nearPlane, v.farPlane);
    glViewport(vp.x, vp.y, vp.z, vp.w);
    // glClear ignores the viewport but obeys the scissor box, so without it a view covering part
    // of the target would wipe the rest.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.z, vp.w);
    // Depth clears obey the depth mask, which earlier drawing may have left off.
    glDepthMask(GL_TRUE);
    switch (v.clear) {
        case CameraClear::Sky:  // drawn after the opaque surfaces, below
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::SolidColor:
            glClearColor(v.background.r, v.background.g, v.background.b, v.background.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Nothing:
            break;
    }

    // This view's items: opaque queues nearest first (less overdraw), transparent ones
    // farthest first, foreground ones last over a cleared depth buffer.
    std::vector<std::pair<float, const DrawItem*>> normal, onTop;
    for (const DrawItem& item : items) {
        // Each layer from 0 to 31 owns one mask bit: layer 3 tests the value 8. The & 31 keeps the
        // shift below the width of the mask, so layer 35 shares the bit of layer 3.
        if ((v.mask & (1u << (static_cast<unsigned>(item.renderer->layer) & 31u))) == 0)
            continue;
        const glm::vec3 d = item.position - v.eye;
        (item.foreground ? onTop : normal).emplace_back(glm::dot(d, d), &item);
    }
    auto order = [](const std::pair<float, const DrawItem*>& a,
                    const std::pair<float, const DrawItem*>& b) {
        if (a.second->queue != b.second->queue)
            return a.second->queue < b.second->queue;
        if (a.second->queue > RenderQueue::TRANSPARENT_MIN)
            return a.first > b.first;
        return a.first < b.first;
    };
    std::stable_sort(normal.begin(), normal.end(), order);
    std::stable_sort(onTop.begin(), onTop.end(), order);

    const glm::mat4 viewProj = v.projection * v.view;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // our meshes' front faces run clockwise on screen (left-handed world)
    glCullFace(GL_BACK);
    MeshShaders::ViewUniforms uniforms;
    uniforms.viewProj = viewProj;
    uniforms.eye = v.eye;
    uniforms.sunDirection = light.sunDirection;
    uniforms.sunColor = light.sunColor * light.sunIntensity;
    uniforms.ambient = light.ambient;
    uniforms.fogColor = light.sky.horizonColor;
    uniforms.fogDensity = light.fogDensity;
    meshShaders.beginView(uniforms);
    viewFeatures = light.fogDensity > 0.0f ? MeshShaders::FOG : 0u;

    // Opaque surfaces that write depth go first, then the sky only where they left the far
    // plane showing (software GL drops covered pixels before shading them), then everything
    // else in queue order, the particles before the queues above TRANSPARENT.
    std::vector<const DrawItem*> rest;
    for (const auto& [_, item] : normal) {
        const Material& m = *item->renderer->material;
        // Only opaque depth writers count, as the sky fills whatever depth they left untouched; it
        // would paint over a surface that wrote none.
        const bool solid = item->queue <= RenderQueue::TRANSPARENT_MIN &&
                           m.effectiveBlend() == BlendMode::Opaque && m.depthWrite();
        if (solid)
            drawItem(*item);
        else
            rest.push_back(item);
    }
    if (v.clear == CameraClear::Sky)
        drawSky(v, light);
    bool particlesDrawn = false;
    for (const DrawItem* item : rest) {
        // Particles go in once, right before the first item above TRANSPARENT, or after the loop
        // when there is none.
        if (!particlesDrawn && item->queue > RenderQueue::TRANSPARENT) {
            drawParticles(v);
            particlesDrawn = true;
        }
        drawItem(*item);
    }
    if (!particlesDrawn)
        drawParticles(v);
    if (!onTop.empty()) {
        // The mask has to be on or the clear would do nothing. With depth emptied, foreground
        // items cover the whole scene yet still hide one another by depth.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        for (const auto& [_, item] : onTop)
            drawItem(*item);
    }
    // The scissor box would also clip the blits in copyPendingTargets next frame.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    drawingInto = nullptr;
    ++stats.cameras;
}

void Renderer::Impl::render() {
    stats = {};
    if (++frame % 120 == 0)
        gpu.prune();
    const std::vector<View> views = collectViews();
    // Goes after collectViews, whose views name targets to look at, and before the first drawView,
    // which may overwrite them.
    copyPendingTargets(views);
    const std::vector<DrawItem> items = collectItems();
    const Lighting light = collectLighting();
    for (const View& v : views)
        drawView(v, items, light);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    stats.uiQuads = ui->paint(scene, framebuffer);
    stats.drawCalls += stats.uiQuads > 0 ? 1 : 0;
    glDisable(GL_BLEND);
}

// GL returns the bottom row first, so the rows are turned over: with h = 3, row 0 of the result is
// row 2 of the read.
std::vector<std::uint8_t> Renderer::Impl::readPixels() {
    const int w = framebuffer.x, h = framebuffer.y;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                       4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y)
        std::copy_n(
            bottomUp.begin() +
                static_cast<std::ptrdiff_t>(static_cast<std::size_t>(h - 1 - y) * row),
            row, topDown.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
    return topDown;
}

bool Renderer::Impl::writePng(const std::filesystem::path& file) {
    std::vector<std::uint8_t> rgba = readPixels();
    // Written as RGB: the window's alpha means nothing in a picture.
    std::vector<std::uint8_t> rgb(rgba.size() / 4 * 3);
    for (std::size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    if (stbi_write_png(file.c_str(), framebuffer.x, framebuffer.y, 3, rgb.data(),
                       framebuffer.x * 3) == 0) {
        error = "cannot write the screenshot " + file.string();
        return false;
    }
    error.clear();
    return true;
}

Renderer::Renderer(Scene& scene, glm::ivec2 framebufferSize, RendererOptions options) {
    // Must come first: the sky painter compiles shaders and creates buffers while Impl is being
    // constructed.
    checkContext();
    impl_ = std::make_unique<Impl>(scene, glm::max(framebufferSize, glm::ivec2(1)), options);
}

// Deletes GL objects, so the context still has to be current here.
Renderer::~Renderer() {
    if (impl_)
        GpuResources::release(impl_->particleMesh);
}

void Renderer::setFramebufferSize(glm::ivec2 pixels) {
    // At least 1 × 1, so that a size of zero or less never reaches the viewport sums or the pixel
    // buffers.
    impl_->framebuffer = glm::max(pixels, glm::ivec2(1));
}

glm::ivec2 Renderer::framebufferSize() const {
    return impl_->framebuffer;
}

void Renderer::setDefaultView(glm::vec3 eye, glm::vec3 target, float fieldOfView) {
    impl_->defaultEye = eye;
    impl_->defaultTarget = target;
    impl_->defaultFov = fieldOfView;
}

void Renderer::render() {
    impl_->render();
}

bool Renderer::screenshot(const std::filesystem::path& file) {
    impl_->render();
    return impl_->writePng(file);
}

bool Renderer::saveFramebuffer(const std::filesystem::path& file) {
    return impl_->writePng(file);
}

std::vector<std::uint8_t> Renderer::readPixels() {
    return impl_->readPixels();
}

// The reference may point to the font this renderer owns, so it must not be kept beyond the
// renderer's life.
const TextMetrics& Renderer::textMetrics() const {
    return impl_->font ? static_cast<const TextMetrics&>(*impl_->font) : TextMetrics::estimate();
}

const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

const std::string& Renderer::lastError() const {
    return impl_->error;
}

}  // namespace engine
