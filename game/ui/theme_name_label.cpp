/*
 * Polls the environment's current theme in each late update and writes its name when the text
 * differs, so a theme change needs no notification.
 */
#include "game/ui/theme_name_label.h"

#include <array>

namespace game {

namespace {

/// By theme id: SUNNY, PINK, OVERCAST, NIGHT, DUSK.
constexpr std::array<std::string_view, EnvironmentController::THEME_COUNT> THEME_NAMES = {
    "晴天", "粉色天空", "阴雨", "夜晚", "黄昏"};

}  // namespace

std::string_view ThemeNameLabel::nameOf(int theme) {
    // Tested before the cast, which would turn a negative id into a huge index.
    if (theme < 0 || theme >= static_cast<int>(THEME_NAMES.size()))
        return "";
    return THEME_NAMES[static_cast<std::size_t>(theme)];
}

void ThemeNameLabel::lateUpdate() {
    if (!environment || !text)
        return;
    const std::string_view name = nameOf(environment->currentTheme);
    if (text->text != name)
        text->text = name;
}

void ThemeNameLabel::remapRefs(const engine::RefRemap& remap) {
    remap.remap(environment);
    remap.remap(text);
}

}  // namespace game
