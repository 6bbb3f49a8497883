/*
 * Draws a scene's cameras, particles and UI with OpenGL. Each render() gathers views and draw
 * items from cached component lists, does the pending image copies, then for each view that is due
 * culls, sorts, batches, uploads instances and draws, with the UI last. Batches point into the
 * sorted lists, those point into items, and items point into components, so a list must not change
 * once a later one refers to it. Off-screen views come before on-screen ones, so a material can
 * show an image drawn in the same frame.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <tuple>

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
#include "engine/render/mesh_instances.h"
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
    // Left as identity by collectViews(); drawView() fills it in, as the aspect ratio depends on
    // the size of the image drawn into.
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};
    CameraClear clear = CameraClear::Sky;
    glm::vec4 background{0.0f};
    std::uint32_t mask = 0xFFFFFFFFu;
    std::shared_ptr<RenderTarget> target;
    // Viewport as fractions of the image: x, y, width, height.
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    // These three serve the default view; a scene camera supplies its own projection through
    // projectionFor().
    float fieldOfView = 60.0f, nearPlane = 0.3f, farPlane = 1000.0f;
    bool simpleShading = false;
    // Null for the default view, so it has to be tested before use outside the depth sort.
    const Camera* camera = nullptr;
};

/// One placed copy of a mesh this frame: a MeshRenderer, or one instance of MeshInstances.
struct DrawItem {
    // Not owned: the component's shared_ptr keeps the material alive, so components must not swap
    // materials while a frame is being drawn.
    const Material* material;
    const std::shared_ptr<const Mesh>* mesh;  // owned by the component, alive all frame
    const GpuMesh* gpu;
    glm::mat4 model;
    glm::mat3 normalMatrix;
    glm::vec4 color;
    glm::vec3 position;  // the placement's origin: what transparent surfaces sort by
    glm::vec3 center;    // the sphere round the mesh, placed
    float radius;
    std::uint32_t layerBit;
    int queue;
    bool foreground;
};

/// An item seen by the view being drawn, with how it is drawn there.
struct Visible {
    // Squared distance from the eye to the item's origin; it orders items just as the true
    // distance would, without a square root.
    float distance2;
    const DrawItem* item;
    GLuint texture;
    unsigned features;
};

/// One instanced draw: consecutive instances of the view's instance buffer.
struct Batch {
    // Points at `count` neighbouring entries of solids, or at a single entry of rest or onTop.
    const Visible* first;
    int count;
    // Stays 0 until uploadInstances() gives the batch its place in the buffer.
    int firstInstance;
    float nearest2;
};

/// What each instance hands the mesh programs (MeshShaders' instance attributes).
struct GpuInstance {
    glm::mat4 model;
    glm::mat3 normalMatrix;
    glm::vec4 color;
};

/// The six planes of a view's frustum, inward-facing (a point p is inside when
/// dot(n, p) + d >= 0 for all).
struct Frustum {
    std::array<glm::vec4, 6> planes;

    // A point is inside when -w <= x <= w in clip space, and likewise for y and z, which gives
    // planes such as row 3 + row 0. glm stores columns, so the transpose makes the rows reachable
    // as m[i]. Dividing by the normal's length turns the plane equation into a distance in world
    // units, which seesSphere() needs to compare with a radius.
    explicit Frustum(const glm::mat4& viewProj) {
        const glm::mat4 m = glm::transpose(viewProj);
        planes = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
        for (glm::vec4& p : planes)
            p /= glm::length(glm::vec3(p));
    }
    // Rejects a sphere lying wholly behind one plane: 3 units outside with radius 2 gives -3 < -2
    // and is dropped, while radius 4 keeps it. Near a frustum corner a sphere outside the view can
    // still pass, which costs a draw but loses nothing.
    bool seesSphere(glm::vec3 center, float radius) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), center) + p.w < -radius)
                return false;
        return true;
    }
};

/// Beyond this many units from the eye a surface is lit at its corners: a few pixels tall,
/// it shows no difference for a fraction of the work.
constexpr float FAR_SHADING_DISTANCE = 30.0f;

/// Below this glossiness a highlight adds at most a twentieth of the sun's colour, at its
/// one brightest pixel: it is left out, and the surface is lit without per-pixel work.
constexpr float FAINTEST_SHOWN_GLOSS = 0.15f;

/// The components of one type in the scene, found again only when the scene's set of
/// components changed (stale entries resolve to null; inactive ones are kept and skipped).
template <class T>
class ComponentCache {
  public:
    const std::vector<Ref<T>>& get(const Scene& scene) {
        // The flag makes the first call search even if the scene's version is still 0, the value
        // version_ starts with.
        if (!valid_ || version_ != scene.componentSetVersion()) {
            all_ = scene.findComponents<T>(true);
            version_ = scene.componentSetVersion();
            valid_ = true;
        }
        return all_;
    }

  private:
    std::vector<Ref<T>> all_;
    std::uint64_t version_ = 0;
    bool valid_ = false;
};

/// The lighting of this frame.
struct Lighting {
    // Not quite unit length; collectLighting() normalizes it when no Light replaces it.
    glm::vec3 sunDirection{0.3f, -0.8f, 0.5f};
    glm::vec3 sunColor{1.0f};
    float sunIntensity = 1.0f;
    glm::vec3 ambient{0.45f, 0.47f, 0.5f};
    Sky sky;
    float fogDensity = 0.0f;
};

// Alpha has factors of its own so that off-screen images keep a sensible alpha: blending 0.5 over
// 1.0 gives 0.5 + 1.0 × 0.5 = 1.0, and Additive leaves the destination's alpha as it was. With one
// factor pair for all channels, the first case would give 0.75.
void applyBlend(BlendMode mode) {
    switch (mode) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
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

struct Renderer::Impl {
    Impl(Scene& s, glm::ivec2 size, const RendererOptions& options);
    ~Impl();

    void render();
    void copyPendingTargets();
    void collectViews();
    void collectItems();
    void addItem(const Material& material, const std::shared_ptr<const Mesh>& mesh, int layer,
                 int queue, bool foreground, const glm::mat4& model, glm::vec4 color);
    Lighting collectLighting();
    bool dueThisFrame(const View& v);
    void forgetCamerasGone();
    void drawView(const View& v, const Lighting& light);
    void sortVisible(const View& v);
    void planBatches();
    void uploadInstances();
    void drawSky(const View& v, const Lighting& light);
    void drawBatch(const Batch& batch);
    void drawParticles(const View& v);
    void bindInstances(int firstInstance);
    unsigned featuresFor(const DrawItem& item, float distance2, GLuint texture, bool simple) const;
    GLuint textureOf(const Material& m);
    std::vector<std::uint8_t> readPixels();
    bool writePng(const std::filesystem::path& file);

    Scene& scene;
    glm::ivec2 framebuffer;
    // Declared before `ui`, which receives the raw pointer; members are destroyed in reverse
    // order, so the font outlives the painter.
    std::unique_ptr<Font> font;
    GpuResources gpu;
    MeshShaders meshShaders;
    SkyPainter sky;
    std::unique_ptr<UiPainter> ui;
    GpuMesh particleMesh;
    std::vector<Vertex> particleVertices;
    std::vector<std::uint32_t> particleIndices;
    GLuint instanceBuffer = 0;
    glm::vec3 defaultEye{0.0f, 40.0f, -120.0f};
    glm::vec3 defaultTarget{0.0f};
    float defaultFov = 60.0f;
    const RenderTarget* drawingInto = nullptr;  // the target of the view being drawn
    unsigned viewFeatures = 0;                  // MeshShaders features of the whole view
    RenderStats stats;
    FrameRecord* recording = nullptr;  // the frame being recorded, if asked for
    std::string error;
    long frame = 0;
    /// When each camera with a renderInterval last drew.
    struct CameraPace {
        const Camera* camera;
        long lastDrawn;
    };
    std::vector<CameraPace> paces;

    // Found again only when the scene's components change.
    ComponentCache<Camera> cameras;
    ComponentCache<MeshRenderer> meshRenderers;
    ComponentCache<MeshInstances> meshInstances;
    ComponentCache<ParticleSystem> particleSystems;
    ComponentCache<RenderSettings> renderSettings;
    ComponentCache<Light> lights;
    // Kept from frame to frame so a frame allocates nothing once they have grown.
    std::vector<View> views, onscreenViews;
    // DrawItem addresses are kept by the lists below and also break sorting ties, so this must not
    // grow after collectItems() has run.
    std::vector<DrawItem> items;
    std::vector<Visible> normal, onTop, solids, rest;
    std::vector<Batch> batches;
    std::vector<GpuInstance> instances;
    std::vector<const std::shared_ptr<RenderTarget>*> copySources;
};

namespace {

// A font that cannot be opened is not fatal: the null result is passed to the UiPainter, and
// textMetrics() falls back to estimates.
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
    // epoxy reports the version as major × 10 + minor, so 3.3 is 33 and 4.6 is 46. The query
    // itself needs a current context, which is why the test above comes first.
    if (epoxy_gl_version() < 33 || !epoxy_is_desktop_gl())
        throw RenderError("the renderer needs OpenGL 3.3 core; this context offers version " +
                          std::to_string(epoxy_gl_version() / 10) + "." +
                          std::to_string(epoxy_gl_version() % 10));
}

}  // namespace

Renderer::Impl::Impl(Scene& s, glm::ivec2 size, const RendererOptions& options)
    : scene(s), framebuffer(size), font(openFont(options)) {
    ui = std::make_unique<UiPainter>(font.get());
    glGenBuffers(1, &instanceBuffer);
}

// Deletes GL objects, so the context they belong to must still be current when the renderer is
// destroyed.
Renderer::Impl::~Impl() {
    GpuResources::release(particleMesh);
    glDeleteBuffers(1, &instanceBuffer);
}

// Rebuilds `views` as off-screen cameras by depth, then on-screen cameras by depth. If no camera
// draws on screen, the default view stands in, even when off-screen cameras exist.
void Renderer::Impl::collectViews() {
    views.clear();
    onscreenViews.clear();
    for (const Ref<Camera>& c : cameras.get(scene)) {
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
        v.simpleShading = c->simpleShading;
        (v.target ? views : onscreenViews).push_back(v);
    }
    // Insertion sorts: stable, and no buffer to allocate for a handful of cameras.
    auto byDepth = [](std::vector<View>& list) {
        // Swaps only on a strictly smaller depth, so cameras of equal depth keep the scene's
        // order: depths 0, 2, 1 become 0, 1, 2.
        for (std::size_t i = 1; i < list.size(); ++i)
            for (std::size_t j = i; j > 0 && list[j].camera->depth < list[j - 1].camera->depth; --j)
                std::swap(list[j], list[j - 1]);
    };
    // Sorting reads camera->depth, so it must be done before the default view, whose camera is
    // null, is added.
    byDepth(views);
    byDepth(onscreenViews);
    if (onscreenViews.empty()) {
        View v;
        v.eye = defaultEye;
        // With eye and target in the same place there is no direction to look in, so +z is used.
        glm::vec3 forward = defaultTarget - defaultEye;
        if (glm::length(forward) < 1e-6f)
            forward = {0, 0, 1};
        // The same left-handed look as a camera: +z towards the target, y up.
        const glm::mat4 world =
            glm::translate(glm::mat4(1.0f), defaultEye) * glm::mat4_cast(lookRotation(forward));
        v.view = glm::inverse(world);
        v.fieldOfView = defaultFov;
        onscreenViews.push_back(v);
    }
    views.insert(views.end(), onscreenViews.begin(), onscreenViews.end());
}

// Turns one placement into a DrawItem with its world-space bounding sphere and normal matrix. The
// item stores the address of `mesh`, so callers must pass the component's own shared_ptr and not a
// temporary.
void Renderer::Impl::addItem(const Material& material, const std::shared_ptr<const Mesh>& mesh,
                             int layer, int queue, bool foreground, const glm::mat4& model,
                             glm::vec4 color) {
    // The item keeps this entry's address for the whole frame, so cached meshes must not be
    // dropped until the views are drawn; render() prunes before it collects.
    const GpuMesh& g = gpu.mesh(mesh);
    if (g.indexCount == 0)
        return;
    // The columns' lengths are the scales along each axis, and the largest one is applied to the
    // bounding sphere: a mesh scaled by (1, 3, 2) gets three times its radius, so a stretched
    // object is not culled too early.
    const float scale = std::sqrt(std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                                            glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                                            glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))}));
    const bool last = foreground || material.shader == Material::SHADER_RENDER_ON_TOP;
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale, where
    // the model matrix would tilt them. Masking the layer with 31 keeps the shift within the 32
    // bits, so layer 32 lands on bit 0.
    items.push_back(
        DrawItem{&material, &mesh, &g, model, glm::inverseTranspose(glm::mat3(model)), color,
                 glm::vec3(model[3]), glm::vec3(model * glm::vec4(g.boundsCenter, 1.0f)),
                 g.boundsRadius * scale, 1u << (static_cast<unsigned>(layer) & 31u), queue, last});
}

void Renderer::Impl::collectItems() {
    items.clear();
    for (const Ref<MeshRenderer>& r : meshRenderers.get(scene)) {
        if (!r || !r->isActiveAndEnabled() || !r->mesh || !r->material || r->mesh->indices.empty())
            continue;
        addItem(*r->material, r->mesh, r->layer, r->effectiveQueue(), r->foreground,
                r->transform().localToWorldMatrix(), r->material->color);
    }
    for (const Ref<MeshInstances>& r : meshInstances.get(scene)) {
        if (!r || !r->isActiveAndEnabled() || !r->mesh || !r->material || r->mesh->indices.empty())
            continue;
        // Worked out once for the whole group; each copy is then placed by parent × placement,
        // which applies the copy's own placement first.
        const glm::mat4 parent = r->transform().localToWorldMatrix();
        for (const MeshInstances::Instance& i : r->instances)
            addItem(*r->material, r->mesh, r->layer, r->material->renderQueue, false,
                    parent * i.placement, r->material->color * i.color);
    }
}

// Takes the first RenderSettings on an active object and then a sun. If that component is itself
// disabled, the defaults of Lighting stand and later ones are not looked at.
Lighting Renderer::Impl::collectLighting() {
    Lighting l;
    Ref<RenderSettings> settings;
    for (const Ref<RenderSettings>& candidate : renderSettings.get(scene))
        if (candidate && candidate->object().activeInHierarchy()) {
            settings = candidate;
            break;
        }
    Ref<Light> sun;
    if (settings && settings->enabled()) {
        l.ambient = settings->ambientColor;
        l.sky = settings->activeSky();
        l.fogDensity = settings->fogDensity;
        sun = settings->sun;
    }
    // A sun that is named but switched off, like one not named, gives way to the first enabled
    // Light in the scene's order.
    if (!sun || !sun->isActiveAndEnabled()) {
        sun = {};
        for (const Ref<Light>& candidate : lights.get(scene))
            if (candidate && candidate->isActiveAndEnabled()) {
                sun = candidate;
                break;
            }
    }
    if (sun) {
        l.sunDirection = sun->direction();
        l.sunColor = sun->color;
        // A negative intensity would subtract light, so it counts as 0.
        l.sunIntensity = std::max(0.0f, sun->intensity);
    } else {
        // Without a Light the scene is still lit, by the default white sun at intensity 1; the
        // shaders expect a unit vector.
        l.sunDirection = glm::normalize(l.sunDirection);
    }
    return l;
}

// Needs this frame's views and items to find its sources, and must finish before a view draws, or
// a copy would hold the new picture instead of the last one.
void Renderer::Impl::copyPendingTargets() {
    // The images cameras draw into and the ones materials show: only these are ever copied.
    copySources.clear();
    // Keeps the address of the caller's shared_ptr, which avoids touching reference counts. It
    // points into views and materials, so neither may change until the loop below is done. A
    // target seen twice is noted once.
    auto note = [this](const std::shared_ptr<RenderTarget>& t) {
        const auto same = [&t](const std::shared_ptr<RenderTarget>* seen) { return *seen == t; };
        if (t && std::none_of(copySources.begin(), copySources.end(), same))
            copySources.push_back(&t);
    };
    for (const View& v : views)
        note(v.target);
    for (const DrawItem& item : items)
        note(item.material->renderTexture);
    for (const std::shared_ptr<RenderTarget>* source : copySources) {
        // Taking the list empties it, so a request is served once. The entries are weak: a
        // destination destroyed in the meantime is skipped.
        const std::vector<std::weak_ptr<RenderTarget>> pending = (*source)->takePendingCopies();
        if (pending.empty())
            continue;
        const GpuTarget& from = gpu.target(*source);
        for (const std::weak_ptr<RenderTarget>& weak : pending) {
            const std::shared_ptr<RenderTarget> dest = weak.lock();
            if (!dest || dest == *source)
                continue;
            const GpuTarget& to = gpu.target(dest);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, from.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.fbo);
            glBlitFramebuffer(0, 0, from.width, from.height, 0, 0, to.width, to.height,
                              GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }
    }
    // Leaves neither image of the last copy bound as the read or draw framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Impl::drawSky(const View& v, const Lighting& light) {
    stats.drawCalls +=
        sky.paint(v.projection, v.view, light.sky, light.sunDirection, light.sunIntensity);
}

// A material showing the image now being drawn falls back to its mainTexture, or to none, because
// OpenGL leaves reading from an image while rendering into it undefined. The result 0 means no
// texture, and featuresFor() then leaves TEXTURE out.
GLuint Renderer::Impl::textureOf(const Material& m) {
    if (m.renderTexture && m.renderTexture.get() != drawingInto)
        return gpu.target(m.renderTexture).color;
    if (m.mainTexture)
        return gpu.texture(m.mainTexture);
    return 0;
}

// Chooses the cheapest program that still shows what matters. Distance counts from the near side
// of the sphere: at 50 units with radius 5 it is 45, beyond 30, so light is worked out at the
// corners; with radius 25 it is 25 and the other tests decide.
unsigned Renderer::Impl::featuresFor(const DrawItem& item, float distance2, GLuint texture,
                                     bool simple) const {
    const Material& m = *item.material;
    unsigned features = viewFeatures;
    if (texture != 0)
        features |= MeshShaders::TEXTURE;
    // Unlit surfaces keep just fog and texture.
    if (m.shader == Material::SHADER_UNLIT)
        return features;
    features |= MeshShaders::LIT;
    const bool glossy = m.glossiness >= FAINTEST_SHOWN_GLOSS;
    const float far = std::max(0.0f, std::sqrt(distance2) - item.radius);
    // Per-pixel light only where it shows: a double-sided face lights its back per pixel.
    const bool cornersSuffice =
        simple || far > FAR_SHADING_DISTANCE || (item.gpu->faceted && !glossy && !m.doubleSided);
    // Corner lighting is tested first, so a glossy surface that is far away, or seen by a view
    // with simple shading, loses its highlight.
    if (cornersSuffice)
        features |= MeshShaders::VERTEX_LIT;
    else if (glossy)
        features |= MeshShaders::SPECULAR;
    return features;
}

// Records the frame when it answers yes, so ask once per view and frame. With renderInterval 3 and
// a first draw on frame 10, frames 11 and 12 give differences of 1 and 2 and are skipped, and
// frame 13 draws. On-screen views are always due.
bool Renderer::Impl::dueThisFrame(const View& v) {
    // A camera drawing every few frames draws on the first frame it is seen, then every
    // renderInterval frames after that.
    if (!v.target || !v.camera || v.camera->renderInterval <= 1)
        return true;
    for (CameraPace& pace : paces) {
        if (pace.camera != v.camera)
            continue;
        if (frame - pace.lastDrawn < v.camera->renderInterval)
            return false;
        pace.lastDrawn = frame;
        return true;
    }
    paces.push_back({v.camera, frame});
    return true;
}

// Runs after collectViews() and before dueThisFrame(). Dropping old entries also keeps a new
// camera that happens to get a destroyed one's address from inheriting its pace.
void Renderer::Impl::forgetCamerasGone() {
    // A camera not drawing now (gone, or switched off) starts afresh when it is back.
    std::erase_if(paces, [this](const CameraPace& pace) {
        return std::none_of(views.begin(), views.end(),
                            [&pace](const View& v) { return v.camera == pace.camera; });
    });
}

// Culls the items for one view and sorts the rest into `normal` and `onTop`. It reads
// v.projection, drawingInto and viewFeatures, so drawView() must set all three first.
void Renderer::Impl::sortVisible(const View& v) {
    normal.clear();
    onTop.clear();
    const Frustum frustum(v.projection * v.view);
    for (const DrawItem& item : items) {
        if ((v.mask & item.layerBit) == 0 || !frustum.seesSphere(item.center, item.radius))
            continue;
        const glm::vec3 d = item.position - v.eye;
        const float distance2 = glm::dot(d, d);
        const GLuint texture = textureOf(*item.material);
        const Visible seen{distance2, &item, texture,
                           featuresFor(item, distance2, texture, v.simpleShading)};
        (item.foreground ? onTop : normal).push_back(seen);
    }
    // Opaque queues nearest first (less overdraw), transparent ones farthest first; ties
    // keep the scene's order.
    auto order = [](const Visible& a, const Visible& b) {
        if (a.item->queue != b.item->queue)
            return a.item->queue < b.item->queue;
        if (a.distance2 != b.distance2)
            return a.item->queue > RenderQueue::TRANSPARENT_MIN ? a.distance2 > b.distance2
                                                                : a.distance2 < b.distance2;
        // Items lie in one vector, so comparing addresses compares the order they were collected
        // in. std::sort is not stable, and without this rule surfaces at equal distance could
        // change places between frames.
        return a.item < b.item;
    };
    std::sort(normal.begin(), normal.end(), order);
    std::sort(onTop.begin(), onTop.end(), order);
}

namespace {

/// Items one instanced draw can carry together: the same mesh, program, texture and faces.
auto batchKey(const Visible& v) {
    const Material& m = *v.item->material;
    // Gloss is part of the key because drawBatch() sets it once for the whole batch; it is clamped
    // the same way there, so 1.0 and 1.5 go together. Placement and colour are left out, as each
    // instance brings its own.
    return std::make_tuple(v.item->queue, v.item->gpu, v.features, v.texture, m.doubleSided,
                           std::clamp(m.glossiness, 0.0f, 1.0f));
}

/// Hides what lies behind it and writes depth: such a surface looks the same drawn in any
/// order before the sky. An alpha-blended surface at full alpha counts (racers' clothing is
/// set up to fade, and is whole until it does).
bool coversWhatIsBehind(const Visible& v) {
    const Material& m = *v.item->material;
    // The sky is painted after these surfaces and goes by depth, so it would cover one that left
    // no depth behind.
    if (!m.depthWrite())
        return false;
    switch (m.effectiveBlend()) {
        case BlendMode::Opaque:
            // An opaque surface placed in a queue above TRANSPARENT_MIN keeps its back-to-front
            // turn among the blended ones.
            return v.item->queue <= RenderQueue::TRANSPARENT_MIN;
        case BlendMode::Alpha:
            // At alpha 1 blending gives source × 1 + destination × 0, the same as replacing. A
            // texture may bring lower alpha of its own, so textured surfaces do not qualify.
            return v.item->color.a >= 1.0f && v.texture == 0 && v.item->gpu->opaqueColours;
        case BlendMode::Additive:
            return false;
    }
    return false;
}

}  // namespace

// Lays out `batches` as solids, then rest, then onTop; drawView() finds the boundaries from the
// list sizes, so this order must hold. The three lists must stay unchanged afterwards, since
// batches point into them.
void Renderer::Impl::planBatches() {
    // Opaque surfaces that write depth can go in any order: they go together by what they
    // share, each batch at the place of its nearest instance. The rest keep their order.
    solids.clear();
    rest.clear();
    for (const Visible& v : normal)
        (coversWhatIsBehind(v) ? solids : rest).push_back(v);
    // Brings equal keys together and puts the nearest item of each group first. The key contains a
    // mesh address, so the order between groups means nothing yet; the sort of the batches below
    // settles it.
    std::sort(solids.begin(), solids.end(), [](const Visible& a, const Visible& b) {
        const auto ka = batchKey(a), kb = batchKey(b);
        if (ka != kb)
            return ka < kb;
        return a.distance2 != b.distance2 ? a.distance2 < b.distance2 : a.item < b.item;
    });
    batches.clear();
    // Each run of equal keys becomes one batch: keys A, A, B give a batch of two and a batch of
    // one. solids[i] is the run's nearest item, so its distance stands for the batch.
    for (std::size_t i = 0; i < solids.size();) {
        std::size_t j = i + 1;
        while (j < solids.size() && batchKey(solids[j]) == batchKey(solids[i]))
            ++j;
        batches.push_back({&solids[i], static_cast<int>(j - i), 0, solids[i].distance2});
        i = j;
    }
    std::sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
        if (a.first->item->queue != b.first->item->queue)
            return a.first->item->queue < b.first->item->queue;
        return a.nearest2 != b.nearest2 ? a.nearest2 < b.nearest2 : a.first < b.first;
    });
    // One batch per item: merging neighbours of the same look is not attempted here, and the
    // sorted order carries over unchanged.
    for (const Visible& v : rest)
        batches.push_back({&v, 1, 0, v.distance2});
    for (const Visible& v : onTop)
        batches.push_back({&v, 1, 0, v.distance2});
}

// Fills the buffer batch after batch and notes where each starts. With instance 0 taken, batches
// of 3 and 2 start at 1 and 4. It must run after planBatches() and before the first drawBatch() of
// the view.
void Renderer::Impl::uploadInstances() {
    // Instance 0 is the identity, for geometry already in world space (particles).
    instances.clear();
    instances.push_back({glm::mat4(1.0f), glm::mat3(1.0f), glm::vec4(1.0f)});
    for (Batch& b : batches) {
        b.firstInstance = static_cast<int>(instances.size());
        for (int k = 0; k < b.count; ++k) {
            const DrawItem& item = *b.first[k].item;
            instances.push_back({item.model, item.normalMatrix, item.color});
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const auto bytes = static_cast<GLsizeiptr>(instances.size() * sizeof(GpuInstance));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // a fresh store, no wait
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances.data());
}

// The attribute pointers are stored in the bound vertex array, so bind the mesh's vao before
// calling this.
void Renderer::Impl::bindInstances(int firstInstance) {
    // GL 3.3 has no base instance: the instance attributes point at the batch's first one.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(GpuInstance));
    // Byte offset of the batch's first instance. With glm's usual packing an instance is 64 + 36 +
    // 16 = 116 bytes, so instance 4 starts at byte 464.
    const std::size_t base = static_cast<std::size_t>(firstInstance) * sizeof(GpuInstance);
    auto attribute = [&](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offset));
        // Divisor 1 moves the attribute on once per instance instead of once per vertex.
        glVertexAttribDivisor(location, 1);
    };
    // A matrix attribute takes one location per column, so the placement fills 4 to 7 and the
    // normals' matrix 8 to 10.
    for (GLuint c = 0; c < 4; ++c)
        attribute(MeshShaders::INSTANCE_MODEL_LOCATION + c, 4,
                  offsetof(GpuInstance, model) + c * sizeof(glm::vec4));
    for (GLuint c = 0; c < 3; ++c)
        attribute(MeshShaders::INSTANCE_NORMAL_LOCATION + c, 3,
                  offsetof(GpuInstance, normalMatrix) + c * sizeof(glm::vec3));
    attribute(MeshShaders::INSTANCE_TINT_LOCATION, 4, offsetof(GpuInstance, color));
}

// Takes its state from the batch's first item, which stands for the others. Blending, depth writes
// and culling are set each time because the previous batch or the particles may have left them
// different.
void Renderer::Impl::drawBatch(const Batch& batch) {
    const Visible& first = *batch.first;
    const Material& m = *first.item->material;
    const GpuMesh& mesh = *first.item->gpu;
    applyBlend(m.effectiveBlend());
    glDepthMask(m.depthWrite() ? GL_TRUE : GL_FALSE);
    if (m.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    // Binds the program, so it has to come before the uniform is set and the draw is issued.
    GlProgram& program = meshShaders.use(first.features);
    program.set("uGloss", std::clamp(m.glossiness, 0.0f, 1.0f));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, first.texture);
    glBindVertexArray(mesh.vao);
    bindInstances(batch.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, batch.count);
    ++stats.drawCalls;
    stats.triangles += mesh.indexCount / 3 * batch.count;
    stats.instances += batch.count;
    if (recording) {
        // drawView() has already pushed its view, so the last index is the current one. The colour
        // recorded is the material's, without the instances' tints.
        FrameRecord::Draw d{
            static_cast<int>(recording->views.size()) - 1, *first.item->mesh, {}, m.color};
        for (int k = 0; k < batch.count; ++k)
            d.models.push_back(batch.first[k].item->model);
        recording->draws.push_back(std::move(d));
    }
}

// Builds one quad per particle in world space, each turned towards this view's eye, so the
// geometry is made again for each view. Systems share particleMesh, so each is drawn before the
// next one is uploaded.
void Renderer::Impl::drawParticles(const View& v) {
    for (const Ref<ParticleSystem>& ps : particleSystems.get(scene)) {
        if (!ps || !ps->isActiveAndEnabled() || ps->particles().empty())
            continue;
        particleVertices.clear();
        particleIndices.clear();
        const glm::vec4 tint = ps->material ? ps->material->color : glm::vec4(1.0f);
        const glm::vec4 head = ps->color * tint;
        // Same colour at alpha 0, so the streak fades out towards its tail.
        const glm::vec4 tail{head.r, head.g, head.b, 0.0f};
        const float halfWidth = ps->streakWidth * 0.5f;
        for (const ParticleSystem::Particle& p : ps->particles()) {
            // At 18 units a second and a streakTime of 0.03 the streak is 0.54 units long.
            const glm::vec3 trail = p.velocity * ps->streakTime;
            // The cross product is at right angles to both the flight and the line to the eye,
            // which shows the streak's full width to the viewer. It vanishes when a particle
            // stands still or flies straight along that line, so a fixed sideways vector replaces
            // it instead of dividing by nearly zero.
            glm::vec3 side = glm::cross(p.velocity, v.eye - p.position);
            const float len = glm::length(side);
            side = len > 1e-6f ? side * (halfWidth / len) : glm::vec3(halfWidth, 0.0f, 0.0f);
            // Four vertices per particle, so the second one starts at 4 and its triangles are 4,
            // 5, 6 and 4, 6, 7.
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
        // Streaks are still hidden by nearer surfaces through the depth test, but do not hide one
        // another, as they are not sorted.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        GlProgram& program = meshShaders.use(viewFeatures);
        program.set("uGloss", 0.0f);
        glBindVertexArray(particleMesh.vao);
        bindInstances(0);
        glDrawElementsInstanced(GL_TRIANGLES, particleMesh.indexCount, GL_UNSIGNED_INT, nullptr, 1);
        ++stats.drawCalls;
        stats.particles += static_cast<int>(ps->particles().size());
    }
}

// Draws one view from binding its image to its foreground. It works on a copy of the view because
// the projection is known only once the image's size is.
void Renderer::Impl::drawView(const View& given, const Lighting& light) {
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
    // A rect of (0.5, 0, 0.5, 1) on 1280 × 720 pixels gives x 640 and width 640. Width and height
    // are at least 1, so the aspect ratio below never divides by zero.
    const glm::ivec4 vp{
        static_cast<int>(std::lround(r.x * static_cast<float>(size.x))),
        static_cast<int>(std::lround(r.y * static_cast<float>(size.y))),
        std::max(1, static_cast<int>(std::lround(r.z * static_cast<float>(size.x)))),
        std::max(1, static_cast<int>(std::lround(r.w * static_cast<float>(size.y))))};
    const float aspect = static_cast<float>(vp.z) / static_cast<float>(vp.w);
    v.projection = v.camera ? v.camera->projectionFor(aspect)
                            : glm::perspectiveLH_NO(glm::radians(v.fieldOfView), aspect,
                                                    v.nearPlane, v.farPlane);
    if (recording)
        recording->views.push_back(
            {size, v.target != nullptr, vp, v.projection * v.view,
             v.target && v.camera ? std::max(1, v.camera->renderInterval) : 1});
    glViewport(vp.x, vp.y, vp.z, vp.w);
    // glClear ignores the viewport but obeys the scissor box; without it one camera's clear would
    // wipe the pictures beside it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.z, vp.w);
    // Clearing depth has no effect while depth writes are off, as an earlier draw may have left
    // them.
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

    // Set before sortVisible(), as featuresFor() starts from it; drawParticles() uses it alone, so
    // streaks get fog but no light or texture.
    viewFeatures = light.fogDensity > 0.0f ? MeshShaders::FOG : 0u;
    sortVisible(v);
    planBatches();
    uploadInstances();

    glEnable(GL_DEPTH_TEST);
    // Letting equal depths pass allows something drawn exactly at the far plane to show where the
    // depth buffer still holds its cleared value of 1.
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // our meshes' front faces run clockwise on screen (left-handed world)
    glCullFace(GL_BACK);
    MeshShaders::ViewUniforms uniforms;
    uniforms.viewProj = v.projection * v.view;
    uniforms.eye = v.eye;
    uniforms.sunDirection = light.sunDirection;
    // The shaders know no separate intensity, so it is multiplied in here.
    uniforms.sunColor = light.sunColor * light.sunIntensity;
    uniforms.ambient = light.ambient;
    uniforms.fogColor = light.sky.horizonColor;
    uniforms.fogDensity = light.fogDensity;
    meshShaders.beginView(uniforms);

    // Opaque surfaces that write depth go first, then the sky only where they left the far
    // plane showing (software GL drops covered pixels before shading them), then everything
    // else in queue order, the particles before the queues above TRANSPARENT, and the
    // foreground over a cleared depth buffer.
    const std::size_t restStart = batches.size() - rest.size() - onTop.size();
    const std::size_t onTopStart = batches.size() - onTop.size();
    for (std::size_t i = 0; i < restStart; ++i)
        drawBatch(batches[i]);
    // Blended surfaces mix with what is already there, so the sky must be in place before them.
    if (v.clear == CameraClear::Sky)
        drawSky(v, light);
    // Makes sure the particles are drawn once. With batches in queues 2450, 3000 and 4000 they go
    // between the last two; with none above 3000 they follow the loop.
    bool particlesDrawn = false;
    for (std::size_t i = restStart; i < onTopStart; ++i) {
        if (!particlesDrawn && batches[i].first->item->queue > RenderQueue::TRANSPARENT) {
            drawParticles(v);
            particlesDrawn = true;
        }
        drawBatch(batches[i]);
    }
    if (!particlesDrawn)
        drawParticles(v);
    if (onTopStart < batches.size()) {
        // The particles or a blended batch may have switched depth writes off, and the clear below
        // would then do nothing.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        for (std::size_t i = onTopStart; i < batches.size(); ++i)
            drawBatch(batches[i]);
    }
    // The scissor test would otherwise clip the UI drawn next, and the image copies at the start
    // of the next frame.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    drawingInto = nullptr;
    ++stats.cameras;
}

// Runs one frame in a fixed order: views, items, copies, lighting, drawing, UI. Statistics start
// again from zero each time.
void Renderer::Impl::render() {
    stats = {};
    // Frames count from 1, so pruning happens on 120, 240 and so on, before items take pointers to
    // cached meshes.
    if (++frame % 120 == 0)
        gpu.prune();
    collectViews();
    forgetCamerasGone();
    collectItems();
    copyPendingTargets();
    const Lighting light = collectLighting();
    for (const View& v : views)
        if (dueThisFrame(v))
            drawView(v, light);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    stats.uiQuads = ui->paint(scene, framebuffer);
    stats.drawCalls += ui->drawCalls();
    glDisable(GL_BLEND);
    if (recording) {
        ui->appendLastTriangles(recording->uiPositions, recording->uiColors);
        // A recording covers one frame; dropping the pointer leaves the caller's record alone from
        // here on.
        recording = nullptr;
    }
}

std::vector<std::uint8_t> Renderer::Impl::readPixels() {
    const int w = framebuffer.x, h = framebuffer.y;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                       4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // OpenGL returns the bottom row first, while pictures start at the top: with 3 rows, output
    // row 0 is read from row 2.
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
    // A script's "shots/finish.png" makes its folder, as a person saving a picture expects.
    std::error_code ignored;
    // A failure to make the folder is not reported here; the write below then fails and sets the
    // error.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ignored);
    if (stbi_write_png(file.c_str(), framebuffer.x, framebuffer.y, 3, rgb.data(),
                       framebuffer.x * 3) == 0) {
        error = "cannot write the screenshot " + file.string();
        return false;
    }
    error.clear();
    return true;
}

Renderer::Renderer(Scene& scene, glm::ivec2 framebufferSize, RendererOptions options) {
    checkContext();
    // Built after checkContext(), since the constructor makes GL calls. A size of 0 is raised to 1
    // pixel.
    impl_ = std::make_unique<Impl>(scene, glm::max(framebufferSize, glm::ivec2(1)), options);
}

Renderer::~Renderer() = default;

void Renderer::setFramebufferSize(glm::ivec2 pixels) {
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

// Draws a whole new frame first, so it advances the frame count that paces cameras and uses up a
// recording that was asked for.
bool Renderer::screenshot(const std::filesystem::path& file) {
    impl_->render();
    return impl_->writePng(file);
}

// Saves what the framebuffer holds without drawing, so call it after render() and before the
// window swaps its buffers.
bool Renderer::saveFramebuffer(const std::filesystem::path& file) {
    return impl_->writePng(file);
}

std::vector<std::uint8_t> Renderer::readPixels() {
    return impl_->readPixels();
}

// Empties the record at once and keeps its address, so it must stay alive until the next render()
// has returned.
void Renderer::recordNextFrame(FrameRecord& record) {
    record = {};
    impl_->recording = &record;
}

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
