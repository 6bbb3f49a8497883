#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

/// Draws a mesh with a material at its object's world placement (scale included). Drawn
/// when enabled, on an active object, with both a mesh and a material. Clones share the mesh
/// and the material (as the template did); give a clone its own with material->instance().
class MeshRenderer : public Cloneable<MeshRenderer> {
  public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> m, std::shared_ptr<Material> mat)
        : mesh(std::move(m)), material(std::move(mat)) {}

    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Material> material;
    /// Wins over the material's render queue when set.
    std::optional<int> renderQueue;
    /// Drawn after the whole scene over a cleared depth buffer, so it is never hidden by
    /// the scene (the material's RenderOnTop shader does the same).
    bool foreground = false;
    /// Layer bit (0..31) a camera's cullingMask selects.
    int layer = 0;

    /// The queue it is sorted by: the override, else the material's (GEOMETRY without one).
    int effectiveQueue() const;
};

}  // namespace engine
