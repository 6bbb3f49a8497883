#pragma once

#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace engine {

/// One change of input, kept as data so it can be queued for the next frame.
struct InputEvent {
    enum class Kind { KeyDown, KeyUp, Pointer, HoldVirtual, ReleaseVirtual, Text };

    Kind kind = Kind::KeyDown;
    int code = 0;              ///< KeyDown, KeyUp: the key code
    glm::vec2 position{0.0f};  ///< Pointer: pixels from the bottom-left
    bool held = false;         ///< Pointer: primary button held
    std::string text;          ///< HoldVirtual, ReleaseVirtual: the name; Text: UTF-8

    static InputEvent keyDown(int code) { return {Kind::KeyDown, code, {}, false, {}}; }
    static InputEvent keyUp(int code) { return {Kind::KeyUp, code, {}, false, {}}; }
    static InputEvent pointer(glm::vec2 position, bool held) {
        return {Kind::Pointer, 0, position, held, {}};
    }
    static InputEvent holdVirtual(std::string_view name) {
        return {Kind::HoldVirtual, 0, {}, false, std::string(name)};
    }
    static InputEvent releaseVirtual(std::string_view name) {
        return {Kind::ReleaseVirtual, 0, {}, false, std::string(name)};
    }
    static InputEvent typed(std::string_view utf8) {
        return {Kind::Text, 0, {}, false, std::string(utf8)};
    }
};

}  // namespace engine
