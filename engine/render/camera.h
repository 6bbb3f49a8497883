#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/render/render_target.h"

namespace engine {

/// What a camera clears before it draws.
enum class CameraClear {
    Sky,         ///< the scene's sky (RenderSettings), else backgroundColor
    SolidColor,  ///< backgroundColor
    DepthOnly,   ///< keeps the colour of cameras drawn before it
    Nothing,
};

/// A view of the scene from its object's placement, looking along the object's forward (+z),
/// its up (+y) up, in a left-handed world. Cameras draw in ascending `depth`; those with a
/// targetTexture draw into it (before the screen cameras), the others onto the screen.
class Camera : public Cloneable<Camera> {
  public:
    /// Vertical field of view, degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    int depth = 0;
    CameraClear clearFlags = CameraClear::Sky;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// Draw into this off-screen image instead of the screen; null for the screen.
    std::shared_ptr<RenderTarget> targetTexture;
    /// Part of the target drawn into: (x, y, width, height) as fractions, from the bottom-left.
    glm::vec4 viewportRect{0.0f, 0.0f, 1.0f, 1.0f};
    /// Which MeshRenderer layers it draws (bit i = layer i).
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    /// Width / height that projectionMatrix() assumes; the renderer draws with the real
    /// aspect of the target unless a projection override is set.
    float aspect = 16.0f / 9.0f;
    /// A camera drawing into a targetTexture draws every this many frames, the image keeping
    /// its last picture in between (a big screen need not follow every frame).
    int renderInterval = 1;
    /// Lights every surface at its corners and leaves out highlights: the cheap path for a
    /// small picture, where per-pixel light would not show.
    bool simpleShading = false;

    /// The projection in use: the override if one is set, else perspective(fieldOfView,
    /// aspect, near, far). Maps view space (+z forward) to OpenGL clip space.
    glm::mat4 projectionMatrix() const;
    /// The default perspective for another aspect (the override ignored).
    glm::mat4 perspectiveFor(float aspectRatio) const;
    /// Uses `projection` from now on, whatever the field of view and aspect (the game reads the
    /// default, scales its [0][0] element by 1.5 and sets it back).
    void setProjectionMatrix(const glm::mat4& projection) { projectionOverride_ = projection; }
    /// Back to the default perspective.
    void resetProjectionMatrix() { projectionOverride_.reset(); }
    bool hasProjectionOverride() const { return projectionOverride_.has_value(); }
    /// What the renderer draws with for a target of this aspect: the override, else
    /// perspectiveFor(aspectRatio).
    glm::mat4 projectionFor(float aspectRatio) const;

    /// World space to view space (camera at the origin looking along +z; scale ignored).
    glm::mat4 viewMatrix() const;
    /// A world point on a target of this aspect: x, y as fractions of the viewport from its
    /// bottom-left, z the distance in front of the camera (negative: behind).
    glm::vec3 worldToViewportPoint(glm::vec3 world, float aspectRatio) const;

  private:
    std::optional<glm::mat4> projectionOverride_;
};

}  // namespace engine
