/*
 * Writes a page of leaderboard entries as JSON by appending to one string. Each text field is
 * first checked as UTF-8: well-formed text is escaped here byte by byte, anything else goes
 * through nlohmann/json, which puts in replacement characters. The escapes written here must stay
 * those of the library, or the two paths would differ in form.
 */
#include "server/page_json.h"

#include <array>
#include <nlohmann/json.hpp>

namespace board {
namespace {

/// Whether text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool wellFormedUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t n = 0;
        unsigned low = 0x80, high = 0xBF;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            // The second byte's range narrows after some lead bytes: E0 needs at least A0, since
            // E0 80 80 would be an overlong form, and ED allows at most 9F, which keeps out
            // surrogates such as ED A0 80 (U+D800).
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            // F0 90 80 80 is U+10000, the first code point that needs four bytes; F4 8F BF BF is
            // U+10FFFF, the last one.
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            // A sequence cut off by the end of the text is malformed, and the test keeps the read
            // below inside the view.
            if (i + k >= text.size()) {
                return false;
            }
            const auto c = static_cast<unsigned char>(text[i + k]);
            if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += n + 1;
    }
    return true;
}

void appendNumber(std::string& out, std::int64_t v) {
    out += std::to_string(v);
}

}  // namespace

void PageJson::appendString(std::string& out, std::string_view text) {
    if (!wellFormedUtf8(text)) {
        out += nlohmann::json(std::string(text))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    static constexpr std::array<char, 16> HEX = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += '"';
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (b < 0x20) {
                    out += "\\u00";
                    out += HEX[b >> 4];
                    out += HEX[b & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

std::string PageJson::entries(const std::vector<Entry>& entries, bool withReactions) {
    std::string out = R"({"entries":[)";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // Members in name order, as a JSON object of nlohmann/json writes them.
        out += i ? R"(,{"date":)" : R"({"date":)";
        appendString(out, e.date);
        out += R"(,"display_name":)";
        appendString(out, e.displayName);
        out += R"(,"place":)";
        appendNumber(out, e.place);
        out += R"(,"player_id":)";
        appendString(out, e.playerId);
        out += R"(,"racer_name":)";
        appendString(out, e.racerName);
        if (withReactions) {
            out += R"(,"reaction_time":)";
            // Printed as the double the float equals, so 0.1f comes out as 0.10000000149011612.
            out += e.reactionTime ? nlohmann::json(static_cast<double>(*e.reactionTime)).dump()
                                  : std::string("null");
        }
        out += R"(,"score":)";
        appendNumber(out, e.score);
        out += '}';
    }
    // With no entries the loop adds nothing and the body is {"entries":[]}.
    return out + "]}";
}

}  // namespace board
