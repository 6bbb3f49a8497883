/*
 * Builds a GLSL program from a vertex and a fragment source and sets its uniforms by name. The
 * constructor compiles and links both stages; it either leaves a usable program or frees its GL
 * objects and throws with the driver's log. The setters share one lookup that remembers locations,
 * and they write to the program in use, so use() has to come first.
 */
#include "engine/render/gl_program.h"

#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/render_error.h"

namespace engine {

namespace {

GLuint compile(const char* name, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        // The caller never receives this shader's name when we throw, so it is freed here, after
        // its log has been copied.
        glDeleteShader(shader);
        throw RenderError(std::string("shader ") + name +
                          (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                          " does not compile: " + log);
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
    const GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        // A shader is a bare GL name that no destructor frees, so a failing fragment stage must
        // free the vertex one here.
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Shaders still attached are only marked for deletion; GL frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(id_, sizeof log, nullptr, log);
        // A constructor that throws never reaches ~GlProgram, so the program is deleted here.
        glDeleteProgram(id_);
        throw RenderError(std::string("shader ") + name + " does not link: " + log);
    }
}

GlProgram::~GlProgram() {
    if (id_ != 0)
        glDeleteProgram(id_);
}

GLint GlProgram::location(const char* uniformName) {
    auto it = locations_.find(std::string_view(uniformName));
    // A name the program lacks is stored as -1 too, so the driver is asked once per name.
    if (it == locations_.end())
        it = locations_.emplace(uniformName, glGetUniformLocation(id_, uniformName)).first;
    return it->second;
}

void GlProgram::set(const char* n, float v) {
    glUniform1f(location(n), v);
}
void GlProgram::set(const char* n, int v) {
    glUniform1i(location(n), v);
}
void GlProgram::set(const char* n, glm::vec2 v) {
    glUniform2fv(location(n), 1, glm::value_ptr(v));
}
void GlProgram::set(const char* n, glm::vec3 v) {
    glUniform3fv(location(n), 1, glm::value_ptr(v));
}
void GlProgram::set(const char* n, glm::vec4 v) {
    glUniform4fv(location(n), 1, glm::value_ptr(v));
}
void GlProgram::set(const char* n, const glm::mat3& v) {
    // GL_FALSE means no transpose: glm stores matrices by column, as GL expects.
    glUniformMatrix3fv(location(n), 1, GL_FALSE, glm::value_ptr(v));
}
void GlProgram::set(const char* n, const glm::mat4& v) {
    glUniformMatrix4fv(location(n), 1, GL_FALSE, glm::value_ptr(v));
}

}  // namespace engine
