#pragma once

#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace engine {
class Camera;
}

namespace game {

/// The creator's colour controls: touching a swatch surface (a textured quad with a mesh
/// collider, seen by `camera`) colours the selected article of the preview racer with the
/// touched pixel, for as long as the pointer is held over a swatch.
class ColorPicker : public engine::Cloneable<ColorPicker> {
  public:
    /// The two kinds of swatch panel openColorPicker opens.
    static constexpr std::string_view SKIN = "skin";
    static constexpr std::string_view CLOTHING = "clothing";

    /// The camera that shows the swatches.
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::GameObject> previewRacer;
    /// Parent of the swatch buttons "ColorPickerButton (<n>)".
    engine::Ref<engine::GameObject> colorButtonGrid;
    /// The two swatch panels; one at most is active.
    engine::Ref<engine::GameObject> colorPicker_skin, colorPicker_clothing;
    /// The two swatch surfaces (mesh collider, renderer with a textured material).
    engine::Ref<engine::GameObject> skinTextureObject, clothingTextureObject;
    /// The last picked colour (alpha 1).
    glm::vec4 selectedColor{1.0f};
    bool colorPickerOpen = false;
    /// The article being coloured ("dummy" is the skin); empty: none.
    std::string selectedArticle;

    void setSelectedArticle(std::string_view article);
    /// `s` is "<kind>_<button number>", kind "skin" or "clothing": closes an open panel, then
    /// opens the kind's panel. Returns false (and changes nothing) for another kind or a bad
    /// number.
    bool openColorPicker(std::string_view s);
    void closeColorPicker();
    /// Seven new colours from the catalogue for the preview racer.
    void setRandomColors();

    /// One picking step with the pointer at `pointer` (pixels from the bottom-left of a
    /// window of `windowSize` pixels): true when a swatch was hit and its pixel taken.
    bool pickAt(glm::vec2 pointer, glm::vec2 windowSize);

    /// While open and the primary pointer (mouse button 0 or a touch) is held: pickAt.
    void update() override;
    void remapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
