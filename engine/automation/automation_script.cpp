/*
 * Turns script text into a flat list of checked commands, so that a malformed script is rejected
 * before its first command runs. Each line is split into tokens, and its first token selects
 * either the repeat/end handling or a row of the command table, whose kind decides how the
 * arguments are checked and stored. Helpers throw a LineError without a position; the parse loop
 * catches it and rethrows it as a ScriptError with origin and line number. Repeats leave no trace
 * at run time: a stack of open ones marks where each body starts, and the matching end appends the
 * further copies.
 */
#include "engine/automation/automation_script.h"

#include <fmt/core.h>

#include <array>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/input/key_code.h"
#include "engine/text/number_text.h"

namespace engine {
namespace {

using Kind = ScriptCommand::Kind;

// One word or quoted argument of a line, with quotes and escapes already resolved.
struct Token {
    std::string text;
    // Lets later checks tell a word from a quoted name with the same text: a quoted first token
    // never counts as a command, and pointer-down takes a lone argument only when quoted.
    bool quoted = false;
};

// Links a command's spelling to its kind and its usage text. Argument counts and ranges are not
// held here but in the switch of parseCommand.
struct CommandShape {
    std::string_view name;
    Kind kind;
    std::string_view usage;  // shown when the arguments are wrong
};

// The wait-until row carries WaitUntilScreen only as a starting point; parseCommand replaces the
// kind once it has read the first argument. A new command needs both a row here and a case there.
constexpr std::array COMMANDS = {
    CommandShape{"wait", Kind::Wait, "wait SECONDS"},
    CommandShape{"wait-frames", Kind::WaitFrames, "wait-frames N"},
    CommandShape{
        "wait-until", Kind::WaitUntilScreen,
        "wait-until screen \"Screen Name\" [TIMEOUT] | wait-until race-status N [TIMEOUT]"},
    CommandShape{"click", Kind::Click, "click \"Object Name\""},
    CommandShape{"click-if-shown", Kind::ClickIfShown, "click-if-shown \"Object Name\""},
    CommandShape{"type", Kind::Type, "type \"Object Name\" \"text\""},
    CommandShape{"key-down", Kind::KeyDown, "key-down CODE"},
    CommandShape{"key-up", Kind::KeyUp, "key-up CODE"},
    CommandShape{"hold", Kind::Hold, "hold R|L"},
    CommandShape{"release", Kind::Release, "release R|L"},
    CommandShape{"pointer-down", Kind::PointerDown,
                 "pointer-down X Y | pointer-down \"Object Name\""},
    CommandShape{"pointer-up", Kind::PointerUp, "pointer-up"},
    CommandShape{"pad", Kind::Pad, "pad NAME down|up, pad connect, pad disconnect"},
    CommandShape{"expect-text", Kind::ExpectText, "expect-text \"Object Name\" \"text\""},
    CommandShape{"expect-visible", Kind::ExpectVisible, "expect-visible \"Object Name\""},
    CommandShape{"expect-readable", Kind::ExpectReadable, "expect-readable [\"Object Name\"]"},
    CommandShape{"expect-pref", Kind::ExpectPref, "expect-pref KEY VALUE"},
    CommandShape{"expect-pref-not", Kind::ExpectPrefNot, "expect-pref-not KEY VALUE"},
    CommandShape{"locate", Kind::Locate, "locate \"Object Name\""},
    CommandShape{"screenshot", Kind::Screenshot, "screenshot FILE.png"},
    CommandShape{"quit", Kind::Quit, "quit"},
};

/// Thrown inside one line; the caller adds origin and line number.
struct LineError {
    std::string message;
};

// Returns an empty list for a blank or comment-only line, which parse skips. An empty pair of
// quotes still yields a token with empty text, so it counts as an argument.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Quoted text is consumed whole further down, so a # seen here is outside quotes and the
        // rest of the line is comment.
        if (c == '#') {
            break;
        }
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    token.text += line[i++];
                } else {
                    token.text += q;
                }
            }
            if (!closed) {
                throw LineError{"unclosed quote"};
            }
            // Rejects "Start"now instead of splitting it into two arguments. A comment may follow
            // the closing quote directly.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                line[i] != '#') {
                throw LineError{"a quoted argument must be followed by a blank"};
            }
        } else {
            // A # ends a bare word even without a blank before it: wait 5#note gives the argument
            // 5. Backslashes have no special meaning here.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#') {
                if (line[i] == '"') {
                    throw LineError{"a quote inside an argument; quote the whole argument"};
                }
                token.text += line[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Strips the same three blanks that tokenize skips, including the \r left over from Windows line
// ends.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

/// The line without its comment, for messages.
std::string sourceOf(std::string_view line) {
    // Follows quotes as tokenize does, so that a # inside a quoted name is not taken for a
    // comment. The line has already passed tokenize, so its quotes are known to be balanced.
    bool inQuote = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Steps over the character after a backslash, so that \" does not end the quoted part.
        if (line[i] == '\\' && inQuote && i + 1 < line.size()) {
            ++i;
        } else if (line[i] == '"') {
            inQuote = !inQuote;
        } else if (line[i] == '#' && !inQuote) {
            return std::string(trimmed(line.substr(0, i)));
        }
    }
    return std::string(trimmed(line));
}

float secondsArg(const Token& t, std::string_view what) {
    const std::optional<float> v = parseFloat(t.text);
    // The negated comparison also rejects NaN, for which every ordering comparison is false; a
    // plain *v < 0 would let it through. The upper limit rejects infinity too.
    if (!v || !(*v >= 0.0f) || *v > 1e9f) {
        throw LineError{
            fmt::format("{} must be a number of seconds, 0 or more, not \"{}\"", what, t.text)};
    }
    return *v;
}

// Both bounds are inclusive and appear in the message.
int intArg(const Token& t, std::string_view what, int lowest, int highest) {
    const std::optional<int> v = parseInt(t.text);
    if (!v || *v < lowest || *v > highest) {
        throw LineError{fmt::format("{} must be a whole number from {} to {}, not \"{}\"", what,
                                    lowest, highest, t.text)};
    }
    return *v;
}

bool endsWithPng(std::string_view path) {
    // A bare ".png" has no file name in front of the extension and is refused.
    if (path.size() <= 4) {
        return false;
    }
    std::string ext(path.substr(path.size() - 4));
    for (char& c : ext) {
        // Lowers ASCII letters only, so shot.PNG passes regardless of the locale.
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return ext == ".png";
}

// Counts exclude the command name; both limits are inclusive. Cases call this before they index
// args, which is what keeps args[0] and args[1] in range.
void expectArgs(const CommandShape& shape, const std::vector<Token>& args, std::size_t lowest,
                std::size_t highest) {
    if (args.size() < lowest || args.size() > highest) {
        throw LineError{fmt::format("usage: {} (got {} argument{})", shape.usage, args.size(),
                                    args.size() == 1 ? "" : "s")};
    }
}

void requireText(const Token& t, std::string_view what) {
    if (t.text.empty()) {
        throw LineError{fmt::format("{} must not be empty", what)};
    }
}

// Needs at least one token, which parse ensures by skipping empty lines. Fields a command does not
// use keep their ScriptCommand defaults; line and source are filled in by the caller.
ScriptCommand parseCommand(const std::vector<Token>& tokens) {
    const Token& head = tokens.front();
    const CommandShape* shape = nullptr;
    for (const CommandShape& s : COMMANDS) {
        if (!head.quoted && s.name == head.text) {
            shape = &s;
        }
    }
    if (shape == nullptr) {
        throw LineError{fmt::format("unknown command \"{}\"", head.text)};
    }
    const std::vector<Token> args(tokens.begin() + 1, tokens.end());
    ScriptCommand cmd;
    cmd.kind = shape->kind;
    switch (shape->kind) {
        case Kind::Wait:
            expectArgs(*shape, args, 1, 1);
            cmd.seconds = secondsArg(args[0], "the time");
            break;
        case Kind::WaitFrames:
            expectArgs(*shape, args, 1, 1);
            cmd.number = intArg(args[0], "the frame count", 0, 100'000'000);
            break;
        case Kind::WaitUntilScreen:
        case Kind::WaitUntilRaceStatus:
            expectArgs(*shape, args, 2, 3);
            // The first argument picks the real kind. For example, wait-until race-status 3 stores
            // number 3 and, with no third argument, a time-out of 60 seconds.
            if (args[0].text == "screen") {
                cmd.kind = Kind::WaitUntilScreen;
                requireText(args[1], "the screen name");
                cmd.target = args[1].text;
            } else if (args[0].text == "race-status") {
                cmd.kind = Kind::WaitUntilRaceStatus;
                cmd.number = intArg(args[1], "the race status", -1'000'000, 1'000'000);
            } else {
                throw LineError{
                    fmt::format("wait-until waits for \"screen\" or \"race-status\", not \"{}\"",
                                args[0].text)};
            }
            cmd.seconds = args.size() == 3 ? secondsArg(args[2], "the time-out")
                                           : ScriptCommand::DEFAULT_WAIT_UNTIL_TIMEOUT;
            break;
        case Kind::ExpectReadable:
            expectArgs(*shape, args, 0, 1);
            // Without an argument the target stays empty, which stands for the whole screen.
            if (!args.empty()) {
                requireText(args[0], "the object name");
                cmd.target = args[0].text;
            }
            break;
        case Kind::Click:
        case Kind::ClickIfShown:
        case Kind::Locate:
        case Kind::ExpectVisible:
            expectArgs(*shape, args, 1, 1);
            requireText(args[0], "the object name");
            cmd.target = args[0].text;
            break;
        case Kind::Type:
        case Kind::ExpectText:
            expectArgs(*shape, args, 2, 2);
            requireText(args[0], "the object name");
            cmd.target = args[0].text;
            // The text may be empty, unlike the object name, so an empty field can be typed or
            // expected.
            cmd.text = args[1].text;
            break;
        case Kind::KeyDown:
        case Kind::KeyUp:
            expectArgs(*shape, args, 1, 1);
            cmd.number = intArg(args[0], "the key code", 1, key::CODE_COUNT - 1);
            break;
        case Kind::Hold:
        case Kind::Release:
            expectArgs(*shape, args, 1, 1);
            if (args[0].text != "R" && args[0].text != "L") {
                throw LineError{
                    fmt::format("{}: the leg is R or L, not \"{}\"", shape->name, args[0].text)};
            }
            cmd.target = args[0].text;
            break;
        case Kind::PointerDown:
            expectArgs(*shape, args, 1, 2);
            if (args.size() == 1) {
                // A lone bare word is more likely a coordinate pair with one half missing than a
                // name, so pointer-down 100 gets the usage message while pointer-down "100" names
                // an object.
                if (!args[0].quoted) {
                    throw LineError{fmt::format("usage: {}", shape->usage)};
                }
                requireText(args[0], "the object name");
                cmd.target = args[0].text;
                break;
            }
            // The target stays empty in this form, which sets it apart from the one that names an
            // object. Negative coordinates are accepted.
            cmd.x = intArg(args[0], "the pointer's x", -100'000, 100'000);
            cmd.y = intArg(args[1], "the pointer's y", -100'000, 100'000);
            break;
        case Kind::PointerUp:
            expectArgs(*shape, args, 0, 0);
            break;
        case Kind::Pad:
            expectArgs(*shape, args, 1, 2);
            requireText(args[0], "the gamepad control");
            cmd.target = args[0].text;
            // A lone argument must be connect or disconnect; any control name needs down or up
            // after it, stored as 1 or 0.
            if (args.size() == 1) {
                if (cmd.target != "connect" && cmd.target != "disconnect") {
                    throw LineError{fmt::format("usage: {}", shape->usage)};
                }
            } else if (args[1].text == "down" || args[1].text == "up") {
                cmd.number = args[1].text == "down" ? 1 : 0;
            } else {
                throw LineError{
                    fmt::format("pad: the control goes down or up, not \"{}\"", args[1].text)};
            }
            break;
        case Kind::ExpectPref:
        case Kind::ExpectPrefNot:
            expectArgs(*shape, args, 2, 2);
            requireText(args[0], "the preference key");
            cmd.target = args[0].text;
            // The expected value is kept as text, whatever its form, and may be empty.
            cmd.text = args[1].text;
            break;
        case Kind::Screenshot:
            expectArgs(*shape, args, 1, 1);
            if (!endsWithPng(args[0].text)) {
                throw LineError{
                    fmt::format("screenshot: the file must end in .png, not \"{}\"", args[0].text)};
            }
            cmd.target = args[0].text;
            break;
        case Kind::Quit:
            expectArgs(*shape, args, 0, 0);
            break;
    }
    return cmd;
}

/// A `repeat N` whose `end` has not come yet: the commands from `first` on are its body.
struct OpenRepeat {
    int times = 1;
    int line = 0;
    // An index, not a pointer or iterator, because the command list reallocates as it grows.
    std::size_t first = 0;
};

/// Most commands a script may unroll to: a typo in a count must not eat the memory.
constexpr std::size_t MAX_COMMANDS = 1'000'000;

OpenRepeat openRepeat(const std::vector<Token>& tokens, int line, std::size_t first) {
    if (tokens.size() != 2) {
        throw LineError{fmt::format("usage: repeat N ... end (got {} argument{})",
                                    tokens.size() - 1, tokens.size() == 2 ? "" : "s")};
    }
    // The lowest count is 1 because the body is added to the list once as it is parsed, and
    // closeRepeat can only append to it.
    return OpenRepeat{intArg(tokens[1], "the repeat count", 1, 100'000), line, first};
}

/// Unrolls the innermost open repeat: its body stands `times` times in the command list, each
/// copy keeping the lines it was written on.
void closeRepeat(const std::vector<Token>& tokens, std::vector<OpenRepeat>& repeats,
                 std::vector<ScriptCommand>& commands) {
    if (tokens.size() != 1) {
        throw LineError{"end takes no arguments"};
    }
    if (repeats.empty()) {
        throw LineError{"end without a repeat"};
    }
    // The last one opened is the innermost, so an inner repeat is already unrolled when the outer
    // one closes, and its copies count towards the outer body.
    const OpenRepeat open = repeats.back();
    repeats.pop_back();
    const std::size_t bodySize = commands.size() - open.first;
    // Checked before anything is copied. With 10 commands ahead of the repeat, a body of 20 and a
    // count of 100000, the product 2000000 exceeds the 999990 left, and the script is refused.
    if (bodySize * static_cast<std::size_t>(open.times) > MAX_COMMANDS - open.first) {
        throw LineError{fmt::format("the repeat of line {} makes more than {} commands", open.line,
                                    MAX_COMMANDS)};
    }
    // Starts at 1 because the first copy is the body itself. With first 2, a body of 3 and a count
    // of 4, nine commands are appended and the list grows from 5 to 14.
    for (int copy = 1; copy < open.times; ++copy) {
        for (std::size_t i = 0; i < bodySize; ++i) {
            commands.push_back(commands[open.first + i]);
        }
    }
}

}  // namespace

ScriptError::ScriptError(std::string_view origin, int line, std::string_view message)
    : std::runtime_error(line > 0 ? fmt::format("{}:{}: {}", origin, line, message)
                                  : fmt::format("{}: {}", origin, message)),
      line_(line) {}

AutomationScript AutomationScript::parse(std::string_view text, std::string_view origin) {
    AutomationScript script;
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);  // a byte-order mark some editors write
    }
    int lineNumber = 0;
    std::size_t pos = 0;
    std::vector<OpenRepeat> repeats;
    // The <= gives empty text one pass and also visits the empty line after a final newline. The
    // last pass sets pos to size + 1, which ends the loop.
    while (pos <= text.size()) {
        // Without a further newline find returns npos, the largest value, so min picks the end of
        // the text.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        // Counted before blank lines are skipped, so numbers match those in an editor.
        ++lineNumber;
        pos = end + 1;
        try {
            const std::vector<Token> tokens = tokenize(line);
            if (tokens.empty()) {
                continue;
            }
            if (!tokens[0].quoted && tokens[0].text == "repeat") {
                // The current size is the index the first body command will get.
                repeats.push_back(openRepeat(tokens, lineNumber, script.commands_.size()));
                continue;
            }
            if (!tokens[0].quoted && tokens[0].text == "end") {
                closeRepeat(tokens, repeats, script.commands_);
                continue;
            }
            ScriptCommand cmd = parseCommand(tokens);
            // Set before the command is stored, so the copies a repeat makes all report the line
            // they were written on.
            cmd.line = lineNumber;
            cmd.source = sourceOf(line);
            script.commands_.push_back(std::move(cmd));
        } catch (const LineError& e) {
            throw ScriptError(origin, lineNumber, e.message);
        }
    }
    if (!repeats.empty()) {
        // With several repeats open, the innermost is reported, at the line where it begins.
        throw ScriptError(origin, repeats.back().line, "repeat without its end");
    }
    return script;
}

AutomationScript AutomationScript::load(const std::filesystem::path& file) {
    // Binary mode hands the bytes over unchanged; parse copes with \r and a byte-order mark
    // itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ScriptError(file.string(), 0, "cannot read the script file");
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        throw ScriptError(file.string(), 0, "cannot read the script file");
    }
    return parse(text.str(), file.string());
}

}  // namespace engine
