/*
 * Checks where a logger's lines end up: in an in-memory recorder, on stderr and in a file that is
 * set aside when the next run opens it. The LogRecorder and Log tests read a recorder back; the
 * LogFiles tests work in a fresh directory under /tmp and search the file or the captured stderr
 * text. Where a file is read back, the Log has left its scope first, so its output is complete by
 * then.
 */
#include "engine/log/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

class LogFiles : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing X's in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/sprint-log-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir_;
};

TEST(LogRecorder, KeepsFormattedLinesWithTheirLevel) {
    Log log;
    auto recorder = log.addRecorder();
    log.info("loaded {} racers", 3);
    // 40.25 is exact in binary, a true tie that rounds to the even digit: the text is 40.2, not
    // 40.3.
    log.warn("slow frame: {:.1f} ms", 40.25);
    log.error("error loading racer: {}", "R12");
    log.write(LogLevel::info, "braces {} stay as written");

    const std::vector<LogLine> lines = recorder->lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "loaded 3 racers");
    EXPECT_EQ(lines[0].level, LogLevel::info);
    EXPECT_EQ(lines[1].text, "slow frame: 40.2 ms");
    EXPECT_EQ(lines[1].level, LogLevel::warn);
    EXPECT_EQ(lines[3].text, "braces {} stay as written");
    EXPECT_TRUE(recorder->contains(LogLevel::error, "error loading racer: R12"));
    // These words were logged at error level, so a match here would mean the level is ignored.
    EXPECT_FALSE(recorder->contains(LogLevel::info, "error loading racer"));
    EXPECT_TRUE(recorder->contains("racer: R"));

    recorder->clear();
    EXPECT_TRUE(recorder->lines().empty());
}

TEST_F(LogFiles, TheTerminalShowsWarningsUnlessVerboseAndTheFileKeepsEveryLine) {
    // Both passes share dir_, so the second opens a log.txt that already exists.
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        testing::internal::CaptureStderr();
        {
            Log log = Log::standard(dir_, verbose);
            log.info("加载参赛者 {}", "小明");
            log.warn("找不到参赛者 {}", "小红");
            log.error("error loading racer: {}", "R12");
            log.flush();
        }
        const std::string stderrText = testing::internal::GetCapturedStderr();
        // Compares two booleans: the info line must be present when verbose and absent when quiet.
        EXPECT_EQ(stderrText.find("加载参赛者 小明") != std::string::npos, verbose) << stderrText;
        EXPECT_NE(stderrText.find("[warning] 找不到参赛者 小红"), std::string::npos) << stderrText;
        EXPECT_NE(stderrText.find("error loading racer: R12"), std::string::npos) << stderrText;
        const std::string fileText = read(dir_ / "log.txt");
        EXPECT_NE(fileText.find("[info] 加载参赛者 小明\n"), std::string::npos) << fileText;
        EXPECT_NE(fileText.find("[warning] 找不到参赛者 小红\n"), std::string::npos) << fileText;
    }
}

TEST_F(LogFiles, EachRunStartsAFreshFileAndKeepsThePreviousOne) {
    {
        Log log;
        log.addFile(dir_ / "log.txt");
        log.info("first run");
    }
    {
        Log log;
        log.addFile(dir_ / "log.txt");
        log.info("second run");
    }
    const std::string current = read(dir_ / "log.txt");
    const std::string previous = read(dir_ / "log.1.txt");
    EXPECT_NE(current.find("second run"), std::string::npos);
    EXPECT_EQ(current.find("first run"), std::string::npos);
    EXPECT_NE(previous.find("first run"), std::string::npos);
}

TEST_F(LogFiles, UnwritableFileFallsBackToStderrWithAWarning) {
    // A regular file in the place of a directory makes the open fail for root too, which
    // permission bits would not.
    std::ofstream(dir_ / "not-a-dir") << "x";
    Log plain;
    EXPECT_THROW(plain.addFile(dir_ / "not-a-dir" / "log.txt"), std::runtime_error);

    testing::internal::CaptureStderr();
    Log log = Log::standard(dir_ / "not-a-dir");
    log.warn("still here");
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_NE(stderrText.find("cannot write the log file"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("still here"), std::string::npos);
}

TEST(Log, AMovedFromLogIsSilent) {
    Log log;
    auto recorder = log.addRecorder();
    Log moved = std::move(log);
    moved.info("one");
    log.info("two");  // NOLINT(bugprone-use-after-move): the moved-from log must not crash
    // The recorder was attached before the move and still gets "one" through the new owner; a
    // second line would mean "two" got through.
    ASSERT_EQ(recorder->lines().size(), 1u);
}

}  // namespace
}  // namespace engine
