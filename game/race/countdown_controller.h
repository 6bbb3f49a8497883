#pragma once

#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/routine/routine.h"

namespace engine {
class Text;
}  // namespace engine

namespace game {

class RaceManager;

/// The start commands before a race: "各就各位..." for 1.5 s, sliding away, then "预备" for
/// 2 s (later while tips are showing), then GO. Also shows the false-start message.
class CountdownController : public engine::Component {
  public:
    /// Values of `state`.
    static constexpr int MARKS = 0;
    static constexpr int SET = 1;
    static constexpr int GO = 2;

    /// The two commands.
    static constexpr const char* ON_YOUR_MARKS = "各就各位...";
    static constexpr const char* GET_SET = "预备";
    /// Font sizes of the two commands.
    static constexpr int MARKS_FONT_SIZE = 42;
    static constexpr int SET_FONT_SIZE = 60;
    /// Canvas heights: where a command enters, rests and slides away to.
    static constexpr float ENTER_Y = 340.0f;
    static constexpr float REST_Y = 0.0f;
    static constexpr float EXIT_Y = -700.0f;
    /// Game seconds the first command stands, slides away, and the second stands.
    static constexpr float MARKS_SECONDS = 1.5f;
    static constexpr float MARKS_EXIT_SECONDS = 1.5f;
    static constexpr float SET_SECONDS = 2.0f;
    /// Routine names (stopped by name).
    static constexpr const char* COUNTDOWN_ROUTINE = "countdown";
    static constexpr const char* MOVE_TEXT_ROUTINE = "moveText";
    static constexpr const char* FALSE_START_ROUTINE = "falseStartText";

    /// isRunning; (re)starts the routines countdown and moveText.
    void startCountdown();
    /// Stops the routines countdown and moveText.
    void cancelCountdown();
    /// Alpha of both command texts 1 / 0 (colours kept otherwise).
    void showCountdownText();
    void hideCountdownText();
    /// Starts the routine falseStartText (fade in, hold 2 s, fade out).
    void showFalseStartText();
    /// Deactivates both false-start texts.
    void hideFalseStartText();

    /// The commands: MARKS, wait, slide away, wait out the tips, SET, wait, GO.
    engine::Routine countdown();
    /// Every frame until finished: y eases towards targetY; the node follows.
    engine::Routine moveText();
    /// The false-start message fading in and out at a speed independent of slow motion.
    engine::Routine falseStartText();

    // ---- scene wiring ----
    /// Used to reach the tips manager.
    engine::Ref<RaceManager> raceManager;
    /// Carries both command texts; only its vertical position is animated.
    engine::Ref<engine::GameObject> countdownTransform;
    float targetY = REST_Y;
    float y = ENTER_Y;
    std::array<std::string, 2> strings{ON_YOUR_MARKS, GET_SET};
    /// Two text objects that always show the same command with the same size.
    engine::Ref<engine::Text> countdownText0, countdownText1;
    /// The countdown routine is running.
    bool isRunning = false;
    /// The countdown has reached GO.
    bool finished = false;
    /// The two text objects of the false-start message (a Text each), wired in the scene.
    engine::Ref<engine::GameObject> falseStartText0;
    engine::Ref<engine::GameObject> falseStartText1;
    /// MARKS, SET or GO.
    int state = MARKS;

  private:
    void showCommand(const std::string& command, int fontSize);
    void setCommandAlpha(float alpha);
    bool tipsShowing() const;
};

}  // namespace game
