#pragma once

#include <string>

namespace engine {

/// One line of an automation script, checked and ready to run.
struct ScriptCommand {
    enum class Kind {
        Wait,                 ///< wait SECONDS (game time)
        WaitFrames,           ///< wait-frames N
        WaitUntilScreen,      ///< wait-until screen "Name" [TIMEOUT]
        WaitUntilRaceStatus,  ///< wait-until race-status N [TIMEOUT]
        Click,                ///< click "Object Name"
        ClickIfShown,         ///< click-if-shown "Object Name": clicked only when it is up
        Type,                 ///< type "Object Name" "text"
        KeyDown,              ///< key-down CODE
        KeyUp,                ///< key-up CODE
        Hold,                 ///< hold R|L
        Release,              ///< release R|L
        PointerDown,          ///< pointer-down X Y (window pixels, origin top left) or "Name"
        PointerUp,            ///< pointer-up (where the pointer went down)
        Pad,                  ///< pad NAME down|up, pad connect, pad disconnect
        ExpectText,           ///< expect-text "Object Name" "text"
        ExpectVisible,        ///< expect-visible "Object Name"
        ExpectReadable,       ///< expect-readable ["Object Name"]: on screen, 4.5:1 or better
        ExpectPref,           ///< expect-pref KEY VALUE
        ExpectPrefNot,        ///< expect-pref-not KEY VALUE: stored, with another value
        Locate,               ///< locate "Object Name": logs its centre in window pixels
        Screenshot,           ///< screenshot FILE.png
        Quit,                 ///< quit
    };

    /// Seconds of game time a wait-until waits before it fails, unless the line names another.
    static constexpr float DEFAULT_WAIT_UNTIL_TIMEOUT = 60.0f;

    Kind kind = Kind::Quit;
    int line = 0;          ///< 1-based line in the script file
    std::string source;    ///< the line as written, without comment and outer blanks
    std::string target;    ///< object name, screen name, preference key, button name or file
    std::string text;      ///< text to type or expect, or the expected preference value
    float seconds = 0.0f;  ///< wait: the duration; wait-until: the time-out
    int number = 0;        ///< wait-frames: frames; race-status: the status; keys: the code;
                           ///< pad: 1 down, 0 up
    int x = 0;             ///< pointer-down: window pixels from the left (no target)
    int y = 0;             ///< pointer-down: window pixels from the top
};

}  // namespace engine
