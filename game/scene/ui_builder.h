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
/// 1920x1080 reference units. Only the scene builder uses it.
class UiBuilder {
public:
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
    /// A text object; returns its Text.
    engine::Ref<engine::Text> text(const std::string& name, engine::Ref<engine::GameObject> parent,
                                   glm::vec2 centre, glm::vec2 size, const std::string& content,
                                   int fontSize);
    /// A button tagged "Button" with a "Text" child holding its label; returns its Button.
    engine::Ref<engine::Button> button(const std::string& name,
                                       engine::Ref<engine::GameObject> parent, glm::vec2 centre,
                                       glm::vec2 size, const std::string& label);

private:
    engine::Scene& scene_;
};

}  // namespace game
