#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/key_code.h"

union SDL_Event;

namespace engine {

class Log;

enum class TouchPhase { Began, Moved, Stationary, Ended };

/// One finger on the screen, in pixels from the bottom-left of the window.
struct Touch {
    std::int64_t id = 0;
    glm::vec2 position{0.0f};
    TouchPhase phase = TouchPhase::Began;
    /// The UI's pointer id of this finger (the mouse is 0; fingers count from 1).
    int pointerId = 1;
    /// Lifted in the frame it came down: it ends at the next frame, so the press is seen.
    bool endPending = false;
};

enum class ControllerSide { Left, Right };

/// The input service: keyboard, pointer, touches, game controllers and the touch-input
/// layer's named virtual buttons, as seen by the current frame.
///
/// Everything arrives as SDL events (`handleSdlEvent`), the same from a person's devices as
/// from an automation script that pushes events into SDL's queue. Frame protocol:
/// `beginFrame()`, then the frame's events, then `eventsDelivered()`; then the game reads,
/// and `physicsStepDone()` follows every physics step.
///
/// Every press is kept, however short: a key, mouse button, finger, controller button or
/// trigger released in the frame it went down stays down for that frame and is released at
/// the next one; a virtual button held in a frame stays held until a physics step saw it.
class Input {
  public:
    /// SDL's controller button numbers of the shoulders (checked against SDL in the source).
    static constexpr int CONTROLLER_LEFT_SHOULDER = 9;
    static constexpr int CONTROLLER_RIGHT_SHOULDER = 10;
    /// SDL's controller buttons the menus use.
    static constexpr int CONTROLLER_A = 0;
    static constexpr int CONTROLLER_B = 1;
    static constexpr int CONTROLLER_DPAD_UP = 11;
    static constexpr int CONTROLLER_DPAD_DOWN = 12;
    static constexpr int CONTROLLER_DPAD_LEFT = 13;
    static constexpr int CONTROLLER_DPAD_RIGHT = 14;
    /// An analogue trigger holds a leg from half way down (0 released, 1 fully down).
    static constexpr float TRIGGER_HELD_THRESHOLD = 0.5f;
    /// The left stick moves the menu focus once pushed this far (0 centre, 1 fully out).
    static constexpr float STICK_NAVIGATION_THRESHOLD = 0.5f;

    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    /// Where the one-line notices go (a controller without a standard mapping); may be null.
    void setLog(Log* log) { log_ = log; }

    // ---- frame protocol --------------------------------------------------------------------

    /// Starts a frame: clears last frame's edges, text and wheel, drops ended touches, marks
    /// the rest stationary, then releases what was pressed and released last frame.
    void beginFrame();
    /// Feeds one SDL event (keys, mouse, wheel, text, fingers, controllers, window size,
    /// focus and leaving). Opens game controllers as they are plugged in.
    void handleSdlEvent(const SDL_Event& event);
    /// The frame's events are in: every virtual button held now is kept held until the next
    /// physics step has read it.
    void eventsDelivered();
    /// A physics step has read the virtual buttons.
    void physicsStepDone();

    /// The window's size in pixels, for turning SDL's top-left coordinates around.
    void setWindowSize(int width, int height);
    /// Releases every held key, button and finger (focus lost: their up would never arrive).
    void releaseAll();

    // ---- virtual buttons -------------------------------------------------------------------

    /// The on-screen control of virtual button `name` is pressed or not (set by the UI).
    void setOnScreenButtonHeld(std::string_view name, bool held);
    /// Binds a key to virtual button `name` (key::NONE unbinds).
    void bindVirtualButton(std::string_view name, int keyCode);
    /// The key bound to virtual button `name`, key::NONE when none is.
    int boundKey(std::string_view name) const;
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
    /// Controllers plugged in and open now.
    int controllerCount() const { return static_cast<int>(controllers_.size()); }
    /// Where the D-pad or the left stick asked the menu focus to move this frame: x right,
    /// y up, each -1, 0 or 1; (0, 0) when neither did.
    glm::ivec2 navigationThisFrame() const { return navigation_; }

    /// Text typed this frame (UTF-8).
    const std::string& textTyped() const { return text_; }

    /// Virtual button `name` is held: its on-screen control is pressed, its bound key is
    /// held, or a controller's shoulder or trigger of its side is held (or it was, in a frame
    /// no physics step has run since). An unknown name reads as not held.
    bool getVirtualButton(std::string_view name) const;

    int windowWidth() const { return windowWidth_; }
    int windowHeight() const { return windowHeight_; }

  private:
    /// Held, and its edges this frame; a release in the frame of the press waits a frame.
    struct Switch {
        bool held = false;
        bool down = false;
        bool up = false;
        bool releasePending = false;
        void set(bool on);
        void beginFrame();
    };
    struct VirtualButton {
        bool onScreen = false;
        bool latched = false;
        int keyCode = key::NONE;
        bool hasSide = false;
        ControllerSide side = ControllerSide::Right;
    };
    struct Controller {
        std::array<bool, key::CONTROLLER_BUTTON_COUNT> buttons{};
        float leftTrigger = 0.0f;
        float rightTrigger = 0.0f;
        glm::vec2 stick{0.0f};
        glm::ivec2 stickDirection{0};
    };
    struct SdlControllers;

    void setKeyState(int code, bool held);
    void setPointerPosition(glm::vec2 position);
    void setMouseButton(int button, bool held);
    void touchDown(std::int64_t id, glm::vec2 position);
    void touchMove(std::int64_t id, glm::vec2 position);
    void touchUp(std::int64_t id, glm::vec2 position);
    void setControllerButton(int controller, int button, bool held);
    void setControllerAxis(int controller, int axis, float value);
    void refreshControllerButton(int button);
    void refreshTriggers();
    void removeController(int controller);
    void handleKey(const SDL_Event& event);
    void handleWindow(const SDL_Event& event);
    void handleControllerDevice(const SDL_Event& event);
    void handleJoystickAdded(int deviceIndex);
    bool virtualHeldNow(const VirtualButton& b) const;
    VirtualButton& virtualButton(std::string_view name);
    glm::vec2 fromWindowTopLeft(float x, float y) const;

    std::array<Switch, key::CODE_COUNT> keys_{};
    std::array<Switch, 2> triggers_{};  // any controller's trigger past half way, by side
    glm::vec2 pointer_{0.0f};
    bool pointerSeen_ = false;
    glm::vec2 scroll_{0.0f};
    std::vector<Touch> touches_;
    int nextTouchPointerId_ = 1;
    std::string text_;
    glm::ivec2 navigation_{0};
    std::map<int, Controller> controllers_;
    std::map<std::string, VirtualButton, std::less<>> virtualButtons_;
    int windowWidth_ = 1280;
    int windowHeight_ = 720;
    Log* log_ = nullptr;
    std::unique_ptr<SdlControllers> sdlControllers_;
};

}  // namespace engine
