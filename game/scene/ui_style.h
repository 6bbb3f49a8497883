#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace game {

/// A colour from its 0xRRGGBB form.
constexpr glm::vec4 rgb(int hex, float alpha = 1.0f) {
    return {static_cast<float>((hex >> 16) & 0xff) / 255.0f,
            static_cast<float>((hex >> 8) & 0xff) / 255.0f, static_cast<float>(hex & 0xff) / 255.0f,
            alpha};
}

/// The one look of every screen and window: palette, type scale and spacing, in the canvas's
/// 1920x1080 reference units. Light text sits on dark panels and dark text on light controls,
/// each pair above 4.5:1 contrast however bright the stadium behind it is.
struct UiStyle {
    // Palette.
    /// Panels behind groups of controls: dark enough that light text reads on them even with
    /// the white sky showing through the few percent they let pass.
    static constexpr glm::vec4 PANEL = rgb(0x141a24, 0.9f);
    /// Windows opened over a screen are opaque, so two texts never show through each other.
    static constexpr glm::vec4 WINDOW = rgb(0x1b2230);
    /// The window's title bar.
    static constexpr glm::vec4 WINDOW_TITLE_BAR = rgb(0x2a3446);
    /// Behind a window: dims the screen and takes the pointer, so the screen waits for the
    /// window to close.
    static constexpr glm::vec4 MODAL_SHADE = rgb(0x000000, 0.55f);
    /// The warning dialog (deleting a racer).
    static constexpr glm::vec4 DIALOG = rgb(0x3a1c1c);
    static constexpr glm::vec4 TEXT = rgb(0xf2f4f8);
    static constexpr glm::vec4 TEXT_MUTED = rgb(0xb8c0cc);
    static constexpr glm::vec4 TEXT_ON_LIGHT = rgb(0x101418);
    /// Gold: what is chosen, filled or focused.
    static constexpr glm::vec4 ACCENT = rgb(0xffc83d);
    /// A light sheet for texts whose own colours are dark (the result sheet's racer colours).
    static constexpr glm::vec4 SHEET = rgb(0xf4f6fa, 0.96f);

    // Controls: a white image tinted by the state.
    static constexpr glm::vec4 CONTROL_NORMAL = rgb(0xe6eaf0);
    static constexpr glm::vec4 CONTROL_HOVER = rgb(0xffe9a8);
    static constexpr glm::vec4 CONTROL_PRESSED = rgb(0xffc83d);
    /// Greyed but still legible: the label stays dark on it.
    static constexpr glm::vec4 CONTROL_DISABLED = rgb(0x8f98a6);
    /// The slider's track and the check box's box.
    static constexpr glm::vec4 TRACK = rgb(0x4a5466);
    /// The ring drawn round the control the gamepad has focused.
    static constexpr glm::vec4 FOCUS_RING = ACCENT;
    static constexpr float FOCUS_RING_WIDTH = 6.0f;

    // Type scale.
    static constexpr int TITLE_SIZE = 96;
    static constexpr int HEADING_SIZE = 52;
    static constexpr int BODY_SIZE = 40;
    static constexpr int LABEL_SIZE = 36;
    static constexpr int SMALL_SIZE = 30;

    // Spacing.
    static constexpr float GAP = 20.0f;
    static constexpr float PADDING = 30.0f;
    static constexpr float TITLE_BAR_HEIGHT = 90.0f;
};

}  // namespace game
