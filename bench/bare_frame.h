/*
 * Replays a recorded frame with as little OpenGL work per frame as its draws need. The constructor
 * compiles the programs and copies meshes, instance matrices and UI triangles into GL buffers;
 * draw() then only sets state, binds and issues draw calls. Views, targets and draws are tied
 * together by index: targets_[i] belongs to record_.views[i], and a draw names its view by the
 * same number. The GL context must be current during construction, drawing and destruction, and
 * the record must outlive the object, since views are read from it every frame.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace bench {

namespace bare {

// The attribute locations must match those set in upload(). A mat4 attribute takes four locations,
// so aModel fills 3 to 6.
inline const char* MESH_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in mat4 aModel;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vec4 world = aModel * vec4(aPos, 1.0);
    vNormal = mat3(aModel) * aNormal;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

inline const char* MESH_FRAGMENT = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, vec3(-0.3, 0.8, -0.5)), 0.0);
    fragColor = vec4(uColor.rgb * vColor.rgb * (0.45 + diffuse), uColor.a);
}
)";

// The corners come from gl_VertexID alone: 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), so no
// vertex buffer is read.
inline const char* SKY_VERTEX = R"(#version 330 core
out float vHeight;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vHeight = corner.y;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

inline const char* SKY_FRAGMENT = R"(#version 330 core
in float vHeight;
out vec4 fragColor;
void main() { fragColor = vec4(mix(vec3(0.7, 0.8, 0.9), vec3(0.3, 0.5, 0.8), vHeight), 1.0); }
)";

// Maps pixels to clip space with y counting upwards from the bottom: on a 1280x720 screen, (640,
// 180) becomes (0, -0.5).
inline const char* UI_VERTEX = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aColor;
uniform vec2 uScreen;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline const char* UI_FRAGMENT = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

inline GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

inline GLuint link(const char* vertex, const char* fragment) {
    const GLuint program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader still attached to a program is only marked for deletion, so the program keeps
    // working and the shaders go when it is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

}  // namespace bare

/// A frame the game's renderer recorded, drawn by a bare GL program: the same meshes and
/// instances (a vertex array each), the same views (a framebuffer per off-screen one), one
/// plain lit shader, a full-screen sky after the meshes, the UI's triangles blended on top.
/// The benchmarks' baseline for the game's own drawing.
class BareFrame {
  public:
    /// `screen`: the window's pixels, which the UI's triangles are laid out in.
    BareFrame(const engine::FrameRecord& record, glm::ivec2 screen)
        : record_(record), screen_(screen) {
        meshProgram_ = bare::link(bare::MESH_VERTEX, bare::MESH_FRAGMENT);
        skyProgram_ = bare::link(bare::SKY_VERTEX, bare::SKY_FRAGMENT);
        uiProgram_ = bare::link(bare::UI_VERTEX, bare::UI_FRAGMENT);
        // A core profile context refuses to draw without a vertex array bound, even when the
        // shader reads no attributes.
        glGenVertexArrays(1, &emptyVao_);
        for (const engine::FrameRecord::Draw& d : record.draws)
            draws_.push_back(upload(d));
        // One entry per view, on-screen ones included, keeps the indices in step with
        // record.views. The default Target has framebuffer 0, which is the window's.
        for (const engine::FrameRecord::View& v : record.views)
            targets_.push_back(v.offscreen ? makeTarget(v.targetSize) : Target{});
        uploadUi();
    }
    // The glDelete calls ignore the name 0, so the empty targets of on-screen views need no
    // special case.
    ~BareFrame() {
        for (Draw& d : draws_) {
            glDeleteVertexArrays(1, &d.vao);
            glDeleteBuffers(3, d.buffers);
        }
        for (Target& t : targets_) {
            glDeleteFramebuffers(1, &t.fbo);
            glDeleteTextures(1, &t.color);
            glDeleteRenderbuffers(1, &t.depth);
        }
        glDeleteVertexArrays(1, &uiVao_);
        glDeleteBuffers(1, &uiVbo_);
        glDeleteVertexArrays(1, &emptyVao_);
        glDeleteProgram(meshProgram_);
        glDeleteProgram(skyProgram_);
        glDeleteProgram(uiProgram_);
    }
    // A copy would hold the same GL names, and both destructors would delete them.
    BareFrame(const BareFrame&) = delete;
    BareFrame& operator=(const BareFrame&) = delete;

    /// Draws frame number `frame`: a view drawn every few frames only when it is due.
    void draw(int frame) {
        // Set again on every call because the UI pass below switches the depth test off and leaves
        // it off.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        // A view with interval 3 is drawn on frames 0, 3 and 6, and frame 0 draws them all. In
        // between, an off-screen target keeps its last picture. The interval must not be 0, as it
        // is the divisor.
        for (std::size_t i = 0; i < record_.views.size(); ++i)
            if (frame % record_.views[i].interval == 0)
                drawView(static_cast<int>(i));
        // The last view drawn may have left an off-screen framebuffer or a smaller viewport bound,
        // while the UI is laid out over the whole window.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screen_.x, screen_.y);
        if (uiVertexCount_ > 0) {
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glUseProgram(uiProgram_);
            glUniform2f(glGetUniformLocation(uiProgram_, "uScreen"), static_cast<float>(screen_.x),
                        static_cast<float>(screen_.y));
            glBindVertexArray(uiVao_);
            glDrawArrays(GL_TRIANGLES, 0, uiVertexCount_);
            // Blending left on would mix the next frame's meshes with what is behind them
            // according to their alpha.
            glDisable(GL_BLEND);
        }
    }

  private:
    // One recorded draw on the GPU. The buffers hold, in order, the vertices, the per-instance
    // model matrices and the indices.
    struct Draw {
        int view = 0;
        GLuint vao = 0;
        GLuint buffers[3] = {0, 0, 0};
        GLsizei indexCount = 0, instances = 0;
        glm::vec4 color{1.0f};
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
    };

    // Copies one mesh and its instances into buffers and records their layout in a vertex array,
    // so drawing it later takes a single bind. glBufferData copies the data, so the mesh is not
    // read again after this.
    static Draw upload(const engine::FrameRecord::Draw& d) {
        Draw out;
        out.view = d.view;
        out.color = d.color;
        out.indexCount = static_cast<GLsizei>(d.mesh->indices.size());
        out.instances = static_cast<GLsizei>(d.models.size());
        glGenVertexArrays(1, &out.vao);
        glGenBuffers(3, out.buffers);
        glBindVertexArray(out.vao);
        glBindBuffer(GL_ARRAY_BUFFER, out.buffers[0]);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(d.mesh->vertices.size() * sizeof(engine::Vertex)),
                     d.mesh->vertices.data(), GL_STATIC_DRAW);
        const auto stride = static_cast<GLsizei>(sizeof(engine::Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(engine::Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(engine::Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(engine::Vertex, color)));
        glBindBuffer(GL_ARRAY_BUFFER, out.buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.models.size() * sizeof(glm::mat4)),
                     d.models.data(), GL_STATIC_DRAW);
        // A mat4 is fed as four vec4 columns, column 2 for example at location 5 and byte offset
        // 32. The divisor of 1 moves on to the next matrix once per instance instead of once per
        // vertex.
        for (int column = 0; column < 4; ++column) {
            const auto location = static_cast<GLuint>(3 + column);
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                  reinterpret_cast<void*>(sizeof(glm::vec4) * column));
            glVertexAttribDivisor(location, 1);
        }
        // The vertex array remembers the index buffer bound while it is active, so this has to
        // happen before it is unbound below.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.buffers[2]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(d.mesh->indices.size() * sizeof(std::uint32_t)),
                     d.mesh->indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        return out;
    }

    // Makes a framebuffer with a colour texture and a depth buffer of the same size. The caller
    // owns all three names.
    static Target makeTarget(glm::ivec2 size) {
        Target t;
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // The texture has only level 0, and the default minifying filter expects mipmaps, without
        // which the texture would count as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return t;
    }

    // Interleaves the recorded positions and colours into one buffer. Both lists are read with the
    // same index, so there must be at least as many colours as positions. With no UI the count
    // stays 0 and draw() skips the pass.
    void uploadUi() {
        struct UiVertex {
            glm::vec2 position;
            glm::vec4 color;
        };
        std::vector<UiVertex> vertices;
        for (std::size_t i = 0; i < record_.uiPositions.size(); ++i)
            vertices.push_back({record_.uiPositions[i], record_.uiColors[i]});
        uiVertexCount_ = static_cast<GLsizei>(vertices.size());
        glGenVertexArrays(1, &uiVao_);
        glGenBuffers(1, &uiVbo_);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offsetof(UiVertex, color)));
        glBindVertexArray(0);
    }

    // Draws one view into its own target, picking its meshes by scanning all draws for the view's
    // index. It relies on the depth and culling state that draw() has set.
    void drawView(int index) {
        const engine::FrameRecord::View& v = record_.views[static_cast<std::size_t>(index)];
        glBindFramebuffer(GL_FRAMEBUFFER, targets_[static_cast<std::size_t>(index)].fbo);
        glViewport(v.viewport.x, v.viewport.y, v.viewport.z, v.viewport.w);
        // A clear ignores the viewport and covers the whole framebuffer, so depth left by an
        // earlier view in the same window cannot hide this one.
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(meshProgram_);
        // glUniform calls act on the program in use, so they must follow glUseProgram. glm stores
        // matrices by column as GL expects, hence no transpose.
        glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uViewProj"), 1, GL_FALSE,
                           &v.viewProj[0][0]);
        const GLint color = glGetUniformLocation(meshProgram_, "uColor");
        for (const Draw& d : draws_) {
            if (d.view != index)
                continue;
            glUniform4fv(color, 1, &d.color[0]);
            glBindVertexArray(d.vao);
            // The null pointer is an offset of 0 into the index buffer held by the vertex array.
            // One call draws all instances of the mesh.
            glDrawElementsInstanced(GL_TRIANGLES, d.indexCount, GL_UNSIGNED_INT, nullptr,
                                    d.instances);
        }
        glUseProgram(skyProgram_);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // Held by reference, not copied: draw() reads the views' intervals, viewports and matrices
    // from it.
    const engine::FrameRecord& record_;
    glm::ivec2 screen_;
    GLuint meshProgram_ = 0, skyProgram_ = 0, uiProgram_ = 0;
    GLuint emptyVao_ = 0, uiVao_ = 0, uiVbo_ = 0;
    GLsizei uiVertexCount_ = 0;
    std::vector<Draw> draws_;
    std::vector<Target> targets_;
};

}  // namespace bench
