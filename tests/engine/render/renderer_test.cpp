/*
 * Draws small scenes through a real OpenGL context and checks the resulting pixels and the
 * renderer's counters. The fixture builds a flat sky, a sun, a camera and a green ground for each
 * test, and the tests add their own objects before rendering. World points are projected through
 * the same camera to find the pixel to look at, so the checks follow the camera instead of fixed
 * coordinates. Colours are compared with a tolerance or by their strongest channel, because
 * lighting changes the exact values. The GL context is shared by the whole suite, while the world
 * and the renderer are new for each test.
 */
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec3.hpp>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_instances.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/engine/render/allocation_counter.h"
#include "tests/support/gl_context.h"

namespace engine {
namespace {

// The size of the context, the renderer and the pictures alike; project() takes its aspect ratio
// from the same two numbers.
constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr glm::vec3 SKY{0.2f, 0.4f, 0.9f};

/// An RGB picture, top row first, that tests look into.
struct Picture {
    // Bytes per pixel: 4 for pixels read back from the renderer, 3 for a PNG loaded as RGB. It
    // must match the layout of data, since at() uses it as the stride.
    int width = 0, height = 0, channels = 4;
    std::vector<std::uint8_t> data;
    /// The colour at x from the left, y from the bottom (as the UI and viewports count).
    glm::vec3 at(int x, int yUp) const {
        // Rows are stored from the top, so y is turned over: in a picture 360 high, yUp 3 reads
        // row 356. Nothing checks the range, so x and yUp must lie inside the picture.
        const int y = height - 1 - yUp;
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              static_cast<std::size_t>(channels);
        return glm::vec3(data[i], data[i + 1], data[i + 2]) / 255.0f;
    }
    // Takes a viewport point as project() gives it, with x and y from 0 up to but not including 1,
    // and ignores z. At width 640, x = 0.5 reads column 320; x = 1 would be column 640, already
    // past the row.
    glm::vec3 atViewport(glm::vec3 p) const {
        return at(static_cast<int>(p.x * static_cast<float>(width)),
                  static_cast<int>(p.y * static_cast<float>(height)));
    }
};

::testing::AssertionResult near(glm::vec3 got, glm::vec3 want, float tolerance = 0.05f) {
    // Each channel is held to the tolerance by itself, so one channel that is off fails the match
    // however close the others are.
    const glm::vec3 d = glm::abs(got - want);
    if (d.r <= tolerance && d.g <= tolerance && d.b <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour (" << got.r << ", " << got.g << ", " << got.b << ") is not (" << want.r
           << ", " << want.g << ", " << want.b << ")";
}

/// Which channel stands out, as a person would name the colour.
int dominant(glm::vec3 c) {
    // Gives 0, 1 or 2 for red, green or blue, when that channel leads both others by more than
    // 0.15.
    if (c.r > c.g + 0.15f && c.r > c.b + 0.15f)
        return 0;
    if (c.g > c.r + 0.15f && c.g > c.b + 0.15f)
        return 1;
    if (c.b > c.r + 0.15f && c.b > c.g + 0.15f)
        return 2;
    // No clear leader, as with greys or with yellow (0.9, 0.9, 0.1), where red and green tie.
    return -1;
}

TEST(RendererStartTest, WithoutACurrentGlContextItRefusesToStart) {
    // A plain TEST without the fixture, because RendererTest's suite set-up makes a GL context and
    // this check needs none to be current.
    World world;
    EXPECT_THROW(Renderer(world.scene, {64, 64}), RenderError);
}

class RendererTest : public ::testing::Test {
  protected:
    // One context serves the whole suite and outlives each test's renderer. Inside namespace
    // engine a bare testing:: means engine::testing, so GoogleTest's own names are written
    // ::testing::.
    static void SetUpTestSuite() { gl_ = new testing::GlContext(WIDTH, HEIGHT); }
    static void TearDownTestSuite() {
        delete gl_;
        gl_ = nullptr;
    }

    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests may use renderer
        // without checking it for null.
        if (!gl_->ok())
            GTEST_SKIP() << "no OpenGL 3.3 context can be made here (" << gl_->error() << ")";
        const Ref<GameObject> env = world.scene.createObject("Environment");
        settings = env->addComponent<RenderSettings>();
        // All three sky colours are the same, so a sky pixel can be compared with SKY wherever it
        // lies in the picture.
        settings->sky.topColor = settings->sky.horizonColor = settings->sky.groundColor = SKY;
        settings->sky.sunSize = 0.0f;
        settings->ambientColor = glm::vec3(0.35f);
        // The sun from the right (+x), above.
        const Ref<GameObject> sunObject = world.scene.createObject("Sun");
        sunObject->transform().localPosition = {10, 10, -3};
        sunObject->addComponent<Light>()->aimPoint = glm::vec3(0.0f);

        camObject = world.scene.createObject("Main Camera");
        camObject->transform().localPosition = {0, 2, -8};
        camObject->transform().lookAt({0, 1, 0});
        camera = camObject->addComponent<Camera>();

        // The ground is in every test's scene and accounts for the 1 in the expected instance
        // counts.
        solid(Mesh::plane({200, 200}), {0.2f, 0.7f, 0.2f, 1}, {0, 0, 0});
        renderer = std::make_unique<Renderer>(world.scene, glm::ivec2(WIDTH, HEIGHT));
        // The flag is static, so the warm-up runs for the first test that gets here and is passed
        // over by the later ones.
        if (!warmedUp_) {
            engine::testing::driverWarmUp([this] { renderer->render(); });
            warmedUp_ = true;
        }
    }

    // Adds an object with a material of its own, so a test can change the returned renderer's
    // material without touching other objects. The mesh may still be shared between calls. Its
    // name is read before the pointer is moved away.
    Ref<MeshRenderer> solid(std::shared_ptr<Mesh> mesh, glm::vec4 colour, glm::vec3 at) {
        const Ref<GameObject> o = world.scene.createObject(mesh->name);
        o->transform().localPosition = at;
        return o->addComponent<MeshRenderer>(std::move(mesh), std::make_shared<Material>(colour));
    }

    // Renders once and reads that frame back, so renderer->stats() afterwards describes the
    // picture returned.
    Picture frame() {
        renderer->render();
        return Picture{WIDTH, HEIGHT, 4, renderer->readPixels()};
    }

    // Where a world point falls in the picture, for atViewport(). The result holds for the
    // camera's present position, so project after moving it.
    glm::vec3 project(glm::vec3 point) const {
        return camera->worldToViewportPoint(point, float(WIDTH) / float(HEIGHT));
    }

    static testing::GlContext* gl_;
    static inline bool warmedUp_ = false;
    World world;
    Ref<RenderSettings> settings;
    Ref<GameObject> camObject;
    Ref<Camera> camera;
    // Declared after world and so destroyed before it: the renderer is built on world.scene.
    std::unique_ptr<Renderer> renderer;
};

testing::GlContext* RendererTest::gl_ = nullptr;

TEST_F(RendererTest, ScreenshotShowsSkyGroundLitShapesAndChineseText) {
    solid(Mesh::box(), {0.8f, 0.1f, 0.1f, 1}, {-1.5f, 1, 0});
    solid(Mesh::capsule(0.5f, 2.0f), {0.2f, 0.3f, 0.9f, 1}, {1.5f, 1, 0});

    const Ref<GameObject> canvasObject = world.scene.createObject("Canvas");
    canvasObject->addComponent<Canvas>()->setWindowSize({WIDTH, HEIGHT});
    const Ref<GameObject> label = world.scene.createObject("Title", canvasObject);
    const Ref<RectTransform> rt = label->addComponent<RectTransform>();
    rt->setAnchors({0, 0}, {0, 0});
    rt->setSizeDelta({700, 160});
    rt->setAnchoredPosition({400, 960});
    const Ref<Text> text = label->addComponent<Text>();
    text->text = "<b>短跑</b> 测试";
    text->fontSize = 100;
    text->alignment = TextAnchor::MiddleCenter;

    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / "render_test_scene.png";
    ASSERT_TRUE(renderer->screenshot(file)) << renderer->lastError();
    int w = 0, h = 0, n = 0;
    // The last argument asks for 3 channels whatever the file holds, which is why the picture
    // below is built with 3 and n is not used.
    stbi_uc* png = stbi_load(file.c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    // The pixels are copied so that the loader's buffer can be freed before the size checks, which
    // leave the test when they fail.
    Picture pic{w, h, 3, std::vector<std::uint8_t>(png, png + w * h * 3)};
    stbi_image_free(png);
    ASSERT_EQ(w, WIDTH);
    ASSERT_EQ(h, HEIGHT);

    // Counted from the bottom, HEIGHT - 3 is 357, the third row from the top.
    EXPECT_TRUE(near(pic.at(WIDTH - 10, HEIGHT - 3), SKY, 0.02f)) << "sky at the top";
    EXPECT_EQ(dominant(pic.at(WIDTH / 2, 3)), 1) << "green ground at the bottom";
    EXPECT_EQ(dominant(pic.atViewport(project({-1.5f, 1, -0.5f}))), 0) << "the red box";

    // The capsule: blue, brighter on the side facing the sun (+x) than on the far side.
    const glm::vec3 lit = pic.atViewport(project({1.85f, 1, -0.3f}));
    const glm::vec3 shade = pic.atViewport(project({1.15f, 1, -0.3f}));
    EXPECT_EQ(dominant(lit), 2);
    EXPECT_GT(lit.b, shade.b + 0.1f);

    // Text: inked pixels inside its rectangle, none just below it.
    const Rect r = text->screenRect();
    // A pixel counts as inked when some channel is more than 0.1 away from SKY. This works only
    // while the label stands before plain sky; ground or a shape behind it would count as ink.
    int inked = 0, strayBelow = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
            inked += near(pic.at(x, y), SKY, 0.1f) ? 0 : 1;
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        strayBelow += near(pic.at(x, static_cast<int>(r.y) - 3), SKY, 0.1f) ? 0 : 1;
    EXPECT_GT(inked, 300);
    EXPECT_EQ(strayBelow, 0);
    EXPECT_GT(renderer->stats().uiQuads, 4);  // five glyphs, the bold pair drawn twice
}

TEST_F(RendererTest, ForegroundRenderersShowThroughWallsAndTransparentOnesBlend) {
    // The wall is centred at z = -3 and the camera is at z = -8, so both shapes at z = 0 are
    // behind it.
    solid(Mesh::box({4, 4, 0.2f}), {0.5f, 0.5f, 0.5f, 1}, {0, 1, -3});  // a wall before everything
    const Ref<MeshRenderer> racer =
        solid(Mesh::box({0.5f, 0.5f, 0.5f}), {0.9f, 0.9f, 0.1f, 1}, {-0.6f, 1, 0});
    // The two shapes come through the wall by different means: this one by the renderer's
    // foreground flag, the sphere by its material's shader.
    racer->foreground = true;
    const Ref<MeshRenderer> onTop = solid(Mesh::sphere(0.3f), {0.1f, 0.9f, 0.9f, 1}, {0.6f, 1, 0});
    onTop->material->shader = Material::SHADER_RENDER_ON_TOP;
    Picture pic = frame();
    EXPECT_TRUE(
        near(pic.atViewport(project({0, 2.8f, -3.2f})), glm::vec3(0.5f) * 0.35f * 1.0f, 0.5f));
    // Red above 0.4 with blue below 0.2 can only be the yellow box, as the grey wall has the same
    // value in all three channels.
    EXPECT_GT(pic.atViewport(project({-0.6f, 1, -0.25f})).r, 0.4f);
    EXPECT_LT(pic.atViewport(project({-0.6f, 1, -0.25f})).b, 0.2f)
        << "the foreground box is hidden";
    EXPECT_GT(pic.atViewport(project({0.6f, 1, -0.3f})).b, 0.4f)
        << "the RenderOnTop sphere is hidden";

    // A half-transparent white pane in front of the wall lightens it.
    racer->object().setActive(false);
    onTop->object().setActive(false);
    const glm::vec3 bare = frame().atViewport(project({0, 1, -3.2f}));
    const Ref<MeshRenderer> pane = solid(Mesh::quad({1, 1}), {1, 1, 1, 0.5f}, {0, 1, -3.5f});
    pane->material->blend = BlendMode::Alpha;
    // Unlit keeps the pane's white at exactly 1, so the sum expected below needs no share of
    // light.
    pane->material->shader = Material::SHADER_UNLIT;
    pane->material->renderQueue = RenderQueue::TRANSPARENT;
    const glm::vec3 behindPane = frame().atViewport(project({0, 1, -3.5f}));
    // Half of the wall plus half of white: a wall value of 0.4 becomes 0.4 * 0.5 + 0.5 = 0.7.
    EXPECT_TRUE(near(behindPane, bare * 0.5f + glm::vec3(0.5f), 0.03f));
}

TEST_F(RendererTest, OffscreenCameraFeedsAScreenAndCopiesKeepPastFrames) {
    const Ref<GameObject> screenCamObject = world.scene.createObject("Big Screen Camera");
    const Ref<Camera> screenCam = screenCamObject->addComponent<Camera>();
    // The targets differ in size, 64 by 36 and 32 by 18, so the copy also has to scale the
    // picture.
    auto live = std::make_shared<RenderTarget>(64, 36);
    auto kept = std::make_shared<RenderTarget>(32, 18);
    screenCam->targetTexture = live;
    screenCam->clearFlags = CameraClear::SolidColor;
    screenCam->backgroundColor = {1, 0, 1, 1};
    screenCam->cullingMask = 0;  // sees nothing but its background

    // Puts a target on a white, unlit quad, so the screen shows the target's colours unchanged by
    // tint or light.
    auto show = [&](std::shared_ptr<RenderTarget> target, glm::vec3 at) {
        const Ref<MeshRenderer> r = solid(Mesh::quad({1.2f, 1.2f}), {1, 1, 1, 1}, at);
        r->material->shader = Material::SHADER_UNLIT;
        r->material->renderTexture = std::move(target);
    };
    show(live, {-1, 1, 0});
    show(kept, {1, 1, 0});

    Picture pic = frame();
    EXPECT_TRUE(near(pic.atViewport(project({-1, 1, 0})), {1, 0, 1}, 0.02f)) << "the live screen";
    EXPECT_TRUE(near(pic.atViewport(project({1, 1, 0})), {0, 0, 0}, 0.02f)) << "nothing kept yet";
    // The main camera and the screen camera.
    EXPECT_EQ(renderer->stats().cameras, 2);

    // The target holds magenta from the last frame. After the next one the live screen must be
    // cyan and the kept one still magenta, which shows that the copy does not share the live
    // picture.
    live->copyTo(kept);
    screenCam->backgroundColor = {0, 1, 1, 1};
    pic = frame();  // the copy is taken before the live screen draws its new colour
    EXPECT_TRUE(near(pic.atViewport(project({-1, 1, 0})), {0, 1, 1}, 0.02f));
    EXPECT_TRUE(near(pic.atViewport(project({1, 1, 0})), {1, 0, 1}, 0.02f)) << "the kept frame";
}

TEST_F(RendererTest, EachCameraDrawsOnlyWhatItsViewCanHold) {
    // The camera sits at (0, 2, -8) looking at (0, 1, 0) with a 60 degree field of view.
    struct Case {
        const char* where;
        glm::vec3 at;
        bool drawn;
    };
    const Case cases[] = {
        {"in front", {0, 1, 0}, true},
        {"behind the camera", {0, 1, -20}, false},
        {"far off to the left", {-40, 1, 0}, false},
        {"straddling the right edge", {5.4f, 1, 0}, true},
        {"beyond the far plane", {0, 1, 1200}, false},
    };
    for (const Case& c : cases) {
        const Ref<MeshRenderer> box = solid(Mesh::box(), {0.8f, 0.1f, 0.1f, 1}, c.at);
        renderer->render();
        EXPECT_EQ(renderer->stats().instances, c.drawn ? 2 : 1) << c.where;  // and the ground
        // Hidden again so that the next case counts its own box and the ground, not the boxes
        // before it.
        box->object().setActive(false);
    }
}

TEST_F(RendererTest, CopiesOfOneMeshAndLookGoOutInOneDrawEachInItsOwnColour) {
    // The boxes share this mesh, but solid() gives each a separate material, so they can go out
    // together only if materials are matched by their look and the colour is carried per copy.
    const std::shared_ptr<Mesh> box = Mesh::box({0.8f, 0.8f, 0.8f});
    solid(box, {0.8f, 0.1f, 0.1f, 1}, {-1.5f, 1, 0});
    renderer->render();
    // The draw calls with one box in the scene. Two more boxes must add none to it, and the crowd
    // one.
    const int oneBox = renderer->stats().drawCalls;
    solid(box, {0.1f, 0.8f, 0.1f, 1}, {0, 1, 0});
    solid(box, {0.1f, 0.1f, 0.8f, 1}, {1.5f, 1, 0});

    // A crowd: forty figures sharing one mesh and material, half of them behind the camera.
    const Ref<GameObject> stand = world.scene.createObject("Stand");
    const Ref<MeshInstances> crowd = stand->addComponent<MeshInstances>(
        Mesh::capsule(0.2f, 1.0f), std::make_shared<Material>(glm::vec4(1.0f)));
    // The index picks the column and the row: i % 20 runs x from -4 to 3.6 in steps of 0.4, the
    // first twenty stand at z = 4, and the rest at z = -30, behind the camera at z = -8.
    for (int i = 0; i < 40; ++i) {
        MeshInstances::Instance figure;
        figure.placement = glm::translate(glm::mat4(1.0f),
                                          {-4.0f + 0.4f * (i % 20), 0.5f, i < 20 ? 4.0f : -30.0f});
        figure.color = {1.0f, 0.9f, 0.1f, 1.0f};
        crowd->instances.push_back(figure);
    }
    const Picture pic = frame();
    EXPECT_EQ(renderer->stats().drawCalls, oneBox + 1)
        << "the three boxes in one, the crowd in one";
    // The ground, three boxes and the twenty figures in view: the crowd is culled figure by
    // figure, not as a whole.
    EXPECT_EQ(renderer->stats().instances, 1 + 3 + 20);
    // The boxes are 0.8 deep, so their front faces are at z = -0.4 and these points lie just
    // before them.
    EXPECT_EQ(dominant(pic.atViewport(project({-1.5f, 1, -0.41f}))), 0);
    EXPECT_EQ(dominant(pic.atViewport(project({0, 1, -0.41f}))), 1);
    EXPECT_EQ(dominant(pic.atViewport(project({1.5f, 1, -0.41f}))), 2);
    // The figure with i = 3, at x = -4 + 1.2 = -2.8, looked at 0.2 nearer the camera than its
    // centre.
    const glm::vec3 figure = pic.atViewport(project({-4.0f + 0.4f * 3, 0.6f, 3.8f}));
    EXPECT_GT(figure.r, 0.3f);
    // The crowd's material is white, so the low blue has to come from the figure's own colour.
    EXPECT_LT(figure.b, 0.5f * figure.r) << "a yellow figure in the stand";
}

TEST_F(RendererTest, AScreenCameraDrawnEverySecondFrameKeepsItsPictureBetween) {
    const Ref<Camera> screenCam =
        world.scene.createObject("Big Screen Camera")->addComponent<Camera>();
    auto live = std::make_shared<RenderTarget>(64, 36);
    screenCam->targetTexture = live;
    screenCam->renderInterval = 2;
    screenCam->clearFlags = CameraClear::SolidColor;
    screenCam->cullingMask = 0;
    const Ref<MeshRenderer> screen = solid(Mesh::quad({1.2f, 1.2f}), {1, 1, 1, 1}, {0, 1, 0});
    screen->material->shader = Material::SHADER_UNLIT;
    screen->material->renderTexture = live;

    const glm::vec3 colours[] = {{1, 0, 1}, {0, 1, 1}, {1, 1, 0}, {0, 0, 1}};
    // Frames 0 and 2 draw the screen's new colour; frames 1 and 3 go on showing the one before, so
    // cyan and blue are never seen.
    const glm::vec3 shown[] = {{1, 0, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 0}};
    for (int f = 0; f < 4; ++f) {
        screenCam->backgroundColor = glm::vec4(colours[f], 1.0f);
        const Picture pic = frame();
        // The main camera draws every frame and the screen camera on even ones, giving 2, 1, 2, 1.
        EXPECT_EQ(renderer->stats().cameras, f % 2 == 0 ? 2 : 1) << "frame " << f;
        EXPECT_TRUE(near(pic.atViewport(project({0, 1, 0})), shown[f], 0.02f)) << "frame " << f;
    }
}

TEST_F(RendererTest, DrawingTheSceneAgainAllocatesNothing) {
    const std::shared_ptr<Mesh> box = Mesh::box();
    for (int i = 0; i < 6; ++i)
        solid(box, {0.2f * i, 0.3f, 0.5f, 1}, {-3.0f + i, 1, 0});
    // Together with the boxes, the pane, the crowd and the offscreen camera bring blended,
    // instanced and render-target drawing into the measured frames.
    const Ref<MeshRenderer> pane = solid(Mesh::quad({1, 1}), {1, 1, 1, 0.5f}, {0, 1, -2});
    pane->material->blend = BlendMode::Alpha;
    pane->material->renderQueue = RenderQueue::TRANSPARENT;
    const Ref<MeshInstances> crowd = world.scene.createObject("Crowd")->addComponent<MeshInstances>(
        Mesh::capsule(0.2f, 1.0f), std::make_shared<Material>(glm::vec4(1.0f)));
    crowd->instances.resize(30);
    const Ref<Camera> screenCam = world.scene.createObject("Screen Camera")->addComponent<Camera>();
    screenCam->targetTexture = std::make_shared<RenderTarget>(64, 36);
    // Unmeasured frames first, in which storage kept from frame to frame may still grow to the
    // size this scene needs.
    for (int i = 0; i < 3; ++i)
        renderer->render();
    // Without the counting operator new the count would stay 0 and the check below would pass
    // without showing anything.
    if (!testing::AllocationCounter::available())
        GTEST_SKIP() << "allocations are not counted under the address sanitizer";
    // Counting starts here, so building the scene and the first frames are left out.
    const testing::AllocationCounter allocations;
    for (int i = 0; i < 3; ++i) {
        // Moving the camera means that work depending on the view is covered too, not just the
        // repeat of an identical frame.
        camObject->transform().localPosition.x = 0.1f * i;  // the view moves; the scene stays
        renderer->render();
    }
    EXPECT_EQ(allocations.count(), 0);
}

TEST_F(RendererTest, WithoutCamerasTheDefaultViewIsDrawnAndAScreenshotToABadPathFails) {
    // This is the scene's one camera, so with it inactive the renderer falls back on the default
    // view set next.
    camObject->setActive(false);
    renderer->setDefaultView({0, 30, -60}, {0, 0, 0});
    const Picture pic = frame();
    EXPECT_TRUE(near(pic.at(WIDTH / 2, HEIGHT - 2), SKY, 0.02f));
    EXPECT_EQ(dominant(pic.at(WIDTH / 2, 2)), 1);
    // On Unix /dev/null is a device and not a directory, so no file can be made beneath it,
    // whatever rights the test runs with.
    EXPECT_FALSE(renderer->screenshot("/dev/null/shot.png"));
    // The message has to name the path, so that whoever reads it can tell which file failed.
    EXPECT_NE(renderer->lastError().find("/dev/null/shot.png"), std::string::npos);
}

}  // namespace
}  // namespace engine
