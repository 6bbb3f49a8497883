// The numeric flags of the game's executables, given on the command line as a person types them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

// One command line with its expected outcome. The test adds a scratch data place to args, compares
// exitCode with the tool's status and looks for says in its error output.
struct FlagCase {
    std::string tool;
    std::vector<std::string> args;
    int exitCode;
    /// Text the refusal names (the flag or the reason); empty for accepted lines.
    std::string says;
};

class NumberFlags : public testing::TestWithParam<FlagCase> {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/sprint-flags-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
    }
    void TearDown() override {
        // With an error_code, remove_all reports a file system failure there instead of throwing,
        // so a failed cleanup does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }
    std::filesystem::path scratch_;
};

TEST_P(NumberFlags, RefusesNonFiniteAndOutOfRangeValuesWithStatus2) {
    const FlagCase& c = GetParam();
    std::vector<std::string> args = c.args;
    // sprint-board is given a database file, the other tools a folder. The flag goes at the end,
    // so a subcommand such as "seed" stays the first argument.
    if (c.tool != "sprint-board") {
        args.insert(args.end(), {"--data-dir", scratch_.string()});
    } else {
        args.insert(args.end(), {"--db", (scratch_ / "board.sqlite3").string()});
    }
    const auto run = test_support::runTool(c.tool, args, scratch_);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // An empty says is found at position 0, so this check passes for accepted lines whatever the
    // tool wrote.
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    if (c.exitCode == 2) {
        // Refused before anything ran: no store, no log in the data folder.
        EXPECT_FALSE(std::filesystem::exists(scratch_ / "prefs.sqlite3"));
        EXPECT_FALSE(std::filesystem::exists(scratch_ / "board.sqlite3"));
    }
}

// Some values lie just past a type's range: 4294967296 is 2^32, one more than 32 unsigned bits
// hold; 99999999999999999999 exceeds 64 unsigned bits (about 1.8e19); 1e400 exceeds a double
// (about 1.8e308). Each tool also has one accepted line, so a tool that refused everything would
// fail here.
INSTANTIATE_TEST_SUITE_P(
    Tools, NumberFlags,
    testing::Values(
        FlagCase{"sprint", {"--headless", "--frame-dt", "nan", "--frames", "1"}, 2, "--frame-dt"},
        FlagCase{"sprint", {"--headless", "--frame-dt", "inf", "--frames", "1"}, 2, "out of range"},
        FlagCase{"sprint", {"--headless", "--frame-dt", "0", "--frames", "1"}, 2, "out of range"},
        FlagCase{
            "sprint", {"--headless", "--frame-dt", "0.02x", "--frames", "1"}, 2, "not a number"},
        FlagCase{"sprint", {"--headless", "--frames", "99999999999999999999"}, 2, "out of range"},
        FlagCase{"sprint", {"--headless", "--frames", "-1"}, 2, "--frames"},
        FlagCase{"sprint", {"--headless", "--frames", "1.5"}, 2, "not a whole number"},
        FlagCase{"sprint", {"--headless", "--frames", "1", "--seed", "4294967296"}, 2, "--seed"},
        FlagCase{
            "sprint", {"--headless", "--frames", "1", "--size", "99999999999x720"}, 2, "--size"},
        FlagCase{"sprint", {"--headless", "--frames", "1", "--size", "0x720"}, 2, "--size"},
        FlagCase{"sprint", {"--headless", "--frames", "1", "--size", "1280x"}, 2, "--size"},
        FlagCase{
            "sprint", {"--headless", "--frames", "2", "--frame-dt", "0.02", "--seed", "7"}, 0, ""},
        FlagCase{"sprint-sim", {"--difficulty", "nan"}, 2, "--difficulty"},
        FlagCase{"sprint-sim", {"--difficulty", "-inf"}, 2, "out of range"},
        FlagCase{"sprint-sim", {"--difficulty", "1.5"}, 2, "out of range"},
        FlagCase{"sprint-sim", {"--bots", "8"}, 2, "--bots"},
        FlagCase{"sprint-sim", {"--repeat", "0"}, 2, "--repeat"},
        FlagCase{"sprint-sim", {"--seed", "-1"}, 2, "--seed"},
        FlagCase{"sprint-sim",
                 {"--event", "60m", "--bots", "0", "--difficulty", "1", "--player-policy", "none"},
                 0,
                 ""},
        FlagCase{"sprint-board", {"--threads", "0"}, 2, "--threads"},
        FlagCase{"sprint-board", {"--rate", "nan"}, 2, "--rate"},
        FlagCase{"sprint-board", {"--burst", "1e400"}, 2, "out of range"},
        FlagCase{"sprint-board", {"--max-body", "99999999999999999999"}, 2, "--max-body"},
        FlagCase{"sprint-board", {"seed", "--players", "nan"}, 2, "--players"},
        FlagCase{
            "sprint-board", {"seed", "--players", "3", "--tokens", "0", "--bodies", "0"}, 0, ""}));

}  // namespace
