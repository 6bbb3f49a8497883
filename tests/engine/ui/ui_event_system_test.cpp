/*
 * Drives the UI event system with hand-made pointer states and checks which object is hit, which
 * events it receives and which buttons click. The hit tests call raycast directly, while the event
 * tests go through process, which compares the new pointer states with what was hovered and
 * pressed before. Order therefore matters within a test: each pointer call continues from the last
 * one. EventLog turns the callbacks into lines of text, and reading it with take empties it for
 * the next step.
 */
#include "engine/ui/ui_event_system.h"

#include <string>
#include <vector>

#include "engine/ui/find_control.h"
#include "engine/ui/pointer_events.h"
#include "ui_fixture.h"

namespace engine::testing {
namespace {

// Adds nothing to UiTest but a suite name of its own. Each test gets a fresh world, so objects and
// sort orders do not carry over.
class HitTest : public UiTest {};

TEST_F(HitTest, TopMostGraphicWins) {
    // Two overlapping buttons, the later sibling drawn over the earlier; a child over its
    // parent; a label that takes no hits; a hidden button; an invisible hit area.
    button(canvasObject, "Under", 100, 100, 200, 100);
    const Ref<Button> over = button(canvasObject, "Over", 250, 100, 200, 100);
    // The badge's position is relative to Over, so it covers x 400 to 440 and y 150 to 190 on the
    // canvas. The point (420, 170) below falls inside it.
    const Ref<GameObject> badge = box(over->gameObject(), "Badge", 150, 50, 40, 40);
    badge->addComponent<Image>();
    const Ref<GameObject> label = box(over->gameObject(), "Label", 0, 0, 200, 100);
    label->addComponent<Text>()->text = "Over";
    const Ref<Button> hidden = button(canvasObject, "Hidden", 600, 100, 100, 100);
    hidden->gameObject()->setActive(false);
    const Ref<GameObject> clear = box(canvasObject, "Clear", 800, 100, 100, 100);
    clear->addComponent<Image>()->color = glm::vec4(0.0f);
    const Ref<GameObject> noTarget = box(canvasObject, "No Target", 1000, 100, 100, 100);
    noTarget->addComponent<Image>()->raycastTarget = false;

    struct Case {
        glm::vec2 at;
        const char* expected;  // nullptr: nothing
    };
    // Under spans x 100 to 300 and Over 250 to 450, so (275, 150) lies in both and the later
    // sibling wins. The lower left corner belongs to the rectangle: (100, 100) hits, (99.9, 100)
    // does not. A fully transparent image still takes hits; turning raycastTarget off is what
    // stops them.
    const Case cases[] = {
        {{150, 150}, "Under"},  {{275, 150}, "Over"},  {{420, 170}, "Badge"},
        {{460, 150}, nullptr},  {{650, 150}, nullptr}, {{850, 150}, "Clear"},
        {{1050, 150}, nullptr}, {{100, 100}, "Under"}, {{99.9f, 100}, nullptr},
    };
    for (const Case& c : cases) {
        const Ref<GameObject> hit = ui.raycast(c.at);
        if (c.expected == nullptr) {
            // The streamed message is evaluated only when the expectation fails, so hit->name() is
            // not reached with a null hit.
            EXPECT_FALSE(hit) << c.at.x << "," << c.at.y << " hit " << hit->name();
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the hit.
            ASSERT_TRUE(hit) << c.at.x << "," << c.at.y;
            EXPECT_EQ(hit->name(), c.expected) << c.at.x << "," << c.at.y;
        }
    }
}

TEST_F(HitTest, CanvasGroupsDecideWhetherAnOverlayTakesThePointer) {
    button(canvasObject, "Button", 100, 100, 200, 100);
    const Ref<GameObject> overlay = scene().createObject("Overlay", canvasObject);
    auto ort = overlay->addComponent<RectTransform>();
    // Anchors at opposite corners with a zero size delta stretch the overlay over the whole
    // canvas. As the later sibling it lies above the button, so the button is hit only when the
    // group lets the pointer through.
    ort->setAnchors({0, 0}, {1, 1});
    ort->setSizeDelta({0, 0});
    overlay->addComponent<Image>()->color = glm::vec4(0, 0, 0, 1);
    const Ref<CanvasGroup> group = overlay->addComponent<CanvasGroup>();

    struct Case {
        float alpha;
        bool blocksRaycasts;
        bool groupEnabled;
        const char* expected;
    };
    // A group lets the pointer through when its alpha is 0 or blocksRaycasts is off, and an alpha
    // of 0.1 still blocks. The last row disables the group: its alpha of 0 no longer counts and
    // the overlay's image takes the hit.
    const Case cases[] = {
        {1.0f, true, true, "Overlay"}, {0.1f, true, true, "Overlay"},
        {0.0f, true, true, "Button"},  {1.0f, false, true, "Button"},
        {0.0f, false, true, "Button"}, {0.0f, true, false, "Overlay"},
    };
    for (const Case& c : cases) {
        group->setAlpha(c.alpha);
        group->blocksRaycasts = c.blocksRaycasts;
        group->setEnabled(c.groupEnabled);
        const Ref<GameObject> hit = ui.raycast({150, 150});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->name(), c.expected) << "alpha " << c.alpha << " blocks " << c.blocksRaycasts
                                           << " enabled " << c.groupEnabled;
    }

    // A group inside a click-through group can take the pointer back.
    group->setEnabled(true);
    // The last case left the group disabled with alpha 0. Both are restored so that blocksRaycasts
    // alone decides what follows.
    group->setAlpha(1.0f);
    group->blocksRaycasts = false;
    const Ref<GameObject> window = box(overlay, "Window", 120, 120, 50, 50);
    window->addComponent<Image>();
    const Ref<CanvasGroup> inner = window->addComponent<CanvasGroup>();
    // The window's own group blocks raycasts, but the click-through parent still applies to it, so
    // the button underneath is hit until the inner group ignores its parents.
    EXPECT_EQ(ui.raycast({130, 130})->name(), "Button");
    inner->ignoreParentGroups = true;
    EXPECT_EQ(ui.raycast({130, 130})->name(), "Window");
}

TEST_F(HitTest, SortOrderStacksCanvases) {
    const Ref<GameObject> otherObject = scene().createObject("Other Canvas");
    otherObject->addComponent<Canvas>();
    button(canvasObject, "Low", 0, 0, 100, 100);
    button(otherObject, "High", 0, 0, 100, 100);
    EXPECT_EQ(ui.raycast({50, 50})->name(), "High");  // equal order: the later canvas on top
    canvas->sortOrder = 5;
    EXPECT_EQ(ui.raycast({50, 50})->name(), "Low");
    // A nested canvas that overrides sorting is a layer of its own.
    const Ref<GameObject> popup = box(canvasObject, "Popup Canvas", 0, 0, 100, 100);
    const Ref<Canvas> nested = popup->addComponent<Canvas>();
    button(popup, "Popup", 0, 0, 50, 50);
    button(canvasObject, "Later Sibling", 0, 0, 100, 100);
    // Without overrideSorting the nested canvas keeps its place in the hierarchy, so the sibling
    // created after it covers the popup.
    EXPECT_EQ(ui.raycast({25, 25})->name(), "Later Sibling");
    nested->overrideSorting = true;
    // 10 beats the root canvas's 5, which lifts the popup above its later sibling.
    nested->sortOrder = 10;
    EXPECT_EQ(ui.raycast({25, 25})->name(), "Popup");
    otherObject->setActive(false);
    // Now 0 is below the root's 5, so the overriding canvas sinks beneath its own parent canvas.
    // The other canvas is switched off first to keep it out of the comparison.
    nested->sortOrder = 0;
    EXPECT_EQ(ui.raycast({25, 25})->name(), "Later Sibling");
}

/// Records every event the PointerEvents of the watched objects receive.
class EventLog {
  public:
    // The listeners capture this, so the log must stay at its address while events can still fire.
    // The object's name is copied when watching starts, and a later rename would not show up in
    // the lines.
    void watch(const Ref<GameObject>& o) {
        auto events = o->addComponent<PointerEvents>();
        const std::string name = o->name();
        // Builds one listener per event kind. The outer lambda fixes the word, the inner one
        // appends a line such as "enter A" when the event fires.
        auto add = [this, name](const char* what) {
            return [this, name, what](const PointerEvent&) {
                lines.push_back(std::string(what) + " " + name);
            };
        };
        events->onPointerEnter.addListener(add("enter"));
        events->onPointerExit.addListener(add("exit"));
        events->onPointerDown.addListener(add("down"));
        events->onPointerUp.addListener(add("up"));
        events->onPointerClick.addListener(add("click"));
    }
    // Hands over the lines and leaves the log empty, so each check sees just the events since the
    // previous take.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

// A and B sit side by side on a panel that has an image of its own. The gaps between the buttons
// therefore hit the panel, and the pointer can cross from one button to the other without leaving
// their common parent.
class PointerEventsTest : public UiTest {
  protected:
    PointerEventsTest() {
        panel = box(canvasObject, "Panel", 0, 0, 1000, 500);
        panel->addComponent<Image>();
        a = button(panel, "A", 100, 100, 100, 100);
        b = button(panel, "B", 300, 100, 100, 100);
        a->onClick.addListener([this] { ++clicksA; });
        b->onClick.addListener([this] { ++clicksB; });
        log.watch(panel);
        log.watch(a->gameObject());
        log.watch(b->gameObject());
    }
    Ref<GameObject> panel;
    Ref<Button> a;
    Ref<Button> b;
    int clicksA = 0;
    int clicksB = 0;
    EventLog log;
};

TEST_F(PointerEventsTest, EnterLeaveAndClickSequences) {
    pointer({1500, 800});
    EXPECT_EQ(log.take(), Lines{});
    pointer({150, 150});
    EXPECT_EQ(log.take(), (Lines{"enter Panel", "enter A"}));
    pointer({160, 160});  // moving within A: nothing new
    EXPECT_EQ(log.take(), Lines{});
    EXPECT_TRUE(a->isHovered());
    pointer({350, 150});
    // Panel is an ancestor of both buttons, so it stays entered and receives neither an exit nor a
    // second enter.
    EXPECT_EQ(log.take(), (Lines{"exit A", "enter B"}));
    EXPECT_FALSE(a->isHovered());

    pointer({350, 150}, true);
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(b->currentSelectionState(), SelectionState::Pressed);
    pointer({350, 150}, false);
    EXPECT_EQ(log.take(), (Lines{"down B", "up B", "click B"}));
    EXPECT_EQ(clicksB, 1);
    EXPECT_FALSE(b->isPressed());

    // Press on B, slide to A, release: the press ends on B, and nothing is clicked.
    pointer({350, 150}, true);
    pointer({150, 150}, true);
    pointer({150, 150}, false);
    // The release goes to the object that was pressed, even though the pointer is now over A. A
    // click needs press and release on the same object, so neither button counts one.
    EXPECT_EQ(log.take(), (Lines{"down B", "exit B", "enter A", "up B"}));
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(clicksB, 1);

    // A press on the panel alone goes to the panel.
    pointer({600, 300}, true);
    pointer({600, 300}, false);
    // Move and press arrive in one call: the hover change is delivered first, then the press.
    // Panel gets no enter, since it was already entered through A.
    EXPECT_EQ(log.take(), (Lines{"exit A", "down Panel", "up Panel", "click Panel"}));

    pointer({1500, 800});
    EXPECT_EQ(log.take(), Lines{"exit Panel"});
}

TEST_F(PointerEventsTest, ANonInteractableButtonIgnoresClicksButSeesThePointer) {
    a->interactable = false;
    clickAt({150, 150});
    EXPECT_EQ(clicksA, 0);
    // Being non-interactable gates the button's onClick, not the event delivery: PointerEvents on
    // the same object still reports the click.
    EXPECT_EQ(log.take(), (Lines{"enter Panel", "enter A", "down A", "up A", "click A"}));
    EXPECT_FALSE(a->click());
    EXPECT_EQ(a->currentSelectionState(), SelectionState::Disabled);

    a->interactable = true;
    EXPECT_TRUE(a->click());
    EXPECT_EQ(clicksA, 1);
    // A canvas group that is not interactable disables everything under it.
    panel->addComponent<CanvasGroup>()->interactable = false;
    EXPECT_FALSE(a->click());
    clickAt({150, 150});
    EXPECT_EQ(clicksA, 1);
    // So does an inactive object.
    panel->getComponent<CanvasGroup>()->interactable = true;
    a->gameObject()->setActive(false);
    EXPECT_FALSE(a->click());
    EXPECT_EQ(clicksA, 1);
}

TEST_F(PointerEventsTest, ClicksOnALabelReachItsButton) {
    const Ref<GameObject> label = box(a->gameObject(), "Text", 0, 0, 100, 100);
    label->addComponent<Text>()->text = "A";
    const Ref<GameObject> icon = box(a->gameObject(), "Icon", 10, 10, 20, 20);
    icon->addComponent<Image>();
    clickAt({150, 150});
    // The icon covers x and y from 110 to 130 and is the graphic that gets hit. It has no button,
    // so the click passes up to A; the hovered object stays the icon itself.
    clickAt({115, 115});
    EXPECT_EQ(clicksA, 2);
    EXPECT_EQ(ui.hoveredObject()->name(), "Icon");
}

TEST_F(PointerEventsTest, ObjectsSwitchedOffGetNoLeaveAndEnterAgainWhenBack) {
    pointer({150, 150});
    log.take();
    a->gameObject()->setActive(false);
    pointer({150, 150});
    // The pointer now hits the panel, which was already entered, and the inactive button is
    // dropped without an exit event.
    EXPECT_EQ(log.take(), Lines{});
    a->gameObject()->setActive(true);
    pointer({150, 150});
    EXPECT_EQ(log.take(), Lines{"enter A"});

    // Destroyed mid-press: the release reaches nothing and clicks nothing.
    pointer({150, 150}, true);
    scene().destroy(a->gameObject());
    // Destruction takes effect at the end of a frame, so a frame has to run before the release. It
    // sends no pointer input, because this test installs no hook for that.
    world.runFrame(1.0f / 60.0f);
    pointer({150, 150}, false);
    EXPECT_EQ(log.take(), (Lines{"down A"}));
    EXPECT_EQ(clicksA, 0);
}

TEST_F(PointerEventsTest, TouchesPressTwoControlsAtOnce) {
    const PointerState both[] = {{{150, 150}, true, 1}, {{350, 150}, true, 2}};
    // Each state is position, held and pointer id. The ids keep the two presses apart, so one
    // finger can lift while the other holds.
    ui.process(both);
    EXPECT_TRUE(a->isPressed());
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(ui.pressedObject(1), a->gameObject());
    // Finger 1 lifts (it is no longer reported): A is released and clicked where it was.
    const PointerState one[] = {{{350, 150}, true, 2}};
    ui.process(one);
    EXPECT_FALSE(a->isPressed());
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
    // An empty list means no pointer is left, which releases finger 2 and clicks B.
    ui.process(std::span<const PointerState>());
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(clicksB, 1);
    EXPECT_FALSE(a->isHovered());
}

TEST_F(PointerEventsTest, StateTintIsAppliedInTheFrame) {
    world.runFrame(1.0f / 60.0f);
    const Ref<Image> image = a->getComponent<Image>();
    EXPECT_EQ(image->tint, a->colors.normalColor);
    // process updates the hover state; the tint is written when the next frame runs, so the check
    // has to come after runFrame.
    ui.process(PointerState{{150, 150}, false, 0});
    world.runFrame(1.0f / 60.0f);
    EXPECT_EQ(image->tint, a->colors.highlightedColor);
    a->interactable = false;
    world.runFrame(1.0f / 60.0f);
    EXPECT_EQ(image->tint, a->colors.disabledColor);
    EXPECT_EQ(image->color, glm::vec4(1.0f));  // the game's own colour is left alone
    EXPECT_FLOAT_EQ(image->drawColor().a, a->colors.disabledColor.a);
}

TEST_F(PointerEventsTest, RunsInTheFrameLoopHook) {
    glm::vec2 where{1500, 800};
    bool held = false;
    // The hook captures the two locals by reference, so changing them between frames feeds new
    // input. No frame may run after the test body ends, as the references would dangle.
    world.loop.addHook(FrameHook::BeforeUpdate, [&] { ui.process(PointerState{where, held, 0}); });
    world.runFrame(1.0f / 60.0f);
    where = {150, 150};
    held = true;
    world.runFrame(1.0f / 60.0f);
    held = false;
    world.runFrame(1.0f / 60.0f);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(PointerEventsTest, ControlsAreFoundByObjectName) {
    // A second object named B, without a button. The search must match name and component together
    // instead of stopping at the first object with that name.
    const Ref<GameObject> plain = scene().createObject("B", canvasObject);  // no button on it
    (void)plain;
    EXPECT_EQ(findControl<Button>(scene(), "B"), b);
    EXPECT_FALSE(findControl<Button>(scene(), "Panel"));
    b->gameObject()->setActive(false);
    EXPECT_FALSE(findControl<Button>(scene(), "B"));
}

}  // namespace
}  // namespace engine::testing
