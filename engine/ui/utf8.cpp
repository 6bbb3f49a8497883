#include "engine/ui/utf8.h"

namespace engine {
namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xc0u) == 0x80u;
}

// Length in bytes of the sequence led by `lead`; 1 for a stray byte so a walk always moves.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80u) {
        return 1;
    }
    if ((lead & 0xe0u) == 0xc0u) {
        return 2;
    }
    if ((lead & 0xf0u) == 0xe0u) {
        return 3;
    }
    if ((lead & 0xf8u) == 0xf0u) {
        return 4;
    }
    return 1;
}

// Bytes of the well-formed sequence at `pos`, or 0 when it is malformed or cut short.
std::size_t validLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t n = sequenceLength(lead);
    if (n == 1) {
        return lead < 0x80u ? 1 : 0;
    }
    if (pos + n > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < n; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[pos + i]))) {
            return 0;
        }
    }
    return n;
}

}  // namespace

std::vector<char32_t> Utf8::decode(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t n = validLength(text, pos);
        if (n == 0) {
            out.push_back(U'\uFFFD');
            ++pos;
            continue;
        }
        const auto lead = static_cast<unsigned char>(text[pos]);
        char32_t cp = n == 1 ? lead : lead & (0x7fu >> n);
        for (std::size_t i = 1; i < n; ++i) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3fu);
        }
        out.push_back(cp);
        pos += n;
    }
    return out;
}

std::size_t Utf8::length(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t n = validLength(text, pos);
        pos += n == 0 ? 1 : n;
        ++count;
    }
    return count;
}

std::string_view Utf8::prefix(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count && pos < text.size(); ++i) {
        const std::size_t n = validLength(text, pos);
        pos += n == 0 ? 1 : n;
    }
    return text.substr(0, pos);
}

std::string_view Utf8::dropLast(std::string_view text) {
    if (text.empty()) {
        return text;
    }
    std::size_t pos = text.size() - 1;
    while (pos > 0 && isContinuation(static_cast<unsigned char>(text[pos])) &&
           text.size() - pos < 4) {
        --pos;
    }
    // Only a well-formed sequence ending the text is dropped whole; a stray byte goes alone.
    if (validLength(text, pos) != text.size() - pos) {
        pos = text.size() - 1;
    }
    return text.substr(0, pos);
}

}  // namespace engine
