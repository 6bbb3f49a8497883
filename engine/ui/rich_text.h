#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace engine {

/// A piece of text drawn in one style. Line breaks stay inside the text as '\n'.
struct TextRun {
    std::string text;  ///< UTF-8
    glm::vec4 color{1.0f};
    bool bold = false;
    bool italic = false;
    float size = 0.0f;  ///< font size in canvas units; 0 means the owning Text's own size

    bool operator==(const TextRun&) const = default;
};

/// The rich-text markup of UI texts: <b>, <i>, <color=name|#rrggbb|#rrggbbaa>, <size=N> and
/// their closing tags, nested. A tag we do not know, a malformed one ("<No connection!>") or a
/// closing tag that does not close the innermost open tag is ordinary text and shows as
/// typed. A tag still open at the end styles the rest of the text.
class RichText {
  public:
    /// Styled runs of `source`, adjacent runs of the same style merged, empty runs left out.
    static std::vector<TextRun> parse(std::string_view source, glm::vec4 baseColor);

    /// The text as shown, tags removed ("<b>1</b>  <color=red>A</color>" -> "1  A").
    static std::string plainText(std::string_view source);

    /// A colour value of the markup: a name ("blue", "magenta", case-insensitive) or
    /// "#rrggbb" / "#rrggbbaa"; nullopt when it is neither.
    static std::optional<glm::vec4> parseColor(std::string_view value);
};

}  // namespace engine
