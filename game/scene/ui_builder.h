#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {
class Text;
class Button;
}  // namespace engine

namespace game {

/// Makes the UI objects of the game scene: panels, texts and buttons laid out in the canvas's
/// 1920x1080 reference units, in the one style of UiStyle. Only the scene builder uses it.
///
/// Everything is placed by its centre in its parent's reference rectangle, and anchored at
/// that same fraction of the parent: the canvas never gets smaller than the reference in
/// either direction (Expand), so on a wider or taller window the gaps between controls only
/// grow and nothing leaves the window.
class UiBuilder {
  public:
    /// A window opened over the screens: `root` (the named object, shown and hidden) shades
    /// the whole canvas and takes the pointer; `body` is the opaque panel the window's
    /// controls go in, laid out in the window's own size.
    struct Window {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::GameObject> body;
    };

    explicit UiBuilder(engine::Scene& scene) : scene_(scene) {}

    /// The root canvas (reference resolution 1920x1080) for the given window size.
    engine::Ref<engine::GameObject> canvas(const std::string& name, glm::vec2 windowSize);
    /// A panel filling its parent, optionally with a background colour (alpha 0: none).
    engine::Ref<engine::GameObject> fullPanel(const std::string& name,
                                              engine::Ref<engine::GameObject> parent,
                                              glm::vec4 background = glm::vec4(0.0f));
    /// A rectangle of `size` whose centre sits at `centre` (from the parent's bottom-left).
    engine::Ref<engine::GameObject> panel(const std::string& name,
                                          engine::Ref<engine::GameObject> parent, glm::vec2 centre,
                                          glm::vec2 size, glm::vec4 background = glm::vec4(0.0f));
    /// A text object, optionally on a background of its own size (alpha 0: none); its
    /// colours are kept readable on the nearest background behind it. Returns its Text.
    engine::Ref<engine::Text> text(const std::string& name, engine::Ref<engine::GameObject> parent,
                                   glm::vec2 centre, glm::vec2 size, const std::string& content,
                                   int fontSize, glm::vec4 background = glm::vec4(0.0f));
    /// A button tagged "Button" with a "Text" child holding its label; returns its Button.
    engine::Ref<engine::Button> button(const std::string& name,
                                       engine::Ref<engine::GameObject> parent, glm::vec2 centre,
                                       glm::vec2 size, const std::string& label);
    /// An inactive window of `size` in the canvas's centre, with `title` in its title bar
    /// (none when empty).
    Window window(const std::string& name, engine::Ref<engine::GameObject> canvas, glm::vec2 size,
                  const std::string& title);
    /// Pins `object` to its parent's bottom-left corner, for controls code moves in
    /// canvas units from there (under the pointer).
    static void anchorBottomLeft(const engine::Ref<engine::GameObject>& object);
    /// The size `object` was laid out with, in reference units (a root canvas: the reference).
    static glm::vec2 authoredSize(const engine::Ref<engine::GameObject>& object);

  private:
    engine::Scene& scene_;
};

}  // namespace game
