/*
 * Checks how anchors, pivot, size and scale turn into rectangles on the screen. The first two
 * tests feed tables to the pure functions for the layout and the canvas scale; the others build
 * objects on a canvas and compare screen rectangles, anchored positions and Transform positions.
 * Two units are in play: canvas units, measured against a 1920 x 1080 reference, and window
 * pixels, which are canvas units times the scale factor s. After a change of the window size,
 * applyCanvasSettings has to run before anything is measured.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "ui_fixture.h"

namespace engine::testing {
namespace {

// The size is the span between the anchors plus the size delta, and the position moves the pivot
// away from the matching point in that span. For "top bar" the span is 100 x 0, giving 100 x 40;
// the top edge lies at 50 - 10 = 40, so the bottom edge is at 0.
TEST(RectLayout, AnchorsPivotAndSizeTable) {
    const Rect parent{-50, -50, 100, 100};  // a 100 x 100 parent with a centred pivot
    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Rect expected;
    };
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 10}, {-10, -5, 20, 10}},
        {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}, {-45, -45, 10, 10}},
        {"top-right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {10, 10}, {35, 35, 10, 10}},
        {"stretched inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {-40, -40, 80, 80}},
        {"stretched, pivot corner", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {-20, -20}, {-50, -50, 80, 80}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 40}, {-50, 0, 100, 40}},
        {"middle half",
         {0.25f, 0.25f},
         {0.75f, 0.75f},
         {0.5f, 0.5f},
         {10, 0},
         {0, 0},
         {-15, -25, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect r = RectTransform::layout(parent, c.anchorMin, c.anchorMax, c.pivot, c.position,
                                             c.sizeDelta);
        expectRect(r, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
}

// The width and height ratios are blended as powers, not averaged: at match 0.5, a 2560 x 1080
// window gives the square root of 4/3 times 1. That is also why 1080 x 1920 gives exactly 1, as
// its two ratios cancel out. Match 0 uses the width alone and match 1 the height alone.
TEST(CanvasScale, ScaleFactorBlendsWidthAndHeight) {
    const glm::vec2 ref{1920, 1080};
    struct Case {
        glm::vec2 window;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1920, 1080}, 0.5f, 1.0f},
        {{1280, 720}, 0.5f, 2.0f / 3.0f},
        {{3840, 2160}, 0.5f, 2.0f},
        {{2560, 1080}, 0.5f, std::sqrt(4.0f / 3.0f)},
        {{1080, 1920}, 0.5f, 1.0f},
        {{1280, 1080}, 0.0f, 2.0f / 3.0f},
        {{1280, 1080}, 1.0f, 1.0f},
        {{0, 1080}, 0.5f, 1.0f},  // a minimised window keeps a usable scale
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Canvas::scaleFactorFor(c.window, ref, c.match), c.scale, 1e-5f)
            << c.window.x << "x" << c.window.y << " match " << c.match;
    }
}

class RectTransformTest : public UiTest {};

// Holds one object per kind of anchoring against windows of different shapes, including a wide and
// an upright one.
TEST_F(RectTransformTest, ScreenRectsFollowTheWindowSize) {
    const Ref<GameObject> topRight = scene().createObject("Top Right", canvasObject);
    auto tr = topRight->addComponent<RectTransform>();
    tr->setAnchors({1, 1}, {1, 1});
    tr->setPivot({1, 1});
    tr->setSizeDelta({200, 100});
    tr->setAnchoredPosition({-20, -20});

    const Ref<GameObject> panel = scene().createObject("Panel", canvasObject);
    auto pr = panel->addComponent<RectTransform>();
    pr->setAnchors({0, 0}, {1, 1});
    pr->setSizeDelta({-100, -100});
    const Ref<GameObject> cell = box(panel, "Cell", 10, 10, 50, 50);
    const Ref<GameObject> centre = scene().createObject("Centre", canvasObject);
    centre->addComponent<RectTransform>();  // defaults: centred, 100 x 100

    const glm::vec2 windows[] = {
        {1920, 1080}, {1280, 720}, {3840, 2160}, {2560, 1080}, {1080, 1920}};
    for (const glm::vec2 w : windows) {
        SCOPED_TRACE(::testing::Message() << w.x << "x" << w.y);
        ui.setWindowSize(w);
        ui.applyCanvasSettings();
        // The same blend at match 0.5, worked out here independently of the canvas.
        const float s = std::sqrt(w.x / 1920.0f * w.y / 1080.0f);
        EXPECT_NEAR(canvas->scaleFactor(), s, 1e-5f);
        EXPECT_NEAR(canvasObject->transform().localScale.x, s, 1e-5f);
        // The right edge stays 20 units from the window's edge and the width is 200, which puts
        // the left edge at 220 units from it.
        expectRect(RectTransform::screenRectOf(*topRight), w.x - 220 * s, w.y - 120 * s, 200 * s,
                   100 * s);
        // A size delta of -100 about the centred pivot takes 50 units off each side.
        expectRect(RectTransform::screenRectOf(*panel), 50 * s, 50 * s, w.x - 100 * s,
                   w.y - 100 * s);
        // The panel's inset of 50 plus the cell's own offset of 10.
        expectRect(RectTransform::screenRectOf(*cell), 60 * s, 60 * s, 50 * s, 50 * s);
        expectRect(RectTransform::screenRectOf(*centre), w.x / 2 - 50 * s, w.y / 2 - 50 * s,
                   100 * s, 100 * s);
        // The Transform agrees: world positions under the canvas are window pixels.
        const glm::vec3 placed = cell->transform().position();
        EXPECT_NEAR(placed.x, 60 * s, 1e-2f);
        EXPECT_NEAR(placed.y, 60 * s, 1e-2f);
    }
}

TEST_F(RectTransformTest, LocalScaleScalesAboutThePivotAndReachesChildren) {
    const Ref<GameObject> bar = box(canvasObject, "Bar", 100, 100, 400, 20);
    // The pivot is at the bottom-left corner, so the bar shrinks towards its left edge: still at
    // 100, but 100 wide instead of 400.
    bar->transform().localScale = {0.25f, 1.0f, 1.0f};  // an energy bar at a quarter
    const Ref<GameObject> mark = box(bar, "Mark", 200, 0, 10, 10);
    for (const glm::vec2 w : {glm::vec2(1920, 1080), glm::vec2(1280, 720)}) {
        ui.setWindowSize(w);
        ui.applyCanvasSettings();
        const float s = w.x / 1920.0f;
        expectRect(RectTransform::screenRectOf(*bar), 100 * s, 100 * s, 100 * s, 20 * s);
        // The parent's scale applies to the child's offset and width alike: 100 + 200 * 0.25 = 150
        // and 10 * 0.25 = 2.5.
        expectRect(RectTransform::screenRectOf(*mark), 150 * s, 100 * s, 2.5f * s, 10 * s);
    }
}

// A position written to the Transform is converted into an offset from the anchor, here the
// top-right corner: 100 - 1920 = -1820 and 200 - 1080 = -880. The offset is what is kept, so the
// marker moves with the corner when the window shrinks.
TEST_F(RectTransformTest, MovingTheTransformBecomesTheAnchoredPosition) {
    const Ref<GameObject> marker = scene().createObject("Marker", canvasObject);
    auto rt = marker->addComponent<RectTransform>();
    rt->setAnchors({1, 1}, {1, 1});
    rt->setPivot({1, 1});
    marker->transform().setPosition({100, 200, 0});
    EXPECT_NEAR(rt->anchoredPosition().x, -1820.0f, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().y, -880.0f, 1e-3f);
    // Still anchored to the top-right corner when the window changes.
    ui.setWindowSize({1280, 720});
    ui.applyCanvasSettings();
    // The window is now 2/3 of the reference size, so the stored offset shrinks by the same
    // factor.
    EXPECT_NEAR(rt->screenPosition().x, 1280 - 1820 * 2.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(rt->screenPosition().y, 720 - 880 * 2.0f / 3.0f, 1e-3f);

    // Setting the anchored position wins over the Transform from then on.
    rt->setAnchoredPosition({-10, -10});
    EXPECT_NEAR(marker->transform().position().x, 1280 - 10 * 2.0f / 3.0f, 1e-3f);
}

TEST_F(RectTransformTest, ReparentingKeepsTheScreenPlace) {
    const Ref<GameObject> panel = box(canvasObject, "Panel", 300, 200, 500, 500);
    const Ref<GameObject> item = box(panel, "Item", 40, 30, 60, 20);
    const Rect before = RectTransform::screenRectOf(*item);
    // Passing true keeps the place on the screen, so the anchored position has to take up the
    // panel's offset: 300 + 40 = 340.
    item->setParent(canvasObject, true);
    const Rect after = RectTransform::screenRectOf(*item);
    expectRect(after, before.x, before.y, before.width, before.height);
    EXPECT_NEAR(item->getComponent<RectTransform>()->anchoredPosition().x, 340.0f, 1e-3f);
}

// Pointer positions are pixels and have to be divided by the scale before use as anchored
// positions. At scale 0.5, (400, 300) becomes (800, 600), and 270 units less in height gives 330.
TEST_F(RectTransformTest, DialogPlacedInCanvasUnitsFromPointerPixels) {
    ui.setWindowSize({960, 540});
    ui.applyCanvasSettings();
    const float s = canvasObject->transform().localScale.x;
    ASSERT_FLOAT_EQ(s, 0.5f);
    const Ref<GameObject> dialog = box(canvasObject, "Dialog", 0, 0, 300, 200);
    auto rt = dialog->getComponent<RectTransform>();
    rt->setPivot({0.5f, 0.5f});
    const glm::vec2 pointerPx{400, 300};
    rt->setAnchoredPosition({pointerPx.x / s, pointerPx.y / s - 270});
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(800, 330));
    EXPECT_NEAR(rt->screenPosition().x, 400.0f, 1e-3f);
    // The 270 units subtracted above are 135 pixels at this scale.
    EXPECT_NEAR(rt->screenPosition().y, 300.0f - 135.0f, 1e-3f);

    // Takes pixels and does the division itself: (100, 50) becomes (200, 100).
    rt->setScreenPosition({100, 50});
    EXPECT_NEAR(rt->anchoredPosition().x, 200.0f, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().y, 100.0f, 1e-3f);
}

TEST_F(RectTransformTest, SetSizeAccountsForStretchedAnchors) {
    const Ref<GameObject> o = scene().createObject("Half", canvasObject);
    auto rt = o->addComponent<RectTransform>();
    rt->setAnchors({0, 0}, {1, 0.5f});
    rt->setSize({300, 100});
    // The anchors span 1920 x 540, and the size delta is what has to be added to that span to
    // reach the wanted size, so it is negative here.
    EXPECT_EQ(rt->sizeDelta(), glm::vec2(300 - 1920, 100 - 540));
    EXPECT_EQ(rt->rect().size(), glm::vec2(300, 100));
}

// An object without a RectTransform does not break the anchoring: its child stretches over the
// canvas as if it were a direct child, and is still shifted by the object's own position.
TEST_F(RectTransformTest, PlainObjectsPassTheirParentsRectangleOn) {
    const Ref<GameObject> group = scene().createObject("Screen", canvasObject);  // no RectTransform
    const Ref<GameObject> full = scene().createObject("Full", group);
    auto rt = full->addComponent<RectTransform>();
    rt->setAnchors({0, 0}, {1, 1});
    // Needed because the default size of 100 x 100 would be added to the stretched span.
    rt->setSizeDelta({0, 0});
    expectRect(RectTransform::screenRectOf(*full), 0, 0, 1920, 1080);
    group->transform().localPosition = {100, 0, 0};
    expectRect(RectTransform::screenRectOf(*full), 100, 0, 1920, 1080);
}

}  // namespace
}  // namespace engine::testing
