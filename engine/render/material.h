#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

namespace engine {

class RenderTarget;
struct Texture;

/// How a surface's colour combines with what is behind it.
enum class BlendMode {
    Opaque,    ///< replaces; writes depth
    Alpha,     ///< source alpha over (1 - source alpha)
    Additive,  ///< adds colour × alpha (glows, rain streaks); no depth writes
};

/// Drawing order bands: lower queues draw first. Queues above TRANSPARENT_MIN draw their
/// objects farthest first, the others nearest first.
struct RenderQueue {
    static constexpr int BACKGROUND = 1000;
    static constexpr int GEOMETRY = 2000;
    static constexpr int ALPHA_TEST = 2450;
    static constexpr int TRANSPARENT_MIN = 2500;  ///< queues above this sort back to front
    static constexpr int TRANSPARENT = 3000;
    static constexpr int OVERLAY = 4000;
};

/// How a surface looks: a shader by name, a colour with alpha, a blend mode, a render queue,
/// an optional texture, and named float/vector properties and keywords kept as data (the game
/// sets "_Mode", "_SrcBlend", "_ALPHABLEND_ON"... and the shaders read what they understand).
/// Materials are shared (std::shared_ptr): recolouring the track's material recolours every
/// renderer that uses it; instance() makes a private copy.
///
/// Shaders:
///   "Standard"    lit by the sun and the ambient colour (the default);
///   "Unlit"       its colour (× texture × vertex colour) as it is;
///   "RenderOnTop" lit like Standard, drawn after everything else with no depth test against
///                 the scene, so it shows through walls;
///   "Sky"         only as a sky: vectors "_TopColor", "_HorizonColor", "_GroundColor",
///                 "_SunColor", float "_SunSize" (see Sky).
class Material {
  public:
    static constexpr std::string_view SHADER_STANDARD = "Standard";
    static constexpr std::string_view SHADER_UNLIT = "Unlit";
    static constexpr std::string_view SHADER_RENDER_ON_TOP = "RenderOnTop";
    static constexpr std::string_view SHADER_SKY = "Sky";

    Material() = default;
    explicit Material(glm::vec4 colour, std::string shaderName = std::string(SHADER_STANDARD))
        : shader(std::move(shaderName)), color(colour) {}

    std::string name;
    std::string shader{SHADER_STANDARD};
    /// Channels in [0, 1]; alpha counts for Alpha and Additive blending.
    glm::vec4 color{1.0f};
    BlendMode blend = BlendMode::Opaque;
    int renderQueue = RenderQueue::GEOMETRY;
    /// Draws both faces of every triangle (planes seen from below, flags, screens).
    bool doubleSided = false;
    /// Multiplies the colour; null for none.
    std::shared_ptr<const Texture> mainTexture;
    /// Shows a camera's off-screen image (wins over mainTexture); null for none.
    std::shared_ptr<RenderTarget> renderTexture;
    /// 0..1: how much of the sun's mirror highlight the surface shows (0: matte, cheapest).
    float glossiness = 0.0f;

    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, glm::vec4, std::less<>> vectors;
    std::set<std::string, std::less<>> keywords;

    /// A fresh copy of this material (same values, not shared with anyone).
    std::shared_ptr<Material> instance() const { return std::make_shared<Material>(*this); }

    void setFloat(std::string_view key, float value);
    /// The named float, or `fallback` when it was never set.
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    bool hasFloat(std::string_view key) const { return floats.find(key) != floats.end(); }
    /// Int properties are kept as floats (whole values are exact).
    void setInt(std::string_view key, int value) { setFloat(key, static_cast<float>(value)); }
    int getInt(std::string_view key, int fallback = 0) const;
    void setVector(std::string_view key, glm::vec4 value);
    glm::vec4 getVector(std::string_view key, glm::vec4 fallback = glm::vec4(0.0f)) const;
    bool hasVector(std::string_view key) const { return vectors.find(key) != vectors.end(); }

    void enableKeyword(std::string_view keyword);
    void disableKeyword(std::string_view keyword);
    bool isKeywordEnabled(std::string_view keyword) const {
        return keywords.find(keyword) != keywords.end();
    }

    /// The blend mode the renderer uses: Alpha when the keyword "_ALPHABLEND_ON" or
    /// "_ALPHAPREMULTIPLY_ON" is on (the fade set-up racer clothing uses), else `blend`.
    BlendMode effectiveBlend() const;
    /// Depth writes: the "_ZWrite" property when set (0 off), else on for Opaque and Alpha,
    /// off for Additive.
    bool depthWrite() const;
};

}  // namespace engine
