/*
 * Resolves which render queue a mesh sorts by, without changing anything.
 */
#include "engine/render/mesh_renderer.h"

namespace engine {

int MeshRenderer::effectiveQueue() const {
    if (renderQueue)
        return *renderQueue;
    return material ? material->renderQueue : RenderQueue::GEOMETRY;
}

}  // namespace engine
