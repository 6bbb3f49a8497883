/*
 * Reads the JSON body of an upload in one forward pass, without building a tree.
 * UploadEnvelope::read walks the members and asks the Scanner for each name and value; the Scanner
 * holds the one position in the text that all its methods move. A method that cannot go on records
 * an error and returns false, and read then stops with that error as its reason. Known members
 * fill the envelope, while unknown scalar members are checked for form and dropped.
 */
#include "server/upload_envelope.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <set>

namespace board {
namespace {

/// A strict reader of one flat JSON object (RFC 8259 text, values no deeper than the object).
class Scanner {
  public:
    // Keeps a view, so the body must outlive the scanner.
    explicit Scanner(std::string_view text) : text_(text) {}

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // Keeps the first message, which is the one nearest the cause, and returns false so that
    // callers can write "return fail(...)". The message must not be empty, since an empty error_
    // means no failure.
    bool fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
        }
        return false;
    }

    // Exactly the four blanks JSON allows; isspace would also let through form feeds and vertical
    // tabs.
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    bool atEnd() const { return at_ >= text_.size(); }
    // Gives '\0' at the end, which a NUL byte in the text gives too; the end itself is told by
    // atEnd().
    char peek() const { return atEnd() ? '\0' : text_[at_]; }
    // A mismatch sets no error and leaves the character in place, so a caller may try another one,
    // as read() does with "}" and then a name. The blanks before it stay skipped.
    bool take(char ch) {
        skipBlanks();
        if (peek() != ch) {
            return false;
        }
        ++at_;
        return true;
    }

    /// A string; the opening quote is next. One pass over it: the runs between escapes are
    /// copied whole, and each byte is looked at once (an upload is one long string).
    bool string(std::string& out) {
        if (!take('"')) {
            return fail("a string was expected");
        }
        out.clear();
        // Start of the text not yet copied to out. For ab\ncd, "ab" is copied at the backslash,
        // escape() adds the line feed, and the run starts again at "c".
        std::size_t run = at_;
        while (at_ < text_.size()) {
            at_ = plainRunEnd(at_);
            if (at_ >= text_.size()) {
                break;
            }
            const auto ch = static_cast<unsigned char>(text_[at_]);
            if (ch == '"' || ch == '\\') {
                out.append(text_.substr(run, at_ - run));
                ++at_;
                if (ch == '"') {
                    return true;
                }
                if (!escape(out)) {
                    return false;
                }
                run = at_;
            } else if (ch < 0x20) {
                return fail("a string holds a control character");
            } else if (ch < 0x80) {
                ++at_;
            } else {
                const std::size_t length = utf8Sequence(text_.substr(at_));
                if (length == 0) {
                    return fail("a string is not UTF-8");
                }
                // The sequence is only stepped over: it stays part of the current run and is
                // copied with it.
                at_ += length;
            }
        }
        return fail("a string is not closed");
    }

    /// Where the run of plain ASCII from `from` ends: the first quote, backslash, control
    /// character or non-ASCII byte. Eight bytes are looked at at once.
    std::size_t plainRunEnd(std::size_t from) const {
        constexpr std::uint64_t ONES = 0x0101010101010101ULL;
        constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
        // Sets the high bit of each zero byte; the XOR below turns the sought character into such
        // a byte. A borrow may also mark a byte above a real match, which does no harm as only
        // "none or some" is asked.
        const auto zeroIn = [](std::uint64_t x) { return (x - ONES) & ~x & HIGHS; };
        while (from + 8 <= text_.size()) {
            std::uint64_t x = 0;
            std::memcpy(&x, text_.data() + from, 8);
            const std::uint64_t special = zeroIn(x ^ (ONES * '"')) | zeroIn(x ^ (ONES * '\\')) |
                                          ((x - ONES * 0x20) & ~x & HIGHS) | (x & HIGHS);
            if (special != 0) {
                // The word holds a special byte, but not reliably where; the byte loop below finds
                // the exact place within these eight.
                break;
            }
            from += 8;
        }
        // Also reads the last bytes of the text, too few for a full word.
        while (from < text_.size()) {
            const auto ch = static_cast<unsigned char>(text_[from]);
            if (ch == '"' || ch == '\\' || ch < 0x20 || ch >= 0x80) {
                break;
            }
            ++from;
        }
        return from;
    }

    /// A whole number: -?(0|[1-9][0-9]*), within long long.
    bool whole(long long& out) {
        skipBlanks();
        // Includes the sign, as from_chars reads it too; digits starts after it, for the checks on
        // the digits alone.
        const std::size_t from = at_;
        if (peek() == '-') {
            ++at_;
        }
        const std::size_t digits = at_;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            ++at_;
        }
        // Refuses "-" and "007" but takes "0" and "-0". The empty case is tested first, so
        // text_[digits] is read only where a digit stands.
        if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1)) {
            return fail("a whole number was expected");
        }
        // Without this, "3.0" would be read as 3 and refused later for a missing comma, which
        // hides the real reason.
        if (peek() == '.' || peek() == 'e' || peek() == 'E') {
            return fail("a whole number was expected, not a fraction");
        }
        // The digits are well formed by now, so what fails here is size, as with
        // 9223372036854775808.
        const auto [end, ec] = std::from_chars(text_.data() + from, text_.data() + at_, out);
        if (ec != std::errc() || end != text_.data() + at_) {
            return fail("a number is out of range");
        }
        return true;
    }

    /// Any other scalar value, read and dropped.
    bool skipScalar() {
        skipBlanks();
        const char ch = peek();
        if (ch == '"') {
            // Decoded although unwanted, so that a bad escape or bad UTF-8 refuses the body in
            // unknown members too.
            std::string ignored;
            return string(ignored);
        }
        // Only the start is compared: "trueish" leaves "ish" behind, and read() then refuses it
        // for the missing "," or "}".
        for (std::string_view word : {"true", "false", "null"}) {
            if (text_.substr(at_, word.size()) == word) {
                at_ += word.size();
                return true;
            }
        }
        if (ch == '-' || (ch >= '0' && ch <= '9')) {
            return number();
        }
        // With nesting refused, the scanner needs no recursion, and deep input cannot use up the
        // stack.
        if (ch == '{' || ch == '[') {
            return fail("the upload body holds no objects or arrays inside it");
        }
        return fail("a value was expected");
    }

  private:
    // Checks the form only and computes no value, so 1e999 passes in a member that is dropped.
    bool number() {
        if (peek() == '-') {
            ++at_;
        }
        // Returns how many digits it stepped over; 0 means a required digit is missing.
        const auto digits = [&] {
            const std::size_t from = at_;
            while (!atEnd() && peek() >= '0' && peek() <= '9') {
                ++at_;
            }
            return at_ - from;
        };
        const std::size_t intStart = at_;
        const std::size_t intDigits = digits();
        if (intDigits == 0 || (text_[intStart] == '0' && intDigits > 1)) {
            return fail("a number does not read");
        }
        // The fraction and the exponent are both optional, but each needs a digit once begun: "1."
        // and "1e" fail, "1e+5" passes.
        if (peek() == '.') {
            ++at_;
            if (digits() == 0) {
                return fail("a number does not read");
            }
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') {
                ++at_;
            }
            if (digits() == 0) {
                return fail("a number does not read");
            }
        }
        return true;
    }

    bool hex4(std::uint32_t& out) {
        // at_ does not pass the end of the text, so this unsigned difference cannot wrap.
        if (text_.size() - at_ < 4) {
            return fail("a \\u escape needs four hex digits");
        }
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char ch = text_[at_++];
            // Each digit moves the earlier ones up four bits: 00e9 gives 0xe9, in either letter
            // case.
            out <<= 4;
            if (ch >= '0' && ch <= '9') {
                out |= static_cast<std::uint32_t>(ch - '0');
            } else if (ch >= 'a' && ch <= 'f') {
                out |= static_cast<std::uint32_t>(ch - 'a' + 10);
            } else if (ch >= 'A' && ch <= 'F') {
                out |= static_cast<std::uint32_t>(ch - 'A' + 10);
            } else {
                return fail("a \\u escape needs four hex digits");
            }
        }
        return true;
    }

    /// The escape after a backslash, appended as UTF-8.
    bool escape(std::string& out) {
        if (atEnd()) {
            return fail("a string is not closed");
        }
        // at_ stands just after the backslash; from here on it is past the letter too, where hex4
        // expects its digits.
        const char ch = text_[at_++];
        switch (ch) {
            case '"':
                out += '"';
                return true;
            case '\\':
                out += '\\';
                return true;
            case '/':
                out += '/';
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                return fail("a string holds an unknown escape");
        }
        std::uint32_t code = 0;
        if (!hex4(code)) {
            return false;
        }
        // A low surrogate is valid only as the second half of a pair, and the branch below
        // consumes that half itself.
        if (code >= 0xdc00 && code <= 0xdfff) {
            return fail("a string holds a lone low surrogate");
        }
        if (code >= 0xd800 && code <= 0xdbff) {
            std::uint32_t low = 0;
            if (text_.substr(at_, 2) != "\\u" || (at_ += 2, !hex4(low)) || low < 0xdc00 ||
                low > 0xdfff) {
                return fail("a string holds a lone high surrogate");
            }
            code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
        }
        appendUtf8(out, code);
        return true;
    }

    // One to four bytes by size, six bits in each byte after the first: 0xe9 becomes c3 a9.
    // Surrogates are not looked for here; escape() has already joined or refused them.
    static void appendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    /// The length of the well-formed UTF-8 sequence `s` starts with (shortest form, no
    /// surrogate, nothing above U+10FFFF), 0 when it starts with none.
    static std::size_t utf8Sequence(std::string_view s) {
        // The caller stands on a byte, so s is not empty.
        const auto b = static_cast<unsigned char>(s[0]);
        std::size_t extra = 0;
        std::uint32_t code = 0;
        if ((b & 0xe0) == 0xc0) {
            extra = 1;
            code = b & 0x1f;
        } else if ((b & 0xf0) == 0xe0) {
            extra = 2;
            code = b & 0x0f;
        } else if ((b & 0xf8) == 0xf0) {
            extra = 3;
            code = b & 0x07;
        } else {
            // A continuation byte cannot start a sequence, nor can 0xf8 and above.
            return 0;
        }
        // The text ends within the sequence.
        if (s.size() <= extra) {
            return 0;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[k]);
            if ((c & 0xc0) != 0x80) {
                return 0;
            }
            code = (code << 6) | (c & 0x3f);
        }
        // The smallest code that needs this many extra bytes. The bytes c0 af would decode to
        // 0x2f, below 0x80, and are refused as an overlong form.
        static constexpr std::uint32_t SHORTEST[4] = {0, 0x80, 0x800, 0x10000};
        if (code < SHORTEST[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
            return 0;
        }
        return extra + 1;
    }

    std::string_view text_;
    // The next byte to read, at most the size of the text.
    std::size_t at_ = 0;
    // Empty as long as nothing has failed.
    std::string error_;
};

}  // namespace

// The first problem ends the reading, and no partly filled envelope is returned.
std::variant<UploadEnvelope, std::string> UploadEnvelope::read(std::string_view body) {
    Scanner in(body);
    UploadEnvelope out;
    bool hasPackage = false;
    std::set<std::string> seen;
    // The scanner's own error goes before the message given, so refuse("") is right wherever the
    // scanner has already failed.
    const auto refuse = [&](std::string message) -> std::variant<UploadEnvelope, std::string> {
        return "the upload body does not read: " + (in.failed() ? in.error() : message);
    };
    if (!in.take('{')) {
        return refuse("it is not a JSON object");
    }
    // An empty object skips the loop and is refused below for its missing package. After a comma a
    // name must follow, so {"lane":1,} fails.
    if (!in.take('}')) {
        do {
            std::string name;
            if (!in.string(name)) {
                return refuse("");
            }
            if (!seen.insert(name).second) {
                return refuse("\"" + name + "\" is given twice");
            }
            if (!in.take(':')) {
                return refuse("a \":\" is missing after a member name");
            }
            in.skipBlanks();
            bool ok = true;
            if (name == "package") {
                ok = in.peek() == '"' ? in.string(out.package)
                                      : in.fail("\"package\" must be a string");
                // An empty string counts as given; its content is not judged here.
                hasPackage = ok;
            } else if (name == "player_id" || name == "frames") {
                // null is not taken as "left out": a member that is present must be a string.
                std::string text;
                ok = in.peek() == '"' ? in.string(text)
                                      : in.fail("\"" + name + "\" must be a string");
                (name == "player_id" ? out.playerId : out.framesText) = std::move(text);
            } else if (name == "lane" || name == "sim_version") {
                long long v = 0;
                ok = in.whole(v);
                (name == "lane" ? out.lane : out.simVersion) = v;
            } else {
                ok = in.skipScalar();
            }
            if (!ok) {
                return refuse("");
            }
        } while (in.take(','));
        if (!in.take('}')) {
            return refuse("a \",\" or \"}\" is missing");
        }
    }
    in.skipBlanks();
    // Blanks may follow the object, a second value may not.
    if (!in.atEnd()) {
        return refuse("text follows the object");
    }
    if (!hasPackage) {
        return std::string("the body needs \"package\" as a string");
    }
    return out;
}

}  // namespace board
