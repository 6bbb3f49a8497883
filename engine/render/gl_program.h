#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

/// A linked GLSL program (renderer internal). Needs a current GL context for its whole life.
class GlProgram {
  public:
    /// Compiles and links; throws RenderError with the driver's log, naming `name`.
    GlProgram(const char* name, const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }

    // Uniform setters for the program in use; an unknown name is ignored (GL's -1 location).
    void set(const char* uniformName, float v);
    void set(const char* uniformName, int v);
    void set(const char* uniformName, glm::vec2 v);
    void set(const char* uniformName, glm::vec3 v);
    void set(const char* uniformName, glm::vec4 v);
    void set(const char* uniformName, const glm::mat3& v);
    void set(const char* uniformName, const glm::mat4& v);

  private:
    GLint location(const char* uniformName);

    /// Looks names up without making a string of them: setting a uniform allocates nothing.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };

    GLuint id_ = 0;
    std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> locations_;
};

}  // namespace engine
