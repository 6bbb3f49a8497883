#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <epoxy/gl.h>

#include "engine/render/mesh.h"
#include "engine/render/render_target.h"
#include "engine/render/texture.h"

namespace engine {

/// A mesh on the GPU: vertex array with the Vertex layout (0 position, 1 normal, 2 uv,
/// 3 colour) and its triangles.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    std::uint64_t version = 0;
    /// The sphere round every vertex, in the mesh's own space (for culling).
    glm::vec3 boundsCenter{0.0f};
    float boundsRadius = 0.0f;
    /// Each triangle's corners share one normal: lighting its corners lights every pixel
    /// of it the same.
    bool faceted = false;
    /// Every vertex colour has alpha 1.
    bool opaqueColours = true;
};

/// An off-screen target on the GPU: colour texture, depth renderbuffer, framebuffer.
struct GpuTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    std::uint64_t version = 0;
};

/// The GPU copies of the scene's meshes, textures and render targets (renderer internal).
/// Each is made on first use, remade when its source's version changes, and freed once the
/// source is gone (prune). Needs the GL context current for its whole life.
class GpuResources {
  public:
    GpuResources() = default;
    ~GpuResources();
    GpuResources(const GpuResources&) = delete;
    GpuResources& operator=(const GpuResources&) = delete;

    const GpuMesh& mesh(const std::shared_ptr<const Mesh>& source);
    GLuint texture(const std::shared_ptr<const Texture>& source);
    const GpuTarget& target(const std::shared_ptr<const RenderTarget>& source);
    /// Frees what belongs to sources that no longer exist.
    void prune();

    /// Fills a vertex array for `vertices` and `indices` (also used for streamed geometry).
    static void upload(GpuMesh& gpu, const Vertex* vertices, std::size_t vertexCount,
                       const std::uint32_t* indices, std::size_t indexCount, GLenum usage);
    static void release(GpuMesh& gpu);

  private:
    template <class T, class G>
    struct Entry {
        std::weak_ptr<const T> source;
        G gpu;
    };
    struct GpuTexture {
        GLuint id = 0;
        std::uint64_t version = 0;
    };
    static void release(GpuTexture& t);
    static void release(GpuTarget& t);
    static void build(GpuTarget& gpu, const RenderTarget& source);

    std::unordered_map<const Mesh*, Entry<Mesh, GpuMesh>> meshes_;
    std::unordered_map<const Texture*, Entry<Texture, GpuTexture>> textures_;
    std::unordered_map<const RenderTarget*, Entry<RenderTarget, GpuTarget>> targets_;
};

}  // namespace engine
