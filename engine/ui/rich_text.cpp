/*
 * Turns marked-up UI text into styled runs in one left-to-right scan. RichText::parse looks for
 * candidate tags, parseTag decides whether one is real, and RunBuilder holds the style in force
 * with a stack of the styles to go back to. Whatever is not accepted as a tag stays in the pending
 * text and comes out in the current style. RunBuilder::fits must be asked before apply, which pops
 * the stack unchecked. plainText runs the same parser, so both agree on what counts as a tag.
 */
#include "engine/ui/rich_text.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace engine {
namespace {

// rgba packs one byte per channel, red highest and alpha lowest, the layout that fromRgba unpacks.
struct NamedColor {
    std::string_view name;
    std::uint32_t rgba;
};

// The colour names the markup accepts, with the shades the game's texts were written for.
constexpr std::array<NamedColor, 23> NAMED_COLORS{{
    {"aqua", 0x00ffffff},    {"black", 0x000000ff},     {"blue", 0x0000ffff},
    {"brown", 0xa52a2aff},   {"cyan", 0x00ffffff},      {"darkblue", 0x0000a0ff},
    {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},     {"grey", 0x808080ff},
    {"gray", 0x808080ff},    {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff},    {"navy", 0x000080ff},
    {"olive", 0x808000ff},   {"orange", 0xffa500ff},    {"purple", 0x800080ff},
    {"red", 0xff0000ff},     {"silver", 0xc0c0c0ff},    {"teal", 0x008080ff},
    {"white", 0xffffffff},   {"yellow", 0xffff00ff},
}};

// Shifts each byte down and divides it by 255, so 0xffa500ff gives about (1, 0.647, 0, 1).
glm::vec4 fromRgba(std::uint32_t rgba) {
    auto channel = [rgba](int shift) {
        return static_cast<float>((rgba >> shift) & 0xffu) / 255.0f;
    };
    return {channel(24), channel(16), channel(8), channel(0)};
}

// Folds ASCII letters without asking the locale; the bytes of multi-byte UTF-8 characters pass
// through unchanged.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Strips one matching pair of quotes. The length check keeps a lone quote mark from counting as
// both the opening and the closing one.
std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

enum class TagKind { Bold, Italic, Color, Size };

// color is filled in for opening Color tags and size for opening Size tags; otherwise they keep
// their defaults, which apply does not read.
struct Tag {
    TagKind kind;
    bool closing = false;
    glm::vec4 color{1.0f};
    float size = 0.0f;
};

std::optional<TagKind> kindOf(std::string_view name) {
    if (equalsIgnoreCase(name, "b")) {
        return TagKind::Bold;
    }
    if (equalsIgnoreCase(name, "i")) {
        return TagKind::Italic;
    }
    if (equalsIgnoreCase(name, "color")) {
        return TagKind::Color;
    }
    if (equalsIgnoreCase(name, "size")) {
        return TagKind::Size;
    }
    return std::nullopt;
}

// The inside of "<...>" as a tag we know, or nullopt when it must show as text.
std::optional<Tag> parseTag(std::string_view body) {
    Tag tag{TagKind::Bold};
    if (!body.empty() && body.front() == '/') {
        tag.closing = true;
        body.remove_prefix(1);
    }
    const auto eq = body.find('=');
    // Without '=' eq is npos and substr takes the whole body. Nothing is trimmed, so a name
    // followed by a space is unknown.
    const std::string_view name = body.substr(0, eq);
    const auto kind = kindOf(name);
    if (!kind) {
        return std::nullopt;
    }
    tag.kind = *kind;
    const bool hasValue = eq != std::string_view::npos;
    const bool takesValue = tag.kind == TagKind::Color || tag.kind == TagKind::Size;
    if (tag.closing) {
        return hasValue ? std::nullopt : std::optional<Tag>(tag);
    }
    // Refuses both a value where none belongs ("b=1") and a missing one (a bare "color").
    if (hasValue != takesValue) {
        return std::nullopt;
    }
    if (!hasValue) {
        return tag;
    }
    const std::string_view value = unquote(body.substr(eq + 1));
    if (tag.kind == TagKind::Color) {
        const auto color = RichText::parseColor(value);
        if (!color) {
            return std::nullopt;
        }
        tag.color = *color;
        return tag;
    }
    int size = 0;
    const auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), size);
    // The whole value must be a positive number: "12px" stops before the end, and 0 is refused
    // because a run size of 0 stands for the Text's own size.
    if (err != std::errc() || end != value.data() + value.size() || size <= 0) {
        return std::nullopt;
    }
    tag.size = static_cast<float>(size);
    return tag;
}

struct Style {
    glm::vec4 color;
    bool bold = false;
    bool italic = false;
    float size = 0.0f;
};

class RunBuilder {
  public:
    explicit RunBuilder(glm::vec4 baseColor) : style_{baseColor} {}

    void append(std::string_view text) {
        if (text.empty()) {
            return;
        }
        // Joining equal neighbours keeps a tag pair around nothing from splitting the text on
        // either side of it into two runs.
        if (!runs_.empty() && sameStyle(runs_.back())) {
            runs_.back().text += text;
            return;
        }
        runs_.push_back({std::string(text), style_.color, style_.bold, style_.italic, style_.size});
    }

    // A closing tag of another kind than the innermost open one does not fit, and shows as
    // text.
    bool fits(const Tag& tag) const {
        return !tag.closing || (!open_.empty() && open_.back().first == tag.kind);
    }

    void apply(const Tag& tag) {
        if (tag.closing) {
            // Brings back the complete style saved when the tag opened. That undoes just this tag
            // because fits lets a closing tag through only when it matches the innermost open one.
            style_ = open_.back().second;
            open_.pop_back();
            return;
        }
        // Saved before the switch changes anything, so the entry holds the style outside the tag.
        open_.emplace_back(tag.kind, style_);
        switch (tag.kind) {
            case TagKind::Bold:
                style_.bold = true;
                break;
            case TagKind::Italic:
                style_.italic = true;
                break;
            case TagKind::Color:
                style_.color = tag.color;
                break;
            case TagKind::Size:
                style_.size = tag.size;
                break;
        }
    }

    std::vector<TextRun> take() { return std::move(runs_); }

  private:
    bool sameStyle(const TextRun& run) const {
        return run.color == style_.color && run.bold == style_.bold &&
               run.italic == style_.italic && run.size == style_.size;
    }

    Style style_;
    std::vector<std::pair<TagKind, Style>> open_;
    std::vector<TextRun> runs_;
};

}  // namespace

std::vector<TextRun> RichText::parse(std::string_view source, glm::vec4 baseColor) {
    RunBuilder builder(baseColor);
    std::size_t textStart = 0;
    std::size_t pos = 0;
    while ((pos = source.find('<', pos)) != std::string_view::npos) {
        const auto close = source.find('>', pos + 1);
        // No '>' is left for this or a later '<', so the rest is text.
        if (close == std::string_view::npos) {
            break;
        }
        const std::string_view body = source.substr(pos + 1, close - pos - 1);
        // A stray '<' reaches as far as the '>' of the next real tag. Refusing a body with another
        // '<' in it lets the scan try that real tag next.
        const auto tag = body.find('<') == std::string_view::npos ? parseTag(body) : std::nullopt;
        if (!tag || !builder.fits(*tag)) {
            // Steps over the '<' alone and leaves textStart in place, so the refused characters
            // stay in the pending text.
            ++pos;
            continue;
        }
        // The text before the tag takes the style in force before it.
        builder.append(source.substr(textStart, pos - textStart));
        builder.apply(*tag);
        pos = close + 1;
        textStart = pos;
    }
    // textStart may equal the length here; substr then gives an empty view, which append drops.
    builder.append(source.substr(textStart));
    return builder.take();
}

std::string RichText::plainText(std::string_view source) {
    std::string plain;
    // The base colour has no effect on the result, as just the text of the runs is kept.
    for (const TextRun& run : parse(source, glm::vec4(1.0f))) {
        plain += run.text;
    }
    return plain;
}

std::optional<glm::vec4> RichText::parseColor(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) {
            return std::nullopt;
        }
        std::uint32_t rgba = 0;
        // Eight hex digits fill 32 bits exactly, so the length check above rules out overflow. The
        // end check refuses values such as "12x456", where parsing stops early.
        const auto [end, err] = std::from_chars(hex.data(), hex.data() + hex.size(), rgba, 16);
        if (err != std::errc() || end != hex.data() + hex.size()) {
            return std::nullopt;
        }
        if (hex.size() == 6) {
            // Makes room for an opaque alpha: "#ff8000" goes from 0x00ff8000 to 0xff8000ff.
            rgba = (rgba << 8) | 0xffu;
        }
        return fromRgba(rgba);
    }
    for (const NamedColor& named : NAMED_COLORS) {
        if (equalsIgnoreCase(named.name, value)) {
            return fromRgba(named.rgba);
        }
    }
    return std::nullopt;
}

}  // namespace engine
