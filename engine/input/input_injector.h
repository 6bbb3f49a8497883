#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

struct _SDL_Joystick;

namespace engine {

/// Plays a person's devices into SDL's event queue: keys, the mouse, fingers, typed text and
/// gamepads (attached through SDL's virtual joystick API, so no device file is needed). What
/// it sends reaches the game exactly as a real device's events do, at the next frame's pump.
/// SDL's events must be open (an SdlEvents lives). Each call returns an error text, or
/// nullopt once the events are queued.
class InputInjector {
  public:
    InputInjector() = default;
    /// Unplugs the gamepads it attached.
    ~InputInjector();
    InputInjector(const InputInjector&) = delete;
    InputInjector& operator=(const InputInjector&) = delete;

    /// A keyboard key of the save format's numbering goes down or up.
    std::optional<std::string> key(int code, bool down);
    /// The mouse moves to `pixel` (window pixels, origin top left).
    std::optional<std::string> pointerMove(glm::vec2 pixel);
    /// The primary mouse button goes down or up at `pixel` (moving there first).
    std::optional<std::string> pointerButton(glm::vec2 pixel, bool down);
    /// Finger `finger` touches, moves or lifts at `normalised` (0..1 across the window, from
    /// the top left).
    std::optional<std::string> finger(long finger, glm::vec2 normalised, bool down, bool up);
    /// Text typed (UTF-8), split into SDL's text events.
    std::optional<std::string> text(std::string_view utf8);

    /// Plugs in gamepad `pad` (a name of the caller's choosing); plugging twice is an error.
    std::optional<std::string> connectPad(const std::string& pad);
    /// Unplugs gamepad `pad`.
    std::optional<std::string> disconnectPad(const std::string& pad);
    /// On gamepad `pad` (plugged in first if it is not), presses or releases `control`:
    /// an SDL controller button name ("a", "b", "leftshoulder", "dpup" ...), a trigger
    /// ("lefttrigger", "righttrigger", fully down or released), or a direction of the left
    /// stick ("leftstick-up", "-down", "-left", "-right", pushed fully or centred).
    std::optional<std::string> padControl(const std::string& pad, std::string_view control,
                                          bool down);
    bool padConnected(const std::string& pad) const { return pads_.contains(pad); }

  private:
    std::map<std::string, _SDL_Joystick*, std::less<>> pads_;
};

}  // namespace engine
