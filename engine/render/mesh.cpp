/*
 * Builds and edits indexed triangle meshes on the CPU. Round shapes go through lathe, which turns
 * a profile about y, and the cylinder adds discs to close its ends; the flat shapes place their
 * own vertices. The shape builders keep one winding rule: for a triangle a, b, c, cross(b - a, c -
 * a) points out of the front face. recalculateNormals relies on that rule, and append restores it
 * after mirroring. The members that alter an existing mesh end with markChanged().
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace engine {

namespace {

constexpr float TWO_PI = glm::two_pi<float>();

void addTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

/// Adds a quad a-b-c-d whose front faces the side from which a, b, c, d run clockwise.
void addQuad(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    addTriangle(m, a, b, c);
    addTriangle(m, a, c, d);
}

/// A surface of revolution about y: `profile` gives (radius, y, normal radial part, normal y)
/// for rings from the bottom up; the ring seams repeat one vertex so UVs wrap.
std::shared_ptr<Mesh> lathe(const std::vector<glm::vec4>& profile, int segments) {
    auto m = std::make_shared<Mesh>();
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r) {
        const glm::vec4 p = profile[static_cast<std::size_t>(r)];
        for (int s = 0; s <= segments; ++s) {
            const float a = TWO_PI * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 radial{std::sin(a), 0.0f, std::cos(a)};
            Vertex v;
            v.position = radial * p.x + glm::vec3(0.0f, p.y, 0.0f);
            glm::vec3 n = radial * p.z + glm::vec3(0.0f, p.w, 0.0f);
            // Normalising a zero vector would give NaN, so a profile point without a normal gets
            // straight up.
            v.normal = glm::length(n) > 0.0f ? glm::normalize(n) : glm::vec3(0.0f, 1.0f, 0.0f);
            // The second coordinate counts rings, not height, so unevenly spaced rings stretch the
            // texture. The max avoids dividing by zero for a single ring.
            v.uv = {static_cast<float>(s) / static_cast<float>(segments),
                    static_cast<float>(r) / static_cast<float>(std::max(1, rings - 1))};
            m->vertices.push_back(v);
        }
    }
    // Each ring holds segments + 1 vertices, so adding row to an index moves to the same angle one
    // ring up. With 8 segments, vertex 2 has vertex 11 above it.
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            // Seen from outside, with y up and the angle growing from +z towards +x,
            // (a, a+1, a+row+1, a+row) runs clockwise.
            addQuad(*m, a, a + 1, a + row + 1, a + row);
        }
    }
    return m;
}

// The disc gets its own rim vertices even where a wall already has some at the same place: they
// need a vertical normal, and sharing them would round off the edge. The rim repeats its first
// point at the end, so a + 1 exists for the last segment.
void addDisc(Mesh& m, float radius, float y, int segments, bool facingUp) {
    const auto centre = static_cast<std::uint32_t>(m.vertices.size());
    const glm::vec3 n{0.0f, facingUp ? 1.0f : -1.0f, 0.0f};
    m.vertices.push_back(Vertex{{0.0f, y, 0.0f}, n, {0.5f, 0.5f}, glm::vec4(1.0f)});
    for (int s = 0; s <= segments; ++s) {
        const float a = TWO_PI * static_cast<float>(s) / static_cast<float>(segments);
        const glm::vec3 p{std::sin(a) * radius, y, std::cos(a) * radius};
        m.vertices.push_back(
            Vertex{p, n, {0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f}, glm::vec4(1.0f)});
    }
    for (int s = 0; s < segments; ++s) {
        const auto a = centre + 1 + static_cast<std::uint32_t>(s);
        // Going from +z towards +x is clockwise seen from above, so the downward disc swaps its
        // last two corners.
        if (facingUp)
            addTriangle(m, centre, a, a + 1);
        else
            addTriangle(m, centre, a + 1, a);
    }
}

}  // namespace

std::shared_ptr<Mesh> Mesh::box(glm::vec3 size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    const glm::vec3 h = size * 0.5f;
    // Each face: its normal n and an in-plane axis v; with u = cross(n, v) the corners
    // (-u-v, -u+v, +u+v, +u-v) give cross(b - a, c - a) = 4 cross(v, u) = 4 n.
    struct Face {
        glm::vec3 n, v;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
        {{0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}},
    };
    for (const Face& f : faces) {
        const glm::vec3 u = glm::cross(f.n, f.v);
        const auto base = static_cast<std::uint32_t>(m->vertices.size());
        const glm::vec2 corners[] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (glm::vec2 c : corners) {
            // For size (2, 4, 6), h is (1, 2, 3). On the +x face u is (0, 0, 1), so corner (-1, 1)
            // becomes (1, 1, -1) * h = (1, 2, -3) with uv (0, 1). Each face has four vertices of
            // its own, which keeps its normal flat.
            const glm::vec3 p = (f.n + u * c.x + f.v * c.y) * h;
            m->vertices.push_back(Vertex{p, f.n, (c + 1.0f) * 0.5f, glm::vec4(1.0f)});
        }
        addQuad(*m, base, base + 1, base + 2, base + 3);
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int segments, int rings) {
    // Three segments are the fewest that enclose a volume, and two rings give the poles and an
    // equator.
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    std::vector<glm::vec4> profile;
    for (int r = 0; r <= rings; ++r) {
        // The angle runs from the bottom pole to the top one, as lathe wants rings from the bottom
        // up. With 4 rings, r = 1 is 45 degrees: ring radius 0.707 and y -0.707 for a unit sphere.
        // On a unit sphere the position is also the normal.
        const float theta = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        const float y = -std::cos(theta), ring = std::sin(theta);
        profile.emplace_back(ring * radius, y * radius, ring, y);
    }
    auto m = lathe(profile, segments);
    m->name = "Sphere";
    return m;
}

std::shared_ptr<Mesh> Mesh::capsule(float radius, float height, int segments, int capRings) {
    segments = std::max(3, segments);
    capRings = std::max(1, capRings);
    // The height is measured tip to tip, so this is half of the straight part. Radius 0.5 and
    // height 2 give 0.5: the caps' equators lie at -0.5 and 0.5, the poles at -1 and 1. A height
    // below the diameter gives 0, hence a sphere taller than asked.
    const float half = std::max(0.0f, height * 0.5f - radius);
    std::vector<glm::vec4> profile;
    for (int r = 0; r <= capRings; ++r) {  // bottom cap, pole to equator
        const float theta =
            glm::half_pi<float>() * static_cast<float>(r) / static_cast<float>(capRings);
        const float y = -std::cos(theta), ring = std::sin(theta);
        profile.emplace_back(ring * radius, y * radius - half, ring, y);
    }
    // The equator appears again, shifted up, and the quads between the two equators form the
    // straight wall. Sine and cosine trade places because the angle now starts at the equator.
    for (int r = 0; r <= capRings; ++r) {  // top cap, equator to pole
        const float theta =
            glm::half_pi<float>() * static_cast<float>(r) / static_cast<float>(capRings);
        const float y = std::sin(theta), ring = std::cos(theta);
        profile.emplace_back(ring * radius, y * radius + half, ring, y);
    }
    auto m = lathe(profile, segments);
    m->name = "Capsule";
    return m;
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    // Two rings with purely radial normals make the open wall, and the discs are then appended
    // behind its vertices.
    auto m = lathe({{radius, -h, 1.0f, 0.0f}, {radius, h, 1.0f, 0.0f}}, segments);
    addDisc(*m, radius, h, segments, true);
    addDisc(*m, radius, -h, segments, false);
    m->name = "Cylinder";
    return m;
}

std::shared_ptr<Mesh> Mesh::plane(glm::vec2 size, glm::ivec2 cells) {
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    // Zero or negative cell counts become 1, which also keeps the divisions below defined.
    const int nx = std::max(1, cells.x), nz = std::max(1, cells.y);
    for (int z = 0; z <= nz; ++z) {
        for (int x = 0; x <= nx; ++x) {
            const glm::vec2 uv{static_cast<float>(x) / static_cast<float>(nx),
                               static_cast<float>(z) / static_cast<float>(nz)};
            const glm::vec3 p{(uv.x - 0.5f) * size.x, 0.0f, (uv.y - 0.5f) * size.y};
            m->vertices.push_back(Vertex{p, {0, 1, 0}, uv, glm::vec4(1.0f)});
        }
    }
    const auto row = static_cast<std::uint32_t>(nx + 1);
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            // With 2 x 1 cells a row has 3 vertices, so the second cell starts at a = 1 and uses
            // 1, 4, 5, 2.
            const auto a = static_cast<std::uint32_t>(z) * row + static_cast<std::uint32_t>(x);
            // Seen from above (+y), with x right and z up the picture: a, a+row, a+row+1, a+1
            // runs clockwise, cross((0,0,1), (1,0,1)) = (0,1,0).
            addQuad(*m, a, a + row, a + row + 1, a + 1);
        }
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::quad(glm::vec2 size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    const glm::vec2 h = size * 0.5f;
    // The front faces -z: corners 0, 1, 2 go up and then right, and cross(+y, +x) is -z.
    const glm::vec3 n{0.0f, 0.0f, -1.0f};
    m->vertices = {Vertex{{-h.x, -h.y, 0}, n, {0, 0}, glm::vec4(1)},
                   Vertex{{-h.x, h.y, 0}, n, {0, 1}, glm::vec4(1)},
                   Vertex{{h.x, h.y, 0}, n, {1, 1}, glm::vec4(1)},
                   Vertex{{h.x, -h.y, 0}, n, {1, 0}, glm::vec4(1)}};
    addQuad(*m, 0, 1, 2, 3);
    return m;
}

std::shared_ptr<Mesh> Mesh::fromVertices(const std::vector<glm::vec3>& positions,
                                         const std::vector<std::uint32_t>& indices,
                                         const std::vector<glm::vec3>& normals,
                                         const std::vector<glm::vec2>& uvs,
                                         const std::vector<glm::vec4>& colors) {
    const std::size_t n = positions.size();
    auto matches = [n](std::size_t size) { return size == 0 || size == n; };
    if (!matches(normals.size()) || !matches(uvs.size()) || !matches(colors.size()))
        throw std::invalid_argument(
            "Mesh::fromVertices: normals, uvs and colours must be empty or one per position");
    if (indices.size() % 3 != 0)
        throw std::invalid_argument("Mesh::fromVertices: the index count is not a multiple of 3");
    // The indices are checked before anything is built, because recalculateNormals uses them to
    // reach into the vertices without a test of its own.
    for (std::uint32_t i : indices)
        if (i >= n)
            throw std::invalid_argument("Mesh::fromVertices: index " + std::to_string(i) +
                                        " is past the " + std::to_string(n) + " positions");
    auto m = std::make_shared<Mesh>();
    m->vertices.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Vertex& v = m->vertices[i];
        v.position = positions[i];
        // Attributes that were not passed keep the Vertex defaults; given normals are copied as
        // they are, not normalised.
        if (!normals.empty())
            v.normal = normals[i];
        if (!uvs.empty())
            v.uv = uvs[i];
        if (!colors.empty())
            v.color = colors[i];
    }
    m->indices = indices;
    // Must follow the index copy, since the normals come from the triangles.
    if (normals.empty())
        m->recalculateNormals();
    return m;
}

void Mesh::append(const Mesh& other, const glm::mat4& transform) {
    // Taken before the loop adds vertices: with 4 already here, index 0 of the other mesh becomes
    // 4.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The inverse transpose keeps normals perpendicular under uneven scaling. Scaling x by 2 turns
    // the normal (0.71, 0.71, 0) into about (0.45, 0.89, 0); the plain matrix would tilt it the
    // other way.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (Vertex v : other.vertices) {
        v.position = glm::vec3(transform * glm::vec4(v.position, 1.0f));
        const glm::vec3 nn = normalMatrix * v.normal;
        v.normal = glm::length(nn) > 0.0f ? glm::normalize(nn) : v.normal;
        vertices.push_back(v);
    }
    // A mirroring transform turns faces inside out; swap the winding back.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        const std::uint32_t a = other.indices[i] + base, b = other.indices[i + 1] + base,
                            c = other.indices[i + 2] + base;
        if (mirrored)
            addTriangle(*this, a, c, b);
        else
            addTriangle(*this, a, b, c);
    }
    markChanged();
}

void Mesh::setColor(glm::vec4 color) {
    for (Vertex& v : vertices)
        v.color = color;
    markChanged();
}

void Mesh::recalculateNormals() {
    // The loop below adds to the normals, so old values must be cleared first.
    for (Vertex& v : vertices)
        v.normal = glm::vec3(0.0f);
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vertex& a = vertices[indices[i]];
        Vertex& b = vertices[indices[i + 1]];
        Vertex& c = vertices[indices[i + 2]];
        // The cross product's length is twice the triangle's area, so large triangles weigh more
        // in the sum. Vertices shared between triangles come out smooth, while separate ones keep
        // a hard edge.
        const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    // Vertices used by no triangle, or whose sums cancel out, get straight up instead of NaN.
    for (Vertex& v : vertices)
        v.normal =
            glm::length(v.normal) > 0.0f ? glm::normalize(v.normal) : glm::vec3(0.0f, 1.0f, 0.0f);
    markChanged();
}

Bounds Mesh::bounds() const {
    if (vertices.empty())
        return {};
    // Starting from a real vertex rather than zero keeps the box of a mesh away from the origin
    // from stretching to it.
    Bounds b{vertices.front().position, vertices.front().position};
    for (const Vertex& v : vertices) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

}  // namespace engine
