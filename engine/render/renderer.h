#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/render_error.h"

namespace engine {

class Mesh;
class Scene;
class TextMetrics;

/// What the renderer is started with.
struct RendererOptions {
    /// The UI font (a missing font is logged to stderr and texts are left out).
    std::filesystem::path fontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    int fontFace = 0;
};

/// Figures of the last frame drawn.
struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    /// Meshes drawn (an instanced draw counts each of its copies).
    int instances = 0;
    int cameras = 0;
    int uiQuads = 0;
    int particles = 0;
};

/// One frame's draws as plain data, so the same frame can be drawn without the engine (the
/// benchmarks hold the renderer against a bare GL program drawing exactly these).
struct FrameRecord {
    struct View {
        glm::ivec2 targetSize{0};  ///< pixels of the image drawn into
        bool offscreen = false;    ///< into a render target, else onto the screen
        glm::ivec4 viewport{0};
        glm::mat4 viewProj{1.0f};
        int interval = 1;  ///< drawn every this many frames
    };
    struct Draw {
        int view = 0;
        std::shared_ptr<const Mesh> mesh;
        std::vector<glm::mat4> models;  ///< one per instance
        glm::vec4 color{1.0f};
    };
    std::vector<View> views;
    std::vector<Draw> draws;
    /// The UI's triangles: window pixels from the bottom-left and colours, three per triangle.
    std::vector<glm::vec2> uiPositions;
    std::vector<glm::vec4> uiColors;
};

/// Draws a Scene with OpenGL 3.3 core: every camera (off-screen ones first, then the screen
/// ones by depth; a default view when the scene has none; a camera with a renderInterval
/// only on its frames), each clearing to the sky and drawing what its frustum holds of the
/// MeshRenderers and MeshInstances by render queue (copies of one mesh and look batched into
/// one instanced draw), particles, and then every UI canvas on top
/// (images as coloured rectangles, texts through a glyph atlas of the UI font). It only reads
/// the scene, except that it hands its font metrics to the canvases so texts measure what it
/// draws. Needs the app's GL context current on this thread for its whole life (the app owns
/// the context and the window); a headless run makes no Renderer at all.
class Renderer {
  public:
    /// Throws RenderError when the context is not OpenGL 3.3 core capable or a shader fails.
    Renderer(Scene& scene, glm::ivec2 framebufferSize, RendererOptions options = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Size of the default framebuffer in pixels (the window's drawable size).
    void setFramebufferSize(glm::ivec2 pixels);
    glm::ivec2 framebufferSize() const;
    /// Where to look from when the scene has no screen camera.
    void setDefaultView(glm::vec3 eye, glm::vec3 target, float fieldOfView = 60.0f);

    /// Draws one frame into the default framebuffer (the app swaps buffers afterwards).
    void render();
    /// Draws a frame of the scene as it is now and saves it as a PNG (top row first). False,
    /// with lastError() saying why, when the file cannot be written.
    bool screenshot(const std::filesystem::path& file);
    /// Saves what the default framebuffer holds now (call after render(), before the swap).
    bool saveFramebuffer(const std::filesystem::path& file);
    /// The default framebuffer's pixels, RGBA, top row first (width × height × 4 bytes).
    std::vector<std::uint8_t> readPixels();

    /// Fills `record` with what the next frame draws (then stops recording).
    void recordNextFrame(FrameRecord& record);

    /// The UI font's metrics (the built-in estimate when no font could be read).
    const TextMetrics& textMetrics() const;
    const RenderStats& stats() const;
    const std::string& lastError() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
