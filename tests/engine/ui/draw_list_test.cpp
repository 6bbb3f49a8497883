// The canvas keeps its walk of the hierarchy between frames and the hit test keeps the layout
// of shared parents within one pass: every change to the UI must still show at once.
#include <functional>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace engine::testing {
namespace {

// Adds helpers that build drawable boxes and turn the canvas's draw order into one line of names,
// so that an expected order can be written as a string.
class DrawListTest : public UiTest {
  protected:
    Ref<GameObject> imageBox(Ref<GameObject> parent, const std::string& name) {
        Ref<GameObject> o = box(parent, name, 0, 0, 10, 10);
        o->addComponent<Image>();
        return o;
    }

    // Asking for the order also fills the canvas's cache, so a change made after this call is
    // tested against a cached walk.
    std::string drawn() const {
        std::string out;
        for (const Ref<Graphic>& g : canvas->graphicsInDrawOrder())
            out += (out.empty() ? "" : " ") + g->gameObject()->name();
        return out;
    }

    // Destroying is deferred; this carries it out without running a whole frame.
    void flush() { world.scene.flushDestroyed(); }
};

// The order is depth first: a parent comes before its children, and siblings follow their index.
// The steps build on each other, so each expected string includes the effects of those before it,
// and moving a step changes the results after it.
TEST_F(DrawListTest, DrawOrderFollowsEveryChangeOfTheTree) {
    const Ref<GameObject> a = imageBox(canvasObject, "A");
    const Ref<GameObject> b = imageBox(canvasObject, "B");
    const Ref<GameObject> b1 = imageBox(b, "B1");
    const Ref<GameObject> nested = box(canvasObject, "Nested", 0, 0, 10, 10);
    const Ref<Canvas> nestedCanvas = nested->addComponent<Canvas>();
    imageBox(nested, "N1");
    Ref<GameObject> d;

    struct Step {
        const char* what;
        std::function<void()> change;
        const char* expected;
    };
    const Step steps[] = {
        {"as built", [] {}, "A B B1 N1"},
        {"nested canvas sorts itself", [&] { nestedCanvas->overrideSorting = true; }, "A B B1"},
        {"nested canvas back in line", [&] { nestedCanvas->overrideSorting = false; }, "A B B1 N1"},
        {"nested canvas disabled draws with us",
         [&] {
             // Sorting for itself would take N1 out of this list, but a disabled canvas no longer
             // draws, so its graphics fall back to the parent canvas. Both settings stay in force
             // for the remaining steps.
             nestedCanvas->overrideSorting = true;
             nestedCanvas->setEnabled(false);
         },
         "A B B1 N1"},
        {"sibling moved first", [&] { b->setSiblingIndex(0); }, "B B1 A N1"},
        {"reparented under a child", [&] { a->setParent(b1, false); }, "B B1 A N1"},
        {"reparented back to the root canvas", [&] { a->setParent(canvasObject, false); },
         "B B1 N1 A"},
        {"subtree deactivated", [&] { b->setActive(false); }, "N1 A"},
        {"subtree active again", [&] { b->setActive(true); }, "B B1 N1 A"},
        {"graphic disabled", [&] { b1->getComponent<Image>()->setEnabled(false); }, "B N1 A"},
        {"object with a graphic added", [&] { d = imageBox(b, "D"); }, "B D N1 A"},
        {"graphic added to a plain node", [&] { nested->addComponent<Image>(); },
         "B D Nested N1 A"},
        {"subtree destroyed",
         [&] {
             world.scene.destroy(b);
             flush();
         },
         "Nested N1 A"},
    };
    for (const Step& s : steps) {
        // Reading the order after every change leaves a cached walk behind for the next change to
        // invalidate.
        s.change();
        EXPECT_EQ(drawn(), s.expected) << s.what;
    }
}

// The buttons cover x from 100 to 300 and from 150 to 350 at the same height, so the tested point
// (200, 150) lies in both and the draw order decides. These steps also build on each other.
TEST_F(DrawListTest, HitTestsSeeMovesAndReordersAtOnce) {
    const Ref<Button> first = button(canvasObject, "First", 100, 100, 200, 100);
    const Ref<Button> second = button(canvasObject, "Second", 150, 100, 200, 100);
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* expected;  // nullptr: nothing
    };
    const Step steps[] = {
        {"the later sibling is on top", [] {}, "Second"},
        {"order swapped", [&] { second->gameObject()->setSiblingIndex(0); }, "First"},
        {"top one moved away",
         [&] {
             first->gameObject()->getComponent<RectTransform>()->setAnchoredPosition({900, 900});
         },
         "Second"},
        {"moved by its transform from outside",
         [&] {
             // Local positions count from the centre of the 1920 x 1080 canvas, so this puts the
             // button far beyond its top-right corner and leaves nothing under the point.
             second->transform().localPosition = {1500.0f, 900.0f, 0.0f};
         },
         nullptr},
        {"moved back by its transform",
         // Anchored at the canvas's bottom-left corner, which is (-960, -540) in its units.
         [&] {
             second->transform().localPosition = {-960.0f + 150.0f, -540.0f + 100.0f, 0.0f};
         },
         "Second"},
    };
    for (const Step& s : steps) {
        s.change();
        const Ref<GameObject> hit = ui.raycast({200, 150});
        if (s.expected == nullptr) {
            // The name is read only if the expectation fails, and then there is an object to read
            // it from.
            EXPECT_FALSE(hit) << s.what << ": hit " << hit->name();
        } else {
            // Must be an ASSERT, because the next line uses the object.
            ASSERT_TRUE(hit) << s.what;
            EXPECT_EQ(hit->name(), s.expected) << s.what;
        }
    }
}

// A copy that took over the cached walk would go on listing the source's graphics. Renaming the
// copied object is what makes the two distinguishable, as both would otherwise be called "A".
TEST_F(DrawListTest, ACopiedCanvasDrawsItsOwnGraphics) {
    imageBox(canvasObject, "A");
    ASSERT_EQ(drawn(), "A");  // the source's walk is cached now
    const Ref<GameObject> copy = world.scene.instantiate(canvasObject);
    copy->findChild("A")->setName("A copy");
    std::vector<std::string> names;
    for (const Ref<Graphic>& g : copy->getComponent<Canvas>()->graphicsInDrawOrder())
        names.push_back(g->gameObject()->name());
    EXPECT_EQ(names, std::vector<std::string>{"A copy"});
    // The source must not pick up the copy's graphics either.
    EXPECT_EQ(drawn(), "A");
}

// The memo may only save work and must not change a result, so the rectangles are compared exactly
// and not within a tolerance.
TEST_F(DrawListTest, LayoutKeptForAPassGivesThePlainRectangles) {
    // Stretched, scaled, nested and moved-from-outside objects, queried through one memo in
    // an order where parents are met before and after their children.
    const Ref<GameObject> panel = box(canvasObject, "Panel", 300, 200, 800, 400);
    panel->transform().localScale = {1.5f, 0.75f, 1.0f};
    // Has no RectTransform, so it passes the panel's rectangle on to its children while its own
    // offset and scale still apply.
    const Ref<GameObject> plain = world.scene.createObject("Plain", panel);
    plain->transform().localPosition = {12.5f, -7.0f, 0.0f};
    plain->transform().localScale = {0.5f, 2.0f, 1.0f};
    const Ref<GameObject> stretched = box(plain, "Stretched", 0, 0, 0, 0);
    auto srt = stretched->getComponent<RectTransform>();
    // The anchors span 0.8 of the panel's 800 and half of its 400, so with the size delta the box
    // is 637 x 205 before scaling.
    srt->setAnchors({0.1f, 0.2f}, {0.9f, 0.7f});
    srt->setSizeDelta({-3.0f, 5.0f});
    const Ref<GameObject> leaf = box(stretched, "Leaf", 33.3f, 11.1f, 40, 20);
    const Ref<GameObject> moved = box(panel, "Moved", 10, 10, 50, 50);
    moved->transform().localPosition = {77.7f, 55.5f, 0.0f};  // taken over at the next query

    // The leaf comes first, so its ancestors are worked out on the way before they are asked for
    // themselves. It comes again at the end, when the memo already holds the answers.
    const std::vector<Ref<GameObject>> order = {leaf, panel, moved, stretched, plain, leaf};
    std::vector<Rect> plainRects;
    {
        // The plain results come from a copy made before the first query, so that asking for them
        // cannot settle the pending move of "Moved" in the original. Objects are matched by name,
        // so the names in this tree must stay unique.
        const Ref<GameObject> copy = world.scene.instantiate(canvasObject);
        for (const Ref<GameObject>& o : order) {
            const Ref<GameObject> same = copy->findDescendant(o->name());
            plainRects.push_back(RectTransform::screenRectOf(*same));
        }
    }
    // One memo serves the whole loop, which is valid because nothing in the tree changes between
    // the queries.
    RectTransform::LayoutMemo memo;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Rect r = RectTransform::screenRectOf(*order[i], memo);
        EXPECT_EQ(r.x, plainRects[i].x) << order[i]->name();
        EXPECT_EQ(r.y, plainRects[i].y) << order[i]->name();
        EXPECT_EQ(r.width, plainRects[i].width) << order[i]->name();
        EXPECT_EQ(r.height, plainRects[i].height) << order[i]->name();
    }
}

}  // namespace
}  // namespace engine::testing
