#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/gl_program.h"

namespace engine {

/// The programs that draw meshes, one per combination of features, compiled on first use
/// (renderer internal). Software GL pays for every instruction of every pixel, so a surface
/// without a texture, a highlight or fog runs a program without them.
class MeshShaders {
  public:
    enum Feature : unsigned {
        LIT = 1u,       ///< sun and ambient light
        SPECULAR = 2u,  ///< the sun's mirror highlight (lit surfaces with glossiness)
        TEXTURE = 4u,   ///< colour × texture at the UVs
        FOG = 8u,       ///< towards the fog colour with distance
        /// The light worked out at the corners, not per pixel (no highlight): far objects
        /// and small pictures such as the big screen's.
        VERTEX_LIT = 16u,
    };
    static constexpr unsigned SLOT_COUNT = 32;

    /// Where the per-instance attributes of every mesh program live: the placement (a mat4 in
    /// four locations), the normals' matrix (a mat3 in three) and the colour.
    static constexpr unsigned INSTANCE_MODEL_LOCATION = 4;
    static constexpr unsigned INSTANCE_NORMAL_LOCATION = 8;
    static constexpr unsigned INSTANCE_TINT_LOCATION = 11;

    /// What every program of one view shares.
    struct ViewUniforms {
        glm::mat4 viewProj{1.0f};
        glm::vec3 eye{0.0f};
        glm::vec3 sunDirection{0.0f, -1.0f, 0.0f};
        glm::vec3 sunColor{1.0f};
        glm::vec3 ambient{0.5f};
        glm::vec3 fogColor{0.5f};
        float fogDensity = 0.0f;
    };

    MeshShaders() = default;
    MeshShaders(const MeshShaders&) = delete;
    MeshShaders& operator=(const MeshShaders&) = delete;

    /// Starts a view: programs used from now on get these uniforms.
    void beginView(const ViewUniforms& view);
    /// Binds the program for `features` (view uniforms brought up to date) and returns it for
    /// the per-draw uniforms: uGloss, uTexture (unit 0); placements and colours come per
    /// instance.
    /// Throws RenderError if it does not compile.
    GlProgram& use(unsigned features);

  private:
    struct Slot {
        std::unique_ptr<GlProgram> program;
        std::uint64_t viewStamp = 0;
    };
    std::array<Slot, SLOT_COUNT> slots_;
    ViewUniforms view_;
    std::uint64_t stamp_ = 0;
};

}  // namespace engine
