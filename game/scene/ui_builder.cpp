/*
 * Creates scene objects and attaches the layout and drawing components that turn them into UI
 * elements. Fixed-size elements all go through panel(), so a text is a panel with a Text added,
 * and a button is a coloured panel with a text nested inside. Nothing is remembered between calls:
 * each one makes new objects, and the caller wires up the returned reference.
 */
#include "game/scene/ui_builder.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace game {

namespace {

/// Buttons read as light panels with dark labels on every theme.
constexpr glm::vec4 BUTTON_COLOUR{0.95f, 0.95f, 0.95f, 0.9f};
constexpr glm::vec4 LABEL_COLOUR{0.1f, 0.1f, 0.1f, 1.0f};
constexpr int BUTTON_FONT_SIZE = 36;

}  // namespace

engine::Ref<engine::GameObject> UiBuilder::canvas(const std::string& name, glm::vec2 windowSize) {
    auto obj = scene_.createObject(name);
    auto c = obj->addComponent<engine::Canvas>();
    c->setWindowSize(windowSize);
    return obj;
}

engine::Ref<engine::GameObject> UiBuilder::fullPanel(const std::string& name,
                                                     engine::Ref<engine::GameObject> parent,
                                                     glm::vec4 background) {
    auto obj = scene_.createObject(name, parent);
    auto rt = obj->addComponent<engine::RectTransform>();
    // Anchors on opposite corners tie the size to the parent's, so the zero size delta means no
    // margin or overhang.
    rt->setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rt->setSizeDelta({0.0f, 0.0f});
    if (background.a > 0.0f) obj->addComponent<engine::Image>()->color = background;
    return obj;
}

engine::Ref<engine::GameObject> UiBuilder::panel(const std::string& name,
                                                 engine::Ref<engine::GameObject> parent,
                                                 glm::vec2 centre, glm::vec2 size,
                                                 glm::vec4 background) {
    auto obj = scene_.createObject(name, parent);
    auto rt = obj->addComponent<engine::RectTransform>();
    // Both anchors share the bottom-left corner, so the size delta is the whole size. With the
    // middle pivot, centre {100, 50} and size {40, 20} cover x 80 to 120 and y 40 to 60.
    rt->setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(centre);
    if (background.a > 0.0f) obj->addComponent<engine::Image>()->color = background;
    return obj;
}

engine::Ref<engine::Text> UiBuilder::text(const std::string& name,
                                          engine::Ref<engine::GameObject> parent, glm::vec2 centre,
                                          glm::vec2 size, const std::string& content,
                                          int fontSize) {
    // No background is passed, so the default alpha of 0 leaves the Image out.
    auto obj = panel(name, parent, centre, size);
    auto t = obj->addComponent<engine::Text>();
    t->text = content;
    t->fontSize = fontSize;
    t->alignment = engine::TextAnchor::MiddleCenter;
    return t;
}

engine::Ref<engine::Button> UiBuilder::button(const std::string& name,
                                              engine::Ref<engine::GameObject> parent,
                                              glm::vec2 centre, glm::vec2 size,
                                              const std::string& label) {
    auto obj = panel(name, parent, centre, size, BUTTON_COLOUR);
    // GlobalController finds buttons by this tag to disable them during a screen transition; an
    // untagged one would stay interactable.
    obj->setTag("Button");
    auto b = obj->addComponent<engine::Button>();
    // The position counts from the button's own bottom-left corner, so half the size centres the
    // label: a 200x80 button gives {100, 40}.
    auto labelText = text("Text", obj, size * 0.5f, size, label, BUTTON_FONT_SIZE);
    labelText->color = LABEL_COLOUR;
    return b;
}

}  // namespace game
