// The windowed race frame: a 100m with eight racers (a rhythm player and seven bots) in the
// game's own scene (stadium, big screen, race UI), drawn by the game's renderer into a 1280 x 720
// window and swapped every frame, as the game does; frame_ms (median) and frame_ms_p95 are the
// wall times from one swap to the next while the race runs (simulation, UI and drawing), cpu_ms
// the process's CPU time per frame (the software GL driver's threads included). Beside it, in
// the same window and run, a bare SDL2 + epoxy GL program draws exactly the draws the renderer
// made in one frame of that race (the same meshes, instances and views, each view as often as
// the game draws it, one plain lit shader, a full-screen sky, the UI's triangles blended) and
// swaps: bare_frame_ms and so on. The game's target: frame_ms at most 16.7 and at most 1.3 x
// the bare frame, on two cores of software GL under Xvfb:
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_race_frame
// (scripts/bench runs it so). Without an X display it draws through SDL's offscreen driver.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "bench/gl_window.h"
#include "engine/core/world.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "game/race/race_event.h"
#include "game/race/race_manager.h"
#include "game/shell/global_controller.h"
#include "game/sim/race_sim.h"

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
/// The frame recorded for the bare program: two seconds into the race, the field bunched.
constexpr int RECORDED_RUNNING_FRAME = 120;
/// Frames the bare program draws (as many as a 10 s race runs).
constexpr int BARE_FRAMES = 600;

using Clock = std::chrono::steady_clock;

/// The middle and the 95th percentile of a set of frame times.
struct Percentiles {
    double median = 0, p95 = 0;
};

Percentiles percentiles(std::vector<double> ms) {
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double q) { return ms[static_cast<std::size_t>(q * (ms.size() - 1))]; };
    return {at(0.5), at(0.95)};
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

/// Each frame's wall time and the process's CPU time in it (every thread, the software GL
/// driver's included): on a machine shared with other work the CPU time moves less.
struct FrameClock {
    std::vector<double> wallMs, cpuMs;

    /// Ends a frame; `counted` keeps its times.
    void tick(bool counted) {
        const Clock::time_point now = Clock::now();
        const double cpu = processCpuMs();
        if (counted && started_) {
            wallMs.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
            cpuMs.push_back(cpu - lastCpu_);
        }
        last_ = now;
        lastCpu_ = cpu;
        started_ = true;
    }

  private:
    Clock::time_point last_;
    double lastCpu_ = 0;
    bool started_ = false;
};

/// Puts one program's figures on the benchmark as `prefix`frame_ms, ..._p95 and cpu_ms.
void report(benchmark::State& state, const std::string& prefix, const FrameClock& clock) {
    const Percentiles wall = percentiles(clock.wallMs), cpu = percentiles(clock.cpuMs);
    state.counters[prefix + "frame_ms"] = wall.median;
    state.counters[prefix + "frame_ms_p95"] = wall.p95;
    state.counters[prefix + "cpu_ms"] = cpu.median;
    state.counters[prefix + "frames"] = static_cast<double>(clock.wallMs.size());
}

/// The game's race, drawn: frame times while the racers run, and one frame's draws.
struct RaceRun {
    FrameClock clock;
    engine::FrameRecord record;
    engine::RenderStats stats;
};

RaceRun runRace(bench::GlWindow& w) {
    game::RaceSimOptions o;
    o.raceEvent = game::RACE_EVENT_100M;
    o.bots = 7;
    o.difficulty = 1.0f;
    o.seed = 1;
    game::RaceSim sim(o);
    engine::Renderer renderer(sim.world().scene, {WIDTH, HEIGHT});
    RaceRun run;
    int running = 0;
    int mostCameras = 0;
    bool recording = false;
    // RACE_FRAME_PICTURE=FILE.png keeps the recorded frame as a picture to look at.
    const char* picture = std::getenv("RACE_FRAME_PICTURE");
    const engine::FrameLoop::HookId hook = sim.world().loop.addHook(engine::FrameHook::Render, [&] {
        renderer.render();
        mostCameras = std::max(mostCameras, renderer.stats().cameras);
        if (recording) {
            // A camera drawn every few frames may have skipped this one: the frame kept is one
            // that drew every camera.
            recording = renderer.stats().cameras < mostCameras;
            if (recording) {
                renderer.recordNextFrame(run.record);
            } else {
                run.stats = renderer.stats();
                if (picture != nullptr)
                    renderer.saveFramebuffer(picture);
            }
        }
        w.swap();
        const auto* rm = sim.gc().raceManager.get();
        const bool racing = rm && rm->raceStatus == game::RaceManager::STATUS_GO;
        run.clock.tick(racing);
        if (racing && ++running == RECORDED_RUNNING_FRAME) {
            renderer.recordNextFrame(run.record);
            recording = true;
        }
    });
    sim.runRace();
    sim.world().loop.removeHook(hook);
    return run;
}

const char* BARE_MESH_VERTEX = R"(#version 330 core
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

const char* BARE_MESH_FRAGMENT = R"(#version 330 core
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

const char* BARE_SKY_VERTEX = R"(#version 330 core
out float vHeight;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vHeight = corner.y;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

const char* BARE_SKY_FRAGMENT = R"(#version 330 core
in float vHeight;
out vec4 fragColor;
void main() { fragColor = vec4(mix(vec3(0.7, 0.8, 0.9), vec3(0.3, 0.5, 0.8), vHeight), 1.0); }
)";

const char* BARE_UI_VERTEX = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aColor;
uniform vec2 uScreen;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* BARE_UI_FRAGMENT = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

GLuint link(const char* vertex, const char* fragment) {
    const GLuint program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

/// The recorded frame in plain GL objects: a vertex array per mesh with its instances'
/// placements, a framebuffer per off-screen view, the UI's triangles.
class BareFrame {
  public:
    explicit BareFrame(const engine::FrameRecord& record) : record_(record) {
        meshProgram_ = link(BARE_MESH_VERTEX, BARE_MESH_FRAGMENT);
        skyProgram_ = link(BARE_SKY_VERTEX, BARE_SKY_FRAGMENT);
        uiProgram_ = link(BARE_UI_VERTEX, BARE_UI_FRAGMENT);
        glGenVertexArrays(1, &emptyVao_);
        for (const engine::FrameRecord::Draw& d : record.draws)
            draws_.push_back(upload(d));
        for (const engine::FrameRecord::View& v : record.views)
            targets_.push_back(v.offscreen ? makeTarget(v.targetSize) : Target{});
        uploadUi();
    }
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
    BareFrame(const BareFrame&) = delete;
    BareFrame& operator=(const BareFrame&) = delete;

    /// Draws frame number `frame`: a view drawn every few frames only when it is due.
    void draw(int frame) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        for (std::size_t i = 0; i < record_.views.size(); ++i)
            if (frame % record_.views[i].interval == 0)
                drawView(static_cast<int>(i));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, WIDTH, HEIGHT);
        if (uiVertexCount_ > 0) {
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glUseProgram(uiProgram_);
            glUniform2f(glGetUniformLocation(uiProgram_, "uScreen"), WIDTH, HEIGHT);
            glBindVertexArray(uiVao_);
            glDrawArrays(GL_TRIANGLES, 0, uiVertexCount_);
            glDisable(GL_BLEND);
        }
    }

  private:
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
        for (int column = 0; column < 4; ++column) {
            const auto location = static_cast<GLuint>(3 + column);
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                  reinterpret_cast<void*>(sizeof(glm::vec4) * column));
            glVertexAttribDivisor(location, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, out.buffers[2]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(d.mesh->indices.size() * sizeof(std::uint32_t)),
                     d.mesh->indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        return out;
    }

    static Target makeTarget(glm::ivec2 size) {
        Target t;
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return t;
    }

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

    void drawView(int index) {
        const engine::FrameRecord::View& v = record_.views[static_cast<std::size_t>(index)];
        glBindFramebuffer(GL_FRAMEBUFFER, targets_[static_cast<std::size_t>(index)].fbo);
        glViewport(v.viewport.x, v.viewport.y, v.viewport.z, v.viewport.w);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUseProgram(meshProgram_);
        glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uViewProj"), 1, GL_FALSE,
                           &v.viewProj[0][0]);
        const GLint color = glGetUniformLocation(meshProgram_, "uColor");
        for (const Draw& d : draws_) {
            if (d.view != index)
                continue;
            glUniform4fv(color, 1, &d.color[0]);
            glBindVertexArray(d.vao);
            glDrawElementsInstanced(GL_TRIANGLES, d.indexCount, GL_UNSIGNED_INT, nullptr,
                                    d.instances);
        }
        glUseProgram(skyProgram_);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    const engine::FrameRecord& record_;
    GLuint meshProgram_ = 0, skyProgram_ = 0, uiProgram_ = 0;
    GLuint emptyVao_ = 0, uiVao_ = 0, uiVbo_ = 0;
    GLsizei uiVertexCount_ = 0;
    std::vector<Draw> draws_;
    std::vector<Target> targets_;
};

FrameClock runBare(bench::GlWindow& w, const engine::FrameRecord& record) {
    BareFrame frame(record);
    FrameClock clock;
    for (int i = 0; i <= BARE_FRAMES; ++i) {
        frame.draw(i);
        w.swap();
        clock.tick(true);
    }
    return clock;
}

/// The game's race frame and the bare program's, one after the other in the same window.
void BM_RaceFrame720p(benchmark::State& state) {
    bench::GlWindow w(WIDTH, HEIGHT, bench::WindowKind::Shown);
    if (!w.context) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    for (auto _ : state) {
        const RaceRun run = runRace(w);
        const FrameClock bare = runBare(w, run.record);
        report(state, "", run.clock);
        report(state, "bare_", bare);
        const double game = percentiles(run.clock.wallMs).median;
        const double baseline = percentiles(bare.wallMs).median;
        state.counters["x_bare"] = baseline > 0 ? game / baseline : 0.0;
        const double gameCpu = percentiles(run.clock.cpuMs).median;
        const double bareCpu = percentiles(bare.cpuMs).median;
        state.counters["x_bare_cpu"] = bareCpu > 0 ? gameCpu / bareCpu : 0.0;
        state.counters["draw_calls"] = run.stats.drawCalls;
        state.counters["triangles"] = run.stats.triangles;
        state.counters["cameras"] = run.stats.cameras;
    }
    state.SetLabel(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "");
}
BENCHMARK(BM_RaceFrame720p)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
