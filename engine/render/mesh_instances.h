#pragma once

#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

/// Many copies of one mesh with one material, each placed relative to its object and tinted
/// with a colour of its own, drawn in one call without an object per copy: a crowd in the
/// stands, a row of seats. Drawn when enabled on an active object with a mesh and a material;
/// each camera leaves out the copies outside its view. MeshRenderers that share a mesh and a
/// material's look are batched the same way without it.
class MeshInstances : public Cloneable<MeshInstances> {
  public:
    struct Instance {
        /// Placement in the object's space (scale included).
        glm::mat4 placement{1.0f};
        /// Multiplies the material's colour.
        glm::vec4 color{1.0f};
    };

    MeshInstances() = default;
    MeshInstances(std::shared_ptr<const Mesh> m, std::shared_ptr<Material> mat)
        : mesh(std::move(m)), material(std::move(mat)) {}

    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Material> material;
    /// Edit freely between frames.
    std::vector<Instance> instances;
    /// Layer bit (0..31) a camera's cullingMask selects.
    int layer = 0;
};

}  // namespace engine
