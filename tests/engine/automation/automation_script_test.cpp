/*
 * Checks how script text becomes a flat list of commands, each with its kind, arguments, source
 * text and line number. Good scripts are compared field by field, while bad ones must throw a
 * ScriptError that carries the line and a message fit for the script's writer. Comments, blank
 * lines and the lines of a repeat yield no command of their own but still count as lines, so the
 * reported numbers match the file.
 */
#include "engine/automation/automation_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

using Kind = ScriptCommand::Kind;
using ::testing::HasSubstr;

TEST(AutomationScriptParse, EveryCommandOfAGoodFile) {
    const AutomationScript script = AutomationScript::parse(R"(# a whole run
wait 1.5
wait-frames 3   # trailing comment
wait-until screen "Setup Screen"
wait-until race-status 2 30

click "Start Game Button"
type "Name Input" "Ann \"The Rocket\" #1"
key-down 114
key-up 276
hold R
release L
expect-text "Results Text" "10.42"
expect-pref "Camera Distance" 0.5
expect-pref Theme 0
screenshot out/finish.png
quit
)");
    const std::vector<ScriptCommand>& c = script.commands();
    ASSERT_EQ(c.size(), 15u);

    EXPECT_EQ(c[0].kind, Kind::Wait);
    EXPECT_EQ(c[0].seconds, 1.5f);
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[1].kind, Kind::WaitFrames);
    EXPECT_EQ(c[1].number, 3);
    // The source keeps the command as written, but without the trailing comment and the blanks
    // before it.
    EXPECT_EQ(c[1].source, "wait-frames 3");
    EXPECT_EQ(c[2].kind, Kind::WaitUntilScreen);
    EXPECT_EQ(c[2].target, "Setup Screen");
    // No time-out was written on this line, so the default is filled in; the next command gives
    // its own 30 s.
    EXPECT_EQ(c[2].seconds, ScriptCommand::DEFAULT_WAIT_UNTIL_TIMEOUT);
    EXPECT_EQ(c[3].kind, Kind::WaitUntilRaceStatus);
    EXPECT_EQ(c[3].number, 2);
    EXPECT_EQ(c[3].seconds, 30.0f);
    EXPECT_EQ(c[4].kind, Kind::Click);
    EXPECT_EQ(c[4].target, "Start Game Button");
    EXPECT_EQ(c[4].line, 7);
    EXPECT_EQ(c[5].kind, Kind::Type);
    EXPECT_EQ(c[5].target, "Name Input");
    // Inside quotes a backslash escapes a quote, and # is an ordinary character that starts no
    // comment.
    EXPECT_EQ(c[5].text, "Ann \"The Rocket\" #1");
    EXPECT_EQ(c[6].kind, Kind::KeyDown);
    EXPECT_EQ(c[6].number, 114);
    EXPECT_EQ(c[7].kind, Kind::KeyUp);
    EXPECT_EQ(c[7].number, 276);
    EXPECT_EQ(c[8].kind, Kind::Hold);
    EXPECT_EQ(c[8].target, "R");
    EXPECT_EQ(c[9].kind, Kind::Release);
    EXPECT_EQ(c[9].target, "L");
    EXPECT_EQ(c[10].kind, Kind::ExpectText);
    EXPECT_EQ(c[10].text, "10.42");
    EXPECT_EQ(c[11].kind, Kind::ExpectPref);
    EXPECT_EQ(c[11].target, "Camera Distance");
    // The value stays text, since the parser cannot know whether the preference is stored as an
    // int, a float or a string.
    EXPECT_EQ(c[11].text, "0.5");
    EXPECT_EQ(c[12].target, "Theme");
    EXPECT_EQ(c[13].kind, Kind::Screenshot);
    EXPECT_EQ(c[13].target, "out/finish.png");
    EXPECT_EQ(c[14].kind, Kind::Quit);
    EXPECT_EQ(c[14].line, 17);
}

TEST(AutomationScriptParse, PointerPadAndLocateCommands) {
    const AutomationScript script = AutomationScript::parse(R"(pointer-down 12 -3
pointer-down "R Button"
pointer-up
pad rightshoulder down
pad lefttrigger up
pad connect
locate "L Button"
)");
    const std::vector<ScriptCommand>& c = script.commands();
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].kind, Kind::PointerDown);
    EXPECT_EQ(c[0].x, 12);
    EXPECT_EQ(c[0].y, -3);
    // An empty target is what tells a press at coordinates from a press on a named control.
    // Negative coordinates are accepted.
    EXPECT_TRUE(c[0].target.empty());
    EXPECT_EQ(c[1].target, "R Button");
    EXPECT_EQ(c[2].kind, Kind::PointerUp);
    EXPECT_EQ(c[3].kind, Kind::Pad);
    EXPECT_EQ(c[3].target, "rightshoulder");
    // The state is kept in `number`: 1 for down and 0 for up. `pad connect` has no state and puts
    // its word where the button's name goes.
    EXPECT_EQ(c[3].number, 1);
    EXPECT_EQ(c[4].number, 0);
    EXPECT_EQ(c[5].target, "connect");
    EXPECT_EQ(c[6].kind, Kind::Locate);
    EXPECT_EQ(c[6].target, "L Button");
}

TEST(AutomationScriptParse, ExpectPrefNotTakesAKeyAndTheValueItMustNotHave) {
    const AutomationScript script =
        AutomationScript::parse("expect-pref-not \"user_PB_100m\" 3.402823E+38\n");
    ASSERT_EQ(script.commands().size(), 1u);
    const ScriptCommand& c = script.commands()[0];
    EXPECT_EQ(c.kind, Kind::ExpectPrefNot);
    EXPECT_EQ(c.target, "user_PB_100m");
    // The exponent form comes through character for character; nothing is converted or rounded
    // while parsing.
    EXPECT_EQ(c.text, "3.402823E+38");
}

// The byte order mark has to be dropped, or the first word would not be read as `wait`. The hex
// escape before it ends only because w is no hex digit; a command starting with a to f would be
// swallowed into the escape. An empty quoted text is a valid argument here, unlike an empty object
// name.
TEST(AutomationScriptParse, WindowsLineEndsBomAndEmptyTexts) {
    const AutomationScript script =
        AutomationScript::parse("\xEF\xBB\xBFwait 0\r\n\r\nexpect-text \"Clock Text\" \"\"\r\n");
    ASSERT_EQ(script.commands().size(), 2u);
    EXPECT_EQ(script.commands()[1].line, 3);
    EXPECT_EQ(script.commands()[1].text, "");
    EXPECT_TRUE(AutomationScript::parse("").commands().empty());
    EXPECT_TRUE(AutomationScript::parse("  # only a comment\n\n").commands().empty());
}

TEST(AutomationScriptParse, EachFaultNamesItsLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The messages are fragments, matched anywhere in the error. Commands with a fixed shape
    // report their usage and the number of arguments found, while a wrong value names what was
    // expected in its place. A quoted command name is refused even when the word itself is right.
    const Case cases[] = {
        {"clik \"Start Game Button\"", "unknown command \"clik\""},
        {"\"click\" \"Start Game Button\"", "unknown command"},
        {"wait", "usage: wait SECONDS (got 0 arguments)"},
        {"expect-pref-not Theme", "usage: expect-pref-not KEY VALUE (got 1 argument)"},
        {"expect-pref-not \"\" 1", "the preference key must not be empty"},
        {"wait soon", "number of seconds"},
        {"wait -1", "number of seconds"},
        {"wait 1,5", "number of seconds"},
        {"wait 1 2", "(got 2 arguments)"},
        {"wait-frames 2.5", "whole number"},
        {"wait-frames -3", "whole number"},
        {"wait-until screen", "got 1 argument"},
        {"wait-until lap 2", "\"screen\" or \"race-status\""},
        {"wait-until race-status go", "race status"},
        {"wait-until screen \"Setup Screen\" forever", "time-out"},
        {"click", "usage: click \"Object Name\""},
        {"click \"\"", "object name must not be empty"},
        {"click \"Start Game Button", "unclosed quote"},
        {"click \"Start\"Button", "followed by a blank"},
        {"click Start\"Button\"", "quote inside an argument"},
        {"type \"Name Input\"", "got 1 argument"},
        {"key-down r", "key code"},
        {"key-down 0", "key code"},
        {"key-up 5000", "key code"},
        {"hold X", "R or L"},
        {"release", "usage: release R|L"},
        {"expect-text \"Results Text\"", "got 1 argument"},
        {"expect-visible \"A\" \"B\"", "usage: expect-visible \"Object Name\" (got 2 arguments)"},
        {"expect-pref Theme", "got 1 argument"},
        {"screenshot shot.jpg", "must end in .png"},
        {"pointer-down 12", "usage: pointer-down X Y"},
        {"pointer-down 12 x", "pointer's y"},
        {"pointer-down \"\"", "object name must not be empty"},
        {"pointer-up now", "got 1 argument"},
        {"pad a sideways", "down or up"},
        {"pad plug", "usage: pad"},
        {"locate", "usage: locate"},
        {"click-if-shown", "usage: click-if-shown"},
        {"quit now", "got 1 argument"},
        {"repeat", "usage: repeat N ... end (got 0 arguments)"},
        {"repeat 0", "repeat count"},
        {"repeat many", "repeat count"},
        {"end", "end without a repeat"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("wait 1\n# fine so far\n") + c.line + "\nquit\n";
        try {
            AutomationScript::parse(text, "run.txt");
            // Reached only if parse() did not throw. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line(), 3) << c.line;
            EXPECT_THAT(e.what(), HasSubstr("run.txt:3: ")) << c.line;
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.line;
        }
    }
}

// A repeat is unrolled while parsing, so the list holds plain commands and none for `repeat` or
// `end`. Each round gives one hold, two waits and one release: 1 + 3 * 4 + 1 = 14 commands. The
// copies keep the line they were written on, so a failure in a later round still points into the
// script.
TEST(AutomationScriptParse, RepeatsUnrollTheirLinesKeepingTheLineNumbers) {
    const AutomationScript script = AutomationScript::parse(R"(wait-until race-status 3
repeat 3
  hold R
  repeat 2   # nested
    wait-frames 1
  end
  release R
end
quit
)");
    std::vector<std::pair<Kind, int>> seen;
    for (const ScriptCommand& c : script.commands())
        seen.emplace_back(c.kind, c.line);
    std::vector<std::pair<Kind, int>> expected = {{Kind::WaitUntilRaceStatus, 1}};
    for (int i = 0; i < 3; ++i) {
        expected.insert(
            expected.end(),
            {{Kind::Hold, 3}, {Kind::WaitFrames, 5}, {Kind::WaitFrames, 5}, {Kind::Release, 7}});
    }
    expected.emplace_back(Kind::Quit, 9);
    EXPECT_EQ(seen, expected);
}

TEST(AutomationScriptParse, ARepeatNeedsItsEndAndABoundedSize) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"wait 1\nrepeat 2\nwait 1\n", 2, "repeat without its end"},
        {"repeat 2\nrepeat 2\nwait 1\nend\n", 1, "repeat without its end"},
        {"repeat 100000\nrepeat 100000\nwait 1\nend\nend\n", 5, "makes more than 1000000"},
        {"repeat 2\nend now\n", 2, "end takes no arguments"},
    };
    for (const Case& c : cases) {
        try {
            AutomationScript::parse(c.text, "run.txt");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.text;
        }
    }
}

TEST(AutomationScriptLoad, ReadsAFileAndReportsAMissingOne) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "script_load";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "run.txt";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before it is loaded.
    std::ofstream(file) << "wait-frames 1\nquit\n";
    EXPECT_EQ(AutomationScript::load(file).commands().size(), 2u);

    try {
        AutomationScript::load(dir / "missing.txt");
        ADD_FAILURE() << "a missing file loaded";
    } catch (const ScriptError& e) {
        // A file that cannot be read has no line to blame, so the line is 0 and the message names
        // only the file.
        EXPECT_EQ(e.line(), 0);
        EXPECT_THAT(e.what(), HasSubstr("missing.txt: cannot read"));
    }
}

}  // namespace
}  // namespace engine
