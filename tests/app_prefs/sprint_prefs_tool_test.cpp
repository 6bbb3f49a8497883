// Runs the built sprint-prefs tool against a scratch data directory.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

// What one run of the tool left behind. exitCode is -1 when the command did not exit normally, a
// value no real exit status (0 to 255) can have.
struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Makes one shell word of arg. The shell takes everything between single quotes literally except
// the quote itself, so an inner quote closes the word, adds an escaped quote and opens it again:
// it's becomes 'it'\''s'.
std::string quoted(const std::string& arg) {
    std::string result = "'";
    for (char c : arg) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, the same as an
// empty file.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// dataDir_ is only named here, not created: the tool makes it on its first write, and the test of
// a missing store relies on its absence.
class SprintPrefsTool : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/sprint-prefs-tool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
        dataDir_ = scratch_ / "data";
        // A fatal failure in SetUp keeps the test body from running, so an unbuilt tool gives this
        // one message instead of a failure for each command.
        ASSERT_TRUE(std::filesystem::exists(tool())) << tool() << " is not built";
    }
    void TearDown() override { std::filesystem::remove_all(scratch_); }

    static std::filesystem::path tool() {
        return std::filesystem::path(SPRINT_BIN_DIR) / "sprint-prefs";
    }

    // Runs the tool through the shell. Its output goes to files in scratch_, beside dataDir_ and
    // not inside it, so the checks on the data directory do not see them. The next run overwrites
    // both files, so their text is copied into the result.
    ToolRun run(const std::vector<std::string>& args) const {
        std::string command = quoted(tool().string()) + " --data-dir " + quoted(dataDir_.string());
        for (const auto& arg : args) {
            command += " " + quoted(arg);
        }
        const auto out = scratch_ / "out";
        const auto err = scratch_ / "err";
        command += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only when
        // WIFEXITED holds.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }

    // For steps expected to succeed. The failure is not fatal: it is recorded with the tool's
    // error output and the test goes on with the result.
    ToolRun mustRun(const std::vector<std::string>& args) const {
        ToolRun result = run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result;
    }

    std::filesystem::path scratch_;
    std::filesystem::path dataDir_;
};

TEST_F(SprintPrefsTool, SetThenGetAndDumpEveryType) {
    mustRun({"set", "Theme", "int", "0"});
    mustRun({"set", "Camera Distance", "float", "0.5"});
    // The largest float, given with eight digits. The tool prints seven, so get and dump below
    // expect 3.402823E+38, while the string value holding such a number must come back exactly as
    // typed.
    mustRun({"set", "user_PB_100m", "float", "3.4028235E+38"});
    mustRun({"set", "Controls Left", "int", "-5"});
    mustRun({"set", "Display Mode", "string", "Full screen"});
    mustRun({"set", "wr_local_100m", "string", "3.402823E+38:加载参赛者"});
    mustRun({"set", "Controls Left", "int", "276"});  // overwrites

    const struct {
        const char* key;
        const char* printed;
    } gets[] = {
        {"Theme", "0\n"},
        {"Camera Distance", "0.5\n"},
        {"user_PB_100m", "3.402823E+38\n"},
        {"Controls Left", "276\n"},
        {"wr_local_100m", "3.402823E+38:加载参赛者\n"},
    };
    // The order of these reads does not matter: "Controls Left" must give its second value, 276,
    // and no longer -5.
    for (const auto& g : gets) {
        EXPECT_EQ(mustRun({"get", g.key}).out, g.printed) << g.key;
    }

    const std::string dumped = mustRun({"dump"}).out;
    const auto expected = nlohmann::json::parse(R"({
        "Camera Distance": {"type": "float", "value": "0.5"},
        "Controls Left": {"type": "int", "value": 276},
        "Display Mode": {"type": "string", "value": "Full screen"},
        "Theme": {"type": "int", "value": 0},
        "user_PB_100m": {"type": "float", "value": "3.402823E+38"},
        "wr_local_100m": {"type": "string", "value": "3.402823E+38:加载参赛者"}
    })");
    // Comparing parsed JSON ignores order and spacing, which is why the raw text is checked
    // separately.
    EXPECT_EQ(nlohmann::json::parse(dumped), expected);
    // One line, sorted by key as written, not merely as parsed.
    EXPECT_EQ(dumped.rfind(R"({"Camera Distance": {"type": "float", "value": "0.5"}, )"
                           R"("Controls Left": {"type": "int", "value": 276}, )",
                           0),
              0u)
        << dumped;
    // The first newline is also the last character, so the dump is one line that ends properly.
    EXPECT_EQ(dumped.find('\n'), dumped.size() - 1);
}

// A store that does not exist dumps as an empty object with status 0, while asking it for a key is
// an error with status 1. Neither may create the directory.
TEST_F(SprintPrefsTool, ReadingAMissingStoreCreatesNothing) {
    const ToolRun dumped = mustRun({"dump"});
    EXPECT_EQ(nlohmann::json::parse(dumped.out), nlohmann::json::object());
    const ToolRun got = run({"get", "Theme"});
    EXPECT_EQ(got.exitCode, 1);
    EXPECT_NE(got.err.find("no key \"Theme\""), std::string::npos) << got.err;
    EXPECT_FALSE(std::filesystem::exists(dataDir_));
}

TEST_F(SprintPrefsTool, BadRequestsFailClearlyAndWriteNothing) {
    // A known value to compare with at the end: a refused request that wrote something after all
    // would change it or add a key.
    mustRun({"set", "Theme", "int", "3"});
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"set", "Theme", "int", "abc"}, "\"abc\" is not an int"},
        {{"set", "Theme", "int", "1.5"}, "\"1.5\" is not an int"},
        {{"set", "Theme", "int", "99999999999"}, "is not an int"},
        {{"set", "Theme", "float", "12abc"}, "\"12abc\" is not a float"},
        {{"set", "Theme", "float", ""}, "\"\" is not a float"},
        {{"set", "Theme", "bool", "1"}, "bool"},
        {{"set", "Theme", "int"}, "VALUE"},
        {{"get"}, "KEY"},
        {{}, "A subcommand is required"},
        {{"frobnicate"}, "A subcommand is required"},
    };
    // The cases go from values that do not fit their type (99999999999 is past the 32-bit limit of
    // 2147483647) through an unknown type and missing arguments to a missing or unknown
    // subcommand. Each must name its own reason.
    for (const auto& c : cases) {
        const ToolRun result = run(c.args);
        EXPECT_NE(result.exitCode, 0) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    EXPECT_EQ(mustRun({"get", "Theme"}).out, "3\n");
    EXPECT_EQ(nlohmann::json::parse(mustRun({"dump"}).out).size(), 1u);
}

TEST_F(SprintPrefsTool, AnUnwritableDataDirectoryIsAnError) {
    // A regular file where a parent folder is needed makes creating the directory fail for any
    // user, even one whom permission bits would not stop. The temporary stream closes at the end
    // of the statement, so the file is complete before the tool starts.
    std::ofstream(scratch_ / "file") << "x";
    const std::string place = (scratch_ / "file" / "sprint").string();
    // Built by hand because run() passes dataDir_ as the data directory.
    const std::string command = quoted(tool().string()) + " --data-dir " + quoted(place) +
                                " set Theme int 1 2>" + quoted((scratch_ / "err").string());
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = slurp(scratch_ / "err");
    EXPECT_NE(err.find("cannot use data directory " + place), std::string::npos) << err;
}

/// Every file of the data directory with its bytes.
std::map<std::string, std::string> filesOf(const std::filesystem::path& dir) {
    // Keyed by name, so two snapshots compare equal whatever order the directory is listed in.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        files[entry.path().filename().string()] = slurp(entry.path());
    }
    return files;
}

TEST_F(SprintPrefsTool, ADamagedStoreIsReportedAndLeftAsItIs) {
    const struct {
        const char* name;
        const char* sql;  // run on a sound store holding "Theme" = 2; null writes garbage
        const char* reported;
        const char* printed;
    } cases[] = {
        {"not a database", nullptr, "is damaged", "{}\n"},
        {"another program's database", "PRAGMA application_id = 7", "another program's database",
         "{}\n"},
        {"a row of the wrong type", "INSERT INTO prefs VALUES ('Camera Distance', 'float', 'far')",
         "\"Camera Distance\" does not read as its type",
         "{\"Theme\": {\"type\": \"int\", \"value\": 2}}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left a damaged store, so each one starts again from a sound store made
        // by the tool itself.
        std::filesystem::remove_all(dataDir_);
        mustRun({"set", "Theme", "int", "2"});
        const auto file = dataDir_ / "prefs.sqlite3";
        if (c.sql == nullptr) {
            std::ofstream(file, std::ios::trunc) << "this is not a database";
        } else {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        // Taken after the damage and before the first read, so any difference later comes from the
        // dump or the get.
        const auto before = filesOf(dataDir_);

        const ToolRun dumped = run({"dump"});
        EXPECT_EQ(dumped.exitCode, 3);
        EXPECT_NE(dumped.err.find(c.reported), std::string::npos) << dumped.err;
        // What can still be read is printed in spite of the error status: the row of the wrong
        // type is left out, "Theme" stays.
        EXPECT_EQ(dumped.out, c.printed);
        const ToolRun got = run({"get", "Theme"});
        EXPECT_NE(got.exitCode, 0);
        EXPECT_NE(got.err.find(c.reported), std::string::npos) << got.err;
        // Names and bytes must both match, so a repaired store, a copy set aside or a leftover
        // journal would show up too.
        EXPECT_EQ(filesOf(dataDir_), before);
    }
}

TEST_F(SprintPrefsTool, SettingIntoAStoreTheGameWouldSalvageIsRefused) {
    // An output stream does not create folders, so the directory must exist before the garbage can
    // be written into it.
    std::filesystem::create_directories(dataDir_);
    std::ofstream(dataDir_ / "prefs.sqlite3") << "this is not a database";
    const auto before = filesOf(dataDir_);
    const ToolRun result = run({"set", "Theme", "int", "1"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("the game salvages it"), std::string::npos) << result.err;
    // The refusal must leave the damaged bytes in place, since they are what the game salvages
    // from.
    EXPECT_EQ(filesOf(dataDir_), before);
}

}  // namespace
