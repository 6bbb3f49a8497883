#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"

namespace engine {

/// Where lines sit in a Text's rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A UI text: UTF-8, "\n" breaks lines, rich-text tags (RichText) when supportRichText.
/// Its Graphic colour is the colour of text outside <color> tags. Texts do not take pointer
/// hits unless raycastTarget is set (labels never swallow their button's clicks).
class Text : public Cloneable<Text, Graphic> {
  public:
    Text() { raycastTarget = false; }

    std::string text;
    int fontSize = 14;  ///< canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;
    /// 0: colours drawn as given. Else every colour of the text is drawn at least this
    /// contrast against the nearest image behind it (its own object's or an ancestor's),
    /// shifted towards white or black where it falls short (Contrast::readable).
    float minimumContrast = 0.0f;

    /// The colour of the nearest image behind the text as drawn now; alpha 0 when none.
    glm::vec4 backdropColor() const;

    /// The runs to draw, in order.
    std::vector<TextRun> runs() const;
    /// The text as shown, without tags.
    std::string plainText() const;

    /// The size the text needs without wrapping, canvas units, measured with the canvas's
    /// text metrics (the built-in estimate off a canvas).
    glm::vec2 preferredSize() const;
    float preferredWidth() const { return preferredSize().x; }
    float preferredHeight() const { return preferredSize().y; }
};

}  // namespace engine
