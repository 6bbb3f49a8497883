#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/automation/automation_script.h"

#include "engine/input/input_injector.h"
#include "game/scene/game_session.h"
#include "tests/support/sdl_event.h"

namespace game::test_support {

/// A fresh data folder under /tmp, removed with everything in it at the end of the test.
class TempDataDir {
  public:
    TempDataDir() {
        char pattern[] = "/tmp/sprint-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDataDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// The headless frame time of the game.
inline constexpr float FRAME_DT = 1.0f / 60.0f;

/// A script's steady rhythm of the two legs, as a person taps them: `strides` pairs of
/// presses, each leg held 0.1 s with a short gap after.
inline std::string strides(int count) {
    return "repeat " + std::to_string(count) + R"(
  hold R
  wait 0.1
  release R
  wait 0.05
  hold L
  wait 0.1
  release L
  wait 0.05
end
)";
}

/// Runs the game's start-up in a data folder that outlives single sessions, so a test can
/// start the game, change the store, and start it again.
class SessionTest : public ::testing::Test {
  protected:
    /// A new session on the test's data folder (the previous one is closed first).
    GameSession& startGame(int frames = 1,
                           std::optional<engine::AutomationScript> script = std::nullopt) {
        session_.reset();
        SessionOptions options;
        options.dataDir = dir_.path();
        options.recordLog = true;
        options.seed = seed_;
        options.script = std::move(script);
        session_ = std::make_unique<GameSession>(options);
        runFrames(frames);
        return *session_;
    }
    /// Starts the game with the automation script `text` and plays until the script ends
    /// (or `maxFrames` pass); the script's failure message, "" when it passed.
    std::string playScript(std::string_view text, int maxFrames = 60 * 120) {
        startGame(0, engine::AutomationScript::parse(text));
        for (int i = 0; i < maxFrames && !session_->quitRequested(); ++i)
            session_->runFrame(FRAME_DT);
        if (!session_->quitRequested())
            return "the script did not end within " + std::to_string(maxFrames) + " frames";
        return session_->scriptFailure();
    }
    void runFrames(int frames) {
        for (int i = 0; i < frames; ++i)
            session_->runFrame(FRAME_DT);
    }
    /// The seed of the game's random numbers in the sessions started from now on.
    void useSeed(std::uint32_t seed) { seed_ = seed; }
    /// Closes the running session (its store commits and closes).
    void stopGame() { session_.reset(); }
    GameSession& session() { return *session_; }
    const std::filesystem::path& dataDir() const { return dir_.path(); }

    /// A person's keyboard, mouse, fingers and gamepads: events go into SDL's queue and reach
    /// the game at the next frame, as a real device's do.
    engine::InputInjector& person() { return person_; }
    /// The person holds (or lets go of) the key the settings bound to leg "R" or "L".
    void holdLeg(const char* leg, bool held) {
        ASSERT_FALSE(person_.key(session().input().boundKey(leg), held)) << leg;
    }
    /// SDL's pixel (origin top left) of a UI pixel (origin bottom left) of the session's window.
    glm::vec2 sdl(glm::vec2 bottomLeft) {
        return sdl_test::sdlPixel(bottomLeft, session().input().windowHeight());
    }
    /// A key press of one frame: down at the next frame, up at the one after.
    void pressKey(int code) {
        ASSERT_FALSE(person_.key(code, true));
        runFrames(1);
        ASSERT_FALSE(person_.key(code, false));
    }

  private:
    TempDataDir dir_;
    std::unique_ptr<GameSession> session_;
    std::uint32_t seed_ = SessionOptions{}.seed;
    // After the session: its gamepads go before SDL's events close.
    engine::InputInjector person_;
};

}  // namespace game::test_support
