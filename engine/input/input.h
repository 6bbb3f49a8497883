#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/input_event.h"
#include "engine/input/key_code.h"

union SDL_Event;

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

/// One finger on the screen, in pixels from the bottom-left of the window.
struct Touch {
    std::int64_t id = 0;
    glm::vec2 position{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

enum class ControllerSide { Left, Right };

/// The input service: keyboard, pointer, touches, game controllers and the touch-input
/// layer's named virtual buttons, as seen by the current frame.
///
/// Frame protocol: `beginFrame()` clears the edges of the previous frame and delivers queued
/// events; then the frame's events are fed (`handleSdlEvent` in a window, the `pressKey` ...
/// family in headless runs and tests); then the game reads. Edges are kept apart from the
/// held state, so a key pressed and released between two frames still went down and up.
class Input {
  public:
    /// SDL's controller button numbers of the shoulders (checked against SDL in the source).
    static constexpr int CONTROLLER_LEFT_SHOULDER = 9;
    static constexpr int CONTROLLER_RIGHT_SHOULDER = 10;
    /// An analogue trigger counts as held from this far down (0 released, 1 fully down).
    static constexpr float TRIGGER_HELD_THRESHOLD = 0.35f;

    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // ---- frame protocol --------------------------------------------------------------------

    /// Starts a frame: clears last frame's edges, text and wheel, drops ended touches, marks
    /// the rest stationary, then applies the events queued with `enqueue`.
    void beginFrame();

    /// Feeds one SDL event (keys, mouse, wheel, text, fingers, controllers, window size and
    /// focus). Opens game controllers as they are plugged in.
    void handleSdlEvent(const SDL_Event& event);

    /// Queues an event for the start of the next frame, for sources that run after the
    /// frame's readers (an automation routine): the next frame's updates all see it.
    void enqueue(InputEvent event);

    /// Applies an event now.
    void apply(const InputEvent& event);

    // ---- feeding ---------------------------------------------------------------------------

    /// Key `code` (key::...) goes down; a key already held makes no new edge. Codes outside
    /// [0, key::CODE_COUNT) are ignored.
    void pressKey(int code);
    void releaseKey(int code);
    /// Releases every held key and button (focus lost: their key-up would never arrive).
    void releaseAll();

    /// The window's size in pixels, for turning SDL's top-left coordinates around.
    void setWindowSize(int width, int height);
    /// Pointer position (pixels from the bottom-left) and whether the primary button is held.
    void setPointer(glm::vec2 position, bool primaryHeld);
    void setPointerPosition(glm::vec2 position);
    /// Mouse button 0 (primary), 1 (secondary), 2 (middle) ... up to key::MOUSE_BUTTON_COUNT.
    void setMouseButton(int button, bool held);
    void addScroll(glm::vec2 delta);

    void touchDown(std::int64_t id, glm::vec2 position);
    void touchMove(std::int64_t id, glm::vec2 position);
    void touchUp(std::int64_t id, glm::vec2 position);

    /// Controller `controller`'s button (SDL numbering) held or not.
    void setControllerButton(int controller, int button, bool held);
    /// Controller `controller`'s analogue trigger on `side`, 0 released to 1 fully down.
    void setControllerTrigger(int controller, ControllerSide side, float value);
    /// Forgets a controller, releasing whatever it held.
    void removeController(int controller);

    /// Text typed this frame (UTF-8), for input fields.
    void typeText(std::string_view utf8);

    /// Automation holds or lets go of virtual button `name`.
    void holdVirtual(std::string_view name);
    void releaseVirtual(std::string_view name);
    /// The on-screen control of virtual button `name` is pressed or not (set by the UI).
    void setOnScreenButtonHeld(std::string_view name, bool held);
    /// Binds a key to virtual button `name` (key::NONE unbinds).
    void bindVirtualButton(std::string_view name, int keyCode);
    /// Which controller shoulder and trigger hold virtual button `name`. "R" has the right
    /// side and "L" the left from the start.
    void bindVirtualButtonToController(std::string_view name, ControllerSide side);

    // ---- reading ---------------------------------------------------------------------------

    /// Key `code` is held this frame (false for codes out of range).
    bool getKey(int code) const;
    /// Key `code` went down this frame.
    bool getKeyDown(int code) const;
    /// Key `code` went up this frame.
    bool getKeyUp(int code) const;
    bool anyKey() const;
    bool anyKeyDown() const;
    /// The lowest code that went down this frame, key::NONE when none did.
    int firstKeyDownThisFrame() const;
    /// The lowest code held this frame, key::NONE when none is.
    int firstHeldKey() const;

    /// Pointer position in pixels from the bottom-left of the window.
    glm::vec2 pointerPosition() const { return pointer_; }
    /// Whether a pointer has ever been placed or pressed: before that (a headless run, a
    /// window the mouse never entered) there is nothing to hover.
    bool hasPointer() const { return pointerSeen_; }
    bool pointerHeld() const { return getKey(key::MOUSE_0); }
    bool pointerDown() const { return getKeyDown(key::MOUSE_0); }
    bool pointerUp() const { return getKeyUp(key::MOUSE_0); }
    bool getMouseButton(int button) const;
    bool getMouseButtonDown(int button) const;
    bool getMouseButtonUp(int button) const;
    /// Wheel movement this frame (y positive away from the user).
    glm::vec2 scrollDelta() const { return scroll_; }

    /// Fingers on the screen this frame; those lifted this frame are listed with phase Ended.
    const std::vector<Touch>& touches() const { return touches_; }

    /// Any controller's shoulder button or trigger on `side` is held.
    bool controllerSideHeld(ControllerSide side) const;

    /// Text typed this frame (UTF-8).
    const std::string& textTyped() const { return text_; }

    /// Virtual button `name` is held: its on-screen control is pressed, automation holds it,
    /// its bound key is held, or a controller's shoulder or trigger of its side is held.
    /// An unknown name reads as not held.
    bool getVirtualButton(std::string_view name) const;

    int windowWidth() const { return windowWidth_; }
    int windowHeight() const { return windowHeight_; }

  private:
    struct VirtualButton {
        bool onScreen = false;
        bool automation = false;
        int keyCode = key::NONE;
        bool hasSide = false;
        ControllerSide side = ControllerSide::Right;
    };
    struct Controller {
        std::array<bool, key::CONTROLLER_BUTTON_COUNT> buttons{};
        float leftTrigger = 0.0f;
        float rightTrigger = 0.0f;
    };
    struct SdlControllers;

    void setKeyState(int code, bool held);
    void refreshControllerButton(int button);
    VirtualButton& virtualButton(std::string_view name);
    glm::vec2 fromWindowTopLeft(float x, float y) const;
    void handleControllerDevice(const SDL_Event& event);

    std::array<bool, key::CODE_COUNT> held_{};
    std::array<bool, key::CODE_COUNT> down_{};
    std::array<bool, key::CODE_COUNT> up_{};
    glm::vec2 pointer_{0.0f};
    bool pointerSeen_ = false;
    glm::vec2 scroll_{0.0f};
    std::vector<Touch> touches_;
    std::string text_;
    std::map<int, Controller> controllers_;
    std::map<std::string, VirtualButton, std::less<>> virtualButtons_;
    std::vector<InputEvent> queued_;
    int windowWidth_ = 1280;
    int windowHeight_ = 720;
    std::unique_ptr<SdlControllers> sdlControllers_;
};

}  // namespace engine
