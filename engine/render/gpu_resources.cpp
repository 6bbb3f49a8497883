/*
 * Keeps GPU copies of meshes, textures and render targets in three maps keyed by the source's
 * address. Each lookup goes through freshEntry, which replaces an entry whose source has died, and
 * then uploads again if the entry is new or its version differs from the source's. The entries
 * hold weak pointers, so this cache does not keep a source alive; prune() frees the GL objects of
 * dead ones. Lookups change GL bindings, so callers should bind what they draw with afterwards.
 */
#include "engine/render/gpu_resources.h"

#include <algorithm>
#include <cstddef>

#include <glm/geometric.hpp>

#include "engine/render/render_error.h"

namespace engine {

namespace {

/// An entry whose source was freed (maybe with a new object at the same address) is stale.
template <class Map, class Ptr, class Release>
auto& freshEntry(Map& map, const Ptr& source, bool& made, Release release) {
    auto it = map.find(source.get());
    made = false;
    if (it != map.end() && it->second.source.expired()) {
        // The GL objects go first: erasing the entry would drop their names without freeing them.
        release(it->second.gpu);
        map.erase(it);
        it = map.end();
    }
    if (it == map.end()) {
        // A new entry starts at version 0, which a source's own version might equal, so `made`
        // tells the caller to fill it regardless of versions.
        it = map.emplace(source.get(), typename Map::mapped_type{source, {}}).first;
        made = true;
    }
    return it->second;
}

// Compares normals exactly, so corners that differ by rounding count as smooth. A trailing
// incomplete triangle is ignored: with 7 indices the loop checks those starting at 0 and 3 and
// stops at 6. A mesh without triangles counts as faceted.
bool isFaceted(const Mesh& mesh) {
    const auto& v = mesh.vertices;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::vec3 n = v[mesh.indices[i]].normal;
        if (v[mesh.indices[i + 1]].normal != n || v[mesh.indices[i + 2]].normal != n)
            return false;
    }
    return true;
}

}  // namespace

GpuResources::~GpuResources() {
    for (auto& [_, e] : meshes_)
        release(e.gpu);
    for (auto& [_, e] : textures_)
        release(e.gpu);
    for (auto& [_, e] : targets_)
        release(e.gpu);
}

void GpuResources::upload(GpuMesh& gpu, const Vertex* vertices, std::size_t vertexCount,
                          const std::uint32_t* indices, std::size_t indexCount, GLenum usage) {
    // The first upload creates the buffers and records the attribute layout in the vertex array;
    // later ones only replace the contents, so the same GpuMesh can be refilled with any number of
    // vertices.
    if (gpu.vao == 0) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        // The element buffer binding is stored in the vertex array, so it must be made while that
        // is bound. The array buffer binding is not stored there, which is why the other branch
        // binds only the vbo again.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
    } else {
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(Vertex)), vertices,
                 usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indexCount * sizeof(std::uint32_t)), indices, usage);
    gpu.indexCount = static_cast<GLsizei>(indexCount);
    // Unbound so that a later element buffer binding elsewhere does not end up in this vertex
    // array.
    glBindVertexArray(0);
}

void GpuResources::release(GpuMesh& gpu) {
    if (gpu.vao != 0) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ebo);
    }
    // Zeroed names make a second release harmless and let upload() start afresh.
    gpu = {};
}

void GpuResources::release(GpuTexture& t) {
    if (t.id != 0)
        glDeleteTextures(1, &t.id);
    t = {};
}

void GpuResources::release(GpuTarget& t) {
    if (t.fbo != 0)
        glDeleteFramebuffers(1, &t.fbo);
    if (t.color != 0)
        glDeleteTextures(1, &t.color);
    if (t.depth != 0)
        glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

// `source` must not be null. The reference stays valid while other meshes are added, as
// unordered_map does not move its elements, but ends when prune() or a stale lookup erases the
// entry.
const GpuMesh& GpuResources::mesh(const std::shared_ptr<const Mesh>& source) {
    bool made = false;
    auto& e = freshEntry(meshes_, source, made, [](GpuMesh& g) { release(g); });
    if (made || e.gpu.version != source->version()) {
        upload(e.gpu, source->vertices.data(), source->vertices.size(), source->indices.data(),
               source->indices.size(), GL_STATIC_DRAW);
        e.gpu.version = source->version();
        const Bounds b = source->bounds();
        e.gpu.boundsCenter = b.center();
        // Half the box's diagonal reaches its corners from the centre: a box of size (2, 2, 1) has
        // diagonal 3 and radius 1.5.
        e.gpu.boundsRadius = 0.5f * glm::length(b.size());
        e.gpu.faceted = isFaceted(*source);
        e.gpu.opaqueColours = std::all_of(source->vertices.begin(), source->vertices.end(),
                                          [](const Vertex& v) { return v.color.a >= 1.0f; });
    }
    return e.gpu;
}

GLuint GpuResources::texture(const std::shared_ptr<const Texture>& source) {
    bool made = false;
    auto& e = freshEntry(textures_, source, made, [](GpuTexture& g) { release(g); });
    const Texture& t = *source;
    // Four bytes per pixel: a 2 x 2 image needs at least 16. Widening to size_t before multiplying
    // keeps large sizes from overflowing int, and the check keeps glTexImage2D from reading past
    // the end of the pixels.
    const bool complete = t.width > 0 && t.height > 0 &&
                          t.pixels.size() >= static_cast<std::size_t>(t.width) *
                                                 static_cast<std::size_t>(t.height) * 4;
    if (!complete)
        return 0;
    if (made || e.gpu.version != t.version()) {
        if (e.gpu.id == 0)
            glGenTextures(1, &e.gpu.id);
        glBindTexture(GL_TEXTURE_2D, e.gpu.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.pixels.data());
        // Wrapping and filtering are set only along with an upload, so a change to `repeat` or
        // `smooth` shows once the version changes too.
        const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        if (t.smooth) {
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        } else {
            // GL's default minifying filter expects mipmaps, and none are made here; without this
            // the texture would be incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        e.gpu.version = t.version();
    }
    return e.gpu.id;
}

void GpuResources::build(GpuTarget& gpu, const RenderTarget& source) {
    // Rebuilding starts from nothing, so the previous picture is lost and the GL names may change.
    release(gpu);
    gpu.width = source.width();
    gpu.height = source.height();
    glGenTextures(1, &gpu.color);
    glBindTexture(GL_TEXTURE_2D, gpu.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, gpu.width, gpu.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &gpu.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.color, 0);
    if (source.depthBits() > 0) {
        glGenRenderbuffers(1, &gpu.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth);
        // More than 16 bits asks for a 24-bit buffer, so 24 and 32 both give 24; 1 to 16 give 16,
        // and 0 skips depth altogether.
        glRenderbufferStorage(GL_RENDERBUFFER,
                              source.depthBits() > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                              gpu.width, gpu.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth);
    }
    // The status belongs to the bound framebuffer, so it is read before unbinding.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Leaves fbo at 0 in an entry that stays in the map; target() takes that as a reason to
        // try again on the next call.
        release(gpu);
        throw RenderError("an off-screen render target cannot be made (framebuffer status " +
                          std::to_string(status) + ")");
    }
    // A new target starts black rather than with whatever memory it got.
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.fbo);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Framebuffer 0 is left bound, not the one bound before, so a caller must bind its target
    // after asking for it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

const GpuTarget& GpuResources::target(const std::shared_ptr<const RenderTarget>& source) {
    bool made = false;
    auto& e = freshEntry(targets_, source, made, [](GpuTarget& g) { release(g); });
    if (made || e.gpu.fbo == 0 || e.gpu.version != source->version()) {
        build(e.gpu, *source);
        e.gpu.version = source->version();
    }
    return e.gpu;
}

void GpuResources::prune() {
    auto sweep = [](auto& map) {
        for (auto it = map.begin(); it != map.end();) {
            if (it->second.source.expired()) {
                release(it->second.gpu);
                // erase() returns the next entry; the erased iterator could not be advanced.
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweep(meshes_);
    sweep(textures_);
    sweep(targets_);
}

}  // namespace engine
