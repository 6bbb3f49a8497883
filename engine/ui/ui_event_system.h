#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/ref.h"
#include "engine/ui/pointer_event.h"

namespace engine {

class Canvas;
class Input;
class Scene;
class GameObject;
class InputField;
class Selectable;
class TextMetrics;

/// Turns the pointers into UI events, once a frame, so UI logic runs headless as it does in a
/// window. The app calls process() in the frame loop's BeforeUpdate hook with the pointer
/// state of the frame; handlers (PointerHandler: the controls and PointerEvents) are called
/// from there, before any update.
///
/// Hit testing: the top-most graphic with raycastTarget under the pointer, on an active object,
/// not in a subtree a canvas group keeps from pointer input (CanvasGroup). Root canvases are
/// searched from the highest sortOrder down (at equal order the later one first), and within
/// a canvas later siblings and children are on top of what comes before them.
///
/// Events: enter and leave go to every object from the hit graphic's object up to its canvas
/// when the pointer comes to or leaves it (leaving innermost first, entering outermost first);
/// objects that were deactivated or destroyed meanwhile get no leave. A press goes to the
/// first object up from the hit that has a handler; drag follows each later frame it is held,
/// up when it is released, then click when the release is over that same object. A pointer
/// that is missing from a frame's list was lifted where it was last seen.
class UiEventSystem {
  public:
    /// The scene must outlive the event system.
    explicit UiEventSystem(Scene& scene) : scene_(scene) {}

    /// The window size in pixels, handed to every root canvas at each process().
    void setWindowSize(glm::vec2 pixels) { windowSize_ = pixels; }
    std::optional<glm::vec2> windowSize() const { return windowSize_; }
    /// Glyph metrics handed to every root canvas at each process() (null: the estimate).
    void setTextMetrics(const TextMetrics* metrics) {
        textMetrics_ = metrics;
        hasTextMetrics_ = true;
    }

    /// One frame of a person's input: the mouse (once it was ever placed) and every finger as
    /// pointers, typing, Backspace and Return for the focused field, and the gamepad's menu
    /// controls (D-pad or stick move the focus, A clicks it, B presses the back button).
    void processInput(const Input& input);
    /// One frame with one pointer (the mouse, id 0).
    void process(const PointerState& pointer);
    /// One frame with every pointer present (mouse and touches, distinct ids).
    void process(std::span<const PointerState> pointers);
    /// Hands the window size and metrics to every root canvas now (process() does it too).
    void applyCanvasSettings();

    /// The object of the top-most graphic under `position` (window pixels), or null.
    Ref<GameObject> raycast(glm::vec2 position) const;
    /// The object the pointer's last hit landed on, or null.
    Ref<GameObject> hoveredObject(int pointerId = 0) const;
    /// The object the pointer's current press went to, or null.
    Ref<GameObject> pressedObject(int pointerId = 0) const;

    /// The keyboard, for the focused input field: text typed (UTF-8), Backspace, Return.
    /// Each returns false when no field has the focus.
    bool typeText(std::string_view utf8);
    bool backspace();
    bool submit();
    /// The input field that has the keyboard, or null.
    Ref<InputField> focusedInputField() const;

    /// A gamepad's menu controls. `navigate` moves the focus to the nearest control in
    /// `direction` (x right, y up) among those a person can reach now (active, interactable,
    /// not covered at their centre); the first move focuses the top-left one.
    void navigate(glm::ivec2 direction);
    /// Clicks the focused control as a pointer would; false when no reachable one has it.
    bool activateFocused();
    /// Clicks the back or close button a person sees on top; false when none is shown.
    bool back();
    /// The control the gamepad's focus is on, or null.
    Ref<Selectable> focusedControl() const { return focus_; }

  private:
    struct Track {
        int id = 0;
        glm::vec2 position{0.0f};
        bool held = false;
        glm::vec2 pressPosition{0.0f};
        Ref<GameObject> pressTarget;
        std::vector<Ref<GameObject>> hoverChain;  // hit object first, then its ancestors
    };

    void applyCanvasSettings(const std::vector<Ref<Canvas>>& canvases);
    /// Every canvas of the scene, active or not; walked again only when components changed.
    const std::vector<Ref<Canvas>>& allCanvases();
    void update(Track& track, const PointerState& state, const std::vector<Ref<Canvas>>& layers);
    void lift(Track& track);
    void hover(Track& track, std::vector<Ref<GameObject>> chain);
    void press(Track& track);
    void release(Track& track);
    PointerEvent eventOf(const Track& track) const;
    const Track* find(int pointerId) const;
    std::vector<Ref<Selectable>> reachableControls();
    void setFocus(const Ref<Selectable>& control);

    Scene& scene_;
    std::optional<glm::vec2> windowSize_;
    const TextMetrics* textMetrics_ = nullptr;
    bool hasTextMetrics_ = false;
    std::vector<Track> tracks_;
    std::vector<Ref<Canvas>> canvases_;
    std::optional<std::uint64_t> canvasesVersion_;
    Ref<Selectable> focus_;
    std::vector<PointerState> framePointers_;
};

}  // namespace engine
