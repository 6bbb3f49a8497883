#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

/// One corner of a mesh: position and normal in the mesh's own space, texture coordinate,
/// and a colour that multiplies the material's colour (white when the mesh has none).
struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

/// Axis-aligned box in a mesh's own space.
struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
};

/// Triangles built in code (there are no mesh files). Winding: for a triangle (a, b, c),
/// cross(b - a, c - a) points out of the front face; back faces are culled unless the material
/// is double-sided. Edit `vertices`/`indices` freely, then call markChanged() so a renderer
/// uploads the new data. Share meshes through std::shared_ptr<const Mesh>.
class Mesh {
  public:
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  ///< three per triangle

    /// A box centred on the origin, `size` units along x, y, z; flat normals, UVs 0..1 per face.
    static std::shared_ptr<Mesh> box(glm::vec3 size = glm::vec3(1.0f));
    /// A sphere centred on the origin.
    static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    /// A capsule along y centred on the origin; `height` is the whole length, caps included
    /// (at least 2 × radius).
    static std::shared_ptr<Mesh> capsule(float radius = 0.5f, float height = 2.0f,
                                         int segments = 16, int capRings = 6);
    /// A closed cylinder along y centred on the origin.
    static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2.0f,
                                          int segments = 24);
    /// A flat rectangle in the xz plane facing +y, centred on the origin, `size` = (x, z);
    /// UVs 0..1 from (-x, -z) to (+x, +z); `cells` subdivides it.
    static std::shared_ptr<Mesh> plane(glm::vec2 size = glm::vec2(10.0f),
                                       glm::ivec2 cells = {1, 1});
    /// A rectangle in the xy plane facing -z (towards a camera looking along +z), centred on
    /// the origin; UV (0, 0) bottom-left. For screens and billboards.
    static std::shared_ptr<Mesh> quad(glm::vec2 size = glm::vec2(1.0f));
    /// A general mesh (track rings, lane lines...). `normals`, `uvs` and `colors` may be empty
    /// or must match `positions` in length; empty normals are computed (smooth, area
    /// weighted). Throws std::invalid_argument for mismatched lengths, an index count that is
    /// not a multiple of 3 or an index out of range.
    static std::shared_ptr<Mesh> fromVertices(const std::vector<glm::vec3>& positions,
                                              const std::vector<std::uint32_t>& indices,
                                              const std::vector<glm::vec3>& normals = {},
                                              const std::vector<glm::vec2>& uvs = {},
                                              const std::vector<glm::vec4>& colors = {});

    /// Adds `other`'s triangles, placed by `transform` (normals follow it).
    void append(const Mesh& other, const glm::mat4& transform = glm::mat4(1.0f));
    /// Every vertex coloured `color` (vertex colours multiply the material colour).
    void setColor(glm::vec4 color);
    /// Smooth normals from the triangles (area weighted).
    void recalculateNormals();
    /// The box around every vertex ((0,0,0)-(0,0,0) when empty).
    Bounds bounds() const;
    std::size_t triangleCount() const { return indices.size() / 3; }

    /// Counts edits: a renderer re-uploads the mesh when this changes.
    std::uint64_t version() const { return version_; }
    void markChanged() { ++version_; }

  private:
    std::uint64_t version_ = 0;
};

}  // namespace engine
