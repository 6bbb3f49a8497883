#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"

namespace engine::testing {

/// A world with one root canvas at the reference resolution, and helpers to lay out UI.
class UiTest : public ::testing::Test {
  protected:
    UiTest() {
        canvasObject = scene().createObject("Canvas");
        canvas = canvasObject->addComponent<Canvas>();
        canvasObject->addComponent<RectTransform>();
    }

    Scene& scene() { return world.scene; }

    /// A UI object anchored at its parent's bottom-left corner, pivot bottom-left, so `x, y`
    /// and `w, h` are its rectangle in the parent's units.
    Ref<GameObject> box(Ref<GameObject> parent, const std::string& name, float x, float y, float w,
                        float h) {
        Ref<GameObject> o = scene().createObject(name, parent);
        Ref<RectTransform> rt = o->addComponent<RectTransform>();
        rt->setAnchors({0, 0}, {0, 0});
        rt->setPivot({0, 0});
        rt->setSizeDelta({w, h});
        rt->setAnchoredPosition({x, y});
        return o;
    }

    /// A box with an Image and a Button.
    Ref<Button> button(Ref<GameObject> parent, const std::string& name, float x, float y, float w,
                       float h) {
        Ref<GameObject> o = box(parent, name, x, y, w, h);
        o->addComponent<Image>();
        return o->addComponent<Button>();
    }

    void pointer(glm::vec2 p, bool held = false) { ui.process(PointerState{p, held, 0}); }
    void clickAt(glm::vec2 p) {
        pointer(p, true);
        pointer(p, false);
    }

    World world;
    UiEventSystem ui{world.scene};
    Ref<GameObject> canvasObject;
    Ref<Canvas> canvas;
};

inline void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

}  // namespace engine::testing
