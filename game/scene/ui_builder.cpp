/*
 * Builds UI objects in the scene from centre positions and sizes given in the parent's reference
 * units. panel turns a centre into anchors at the same fraction of the parent, and text and button
 * add their components to such a panel, while window puts a full-parent shade behind a centred
 * body. Parent sizes come from authoredSize, which walks up the hierarchy to the root canvas, so a
 * parent needs its canvas and rect set up before children are placed in it.
 */
#include "game/scene/ui_builder.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/contrast.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/scene/ui_style.h"

namespace game {

namespace {

/// Anchors at `centre`'s fraction of the parent; an axis the parent has no size in keeps its
/// left or bottom edge.
glm::vec2 anchorFor(glm::vec2 centre, glm::vec2 parentSize) {
    // The test per axis avoids a division by zero. A centre of (480, 270) in a 1920x1080 parent
    // gives (0.25, 0.25).
    return {parentSize.x > 0.0f ? centre.x / parentSize.x : 0.0f,
            parentSize.y > 0.0f ? centre.y / parentSize.y : 0.0f};
}

}  // namespace

engine::Ref<engine::GameObject> UiBuilder::canvas(const std::string& name, glm::vec2 windowSize) {
    auto obj = scene_.createObject(name);
    auto c = obj->addComponent<engine::Canvas>();
    c->scaleMode = engine::Canvas::ScaleMode::Expand;
    c->setWindowSize(windowSize);
    return obj;
}

engine::Ref<engine::GameObject> UiBuilder::fullPanel(const std::string& name,
                                                     engine::Ref<engine::GameObject> parent,
                                                     glm::vec4 background) {
    auto obj = scene_.createObject(name, parent);
    auto rt = obj->addComponent<engine::RectTransform>();
    rt->setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rt->setSizeDelta({0.0f, 0.0f});
    if (background.a > 0.0f)
        obj->addComponent<engine::Image>()->color = background;
    return obj;
}

engine::Ref<engine::GameObject> UiBuilder::panel(const std::string& name,
                                                 engine::Ref<engine::GameObject> parent,
                                                 glm::vec2 centre, glm::vec2 size,
                                                 glm::vec4 background) {
    const glm::vec2 parentSize = authoredSize(parent);
    auto obj = scene_.createObject(name, parent);
    auto rt = obj->addComponent<engine::RectTransform>();
    const glm::vec2 anchor = anchorFor(centre, parentSize);
    rt->setAnchors(anchor, anchor);
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta(size);
    // Zero where the anchor already lands on the centre. On an axis where the parent has no size
    // the anchor is 0, so the whole offset is carried here: centre.x = 30 gives 30.
    rt->setAnchoredPosition(centre - anchor * parentSize);
    if (background.a > 0.0f)
        obj->addComponent<engine::Image>()->color = background;
    return obj;
}

engine::Ref<engine::Text> UiBuilder::text(const std::string& name,
                                          engine::Ref<engine::GameObject> parent, glm::vec2 centre,
                                          glm::vec2 size, const std::string& content, int fontSize,
                                          glm::vec4 background) {
    auto obj = panel(name, parent, centre, size, background);
    auto t = obj->addComponent<engine::Text>();
    t->text = content;
    t->fontSize = fontSize;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->color = UiStyle::TEXT;
    t->minimumContrast = engine::Contrast::BODY_TEXT;
    return t;
}

engine::Ref<engine::Button> UiBuilder::button(const std::string& name,
                                              engine::Ref<engine::GameObject> parent,
                                              glm::vec2 centre, glm::vec2 size,
                                              const std::string& label) {
    // A white image the button's state tints.
    auto obj = panel(name, parent, centre, size, glm::vec4(1.0f));
    obj->setTag("Button");
    auto b = obj->addComponent<engine::Button>();
    b->colors.normalColor = UiStyle::CONTROL_NORMAL;
    b->colors.highlightedColor = UiStyle::CONTROL_HOVER;
    b->colors.pressedColor = UiStyle::CONTROL_PRESSED;
    b->colors.disabledColor = UiStyle::CONTROL_DISABLED;
    // The label is placed in the button's own rectangle, so half the button's size is its middle.
    auto labelText = text("Text", obj, size * 0.5f, size, label, UiStyle::LABEL_SIZE);
    labelText->color = UiStyle::TEXT_ON_LIGHT;
    return b;
}

UiBuilder::Window UiBuilder::window(const std::string& name, engine::Ref<engine::GameObject> canvas,
                                    glm::vec2 size, const std::string& title) {
    Window w;
    w.root = fullPanel(name, canvas, UiStyle::MODAL_SHADE);
    // The root stretches over the canvas with no size delta, so its authored size is the canvas's:
    // 1920x1080 puts the body at (960, 540).
    w.body = panel(name + " Panel", w.root, authoredSize(w.root) * 0.5f, size, UiStyle::WINDOW);
    if (!title.empty()) {
        auto bar = panel(name + " Title Bar", w.body,
                         {size.x * 0.5f, size.y - UiStyle::TITLE_BAR_HEIGHT * 0.5f},
                         {size.x, UiStyle::TITLE_BAR_HEIGHT}, UiStyle::WINDOW_TITLE_BAR);
        // Coordinates are now relative to the bar, not the body, hence half the bar's height
        // rather than a distance from the window's top.
        text(name + " Title", bar, {size.x * 0.5f, UiStyle::TITLE_BAR_HEIGHT * 0.5f},
             {size.x - 2.0f * UiStyle::PADDING, UiStyle::TITLE_BAR_HEIGHT}, "<b>" + title + "</b>",
             UiStyle::HEADING_SIZE);
    }
    w.root->setActive(false);
    return w;
}

void UiBuilder::anchorBottomLeft(const engine::Ref<engine::GameObject>& object) {
    if (!object)
        return;
    auto rt = object->getComponent<engine::RectTransform>();
    if (!rt)
        return;
    const glm::vec2 parentSize = authoredSize(object->parent());
    // Rebuilds the centre panel was given, before the anchors change: anchor 0.25 of 1920 plus
    // offset 0 is 480. This relies on both anchors being the same point, since only the minimum is
    // read.
    const glm::vec2 centre = rt->anchoredPosition() + rt->anchorMin() * parentSize;
    rt->setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rt->setAnchoredPosition(centre);
}

glm::vec2 UiBuilder::authoredSize(const engine::Ref<engine::GameObject>& object) {
    if (!object)
        return glm::vec2(0.0f);
    if (auto c = object->getComponent<engine::Canvas>(); c && c->isRootCanvas())
        return c->referenceResolution;
    auto rt = object->getComponent<engine::RectTransform>();
    // An object without a rect passes its parent's size through, and the recursion ends at a root
    // canvas or at a null parent, which counts as zero.
    if (!rt)
        return authoredSize(object->parent());
    // The anchor span takes its share of the parent and the size delta is added. Point anchors
    // span 0, leaving just the delta, while a full panel spans 1 with delta 0 and so matches its
    // parent.
    return authoredSize(object->parent()) * (rt->anchorMax() - rt->anchorMin()) + rt->sizeDelta();
}

}  // namespace game
