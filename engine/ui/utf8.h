#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The few UTF-8 walks UI text needs: characters are code points, so a character limit or a
/// backspace counts a Chinese character as one.
class Utf8 {
  public:
    /// The code points of `text`; a malformed byte decodes as U+FFFD and is passed over.
    static std::vector<char32_t> decode(std::string_view text);

    /// Number of code points in `text`.
    static std::size_t length(std::string_view text);

    /// The first `count` code points of `text` (all of it when shorter).
    static std::string_view prefix(std::string_view text, std::size_t count);

    /// `text` without its last code point ("" stays "").
    static std::string_view dropLast(std::string_view text);
};

}  // namespace engine
