#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/gl_program.h"
#include "engine/render/render_settings.h"

namespace engine {

/// Draws the gradient sky behind a view and the sun disc on it (renderer internal). The
/// gradient is worked out at the corners of a coarse grid over the viewport and blended
/// between them, and the disc only on a small patch around the sun: a full-screen pass of
/// per-pixel sky maths costs software GL more than the whole scene.
class SkyPainter {
  public:
    SkyPainter();
    ~SkyPainter();
    SkyPainter(const SkyPainter&) = delete;
    SkyPainter& operator=(const SkyPainter&) = delete;

    /// Draws into the bound framebuffer's viewport wherever its depth is still the far plane
    /// (so after the opaque surfaces, with depth writes left off); `sunDirection` is where
    /// the light travels. Returns the draw calls made.
    int paint(const glm::mat4& projection, const glm::mat4& view, const Sky& sky,
              glm::vec3 sunDirection, float sunStrength);

  private:
    GlProgram gradient_;
    GlProgram sun_;
    GLuint gridVao_ = 0, gridVbo_ = 0, sunVao_ = 0;
    int gridVertices_ = 0;
};

}  // namespace engine
