#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/scene/game_session.h"

namespace game::test_support {

/// A fresh data folder under /tmp, removed with everything in it at the end of the test.
class TempDataDir {
public:
    TempDataDir() {
        char pattern[] = "/tmp/sprint-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr) ADD_FAILURE() << "mkdtemp failed";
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

/// Runs the game's start-up in a data folder that outlives single sessions, so a test can
/// start the game, change the store, and start it again.
class SessionTest : public ::testing::Test {
protected:
    /// A new session on the test's data folder (the previous one is closed first).
    GameSession& startGame(int frames = 1) {
        session_.reset();
        SessionOptions options;
        options.dataDir = dir_.path();
        options.recordLog = true;
        session_ = std::make_unique<GameSession>(options);
        runFrames(frames);
        return *session_;
    }
    void runFrames(int frames) {
        for (int i = 0; i < frames; ++i) session_->runFrame(FRAME_DT);
    }
    /// Closes the running session (its store commits and closes).
    void stopGame() { session_.reset(); }
    GameSession& session() { return *session_; }
    const std::filesystem::path& dataDir() const { return dir_.path(); }

private:
    TempDataDir dir_;
    std::unique_ptr<GameSession> session_;
};

}  // namespace game::test_support
